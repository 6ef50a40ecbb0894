/*
 * Lays out, paints and handles a text message with its emojis, links, translation, quote and fraud
 * warning. analyzeMessage builds the text on a document shared by all rows to get sizes and links;
 * the row's own document comes later from the same buildDocument and can be released again. The
 * rect functions divide the bubble into quote, text, warning and complaint link for painting and
 * pointer alike, so they must agree with the sums in the analysis. A clicked link is decoded,
 * expanded if short, and sent by openUrl to one destination.
 */
#include "ChatMessageTextItem.h"

#include "common/ChatObjects.h"
#include "common/CopySenderName.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/MessageQuote.h"

#include <KivWidgets/ChatObjectProperty.h>
#include <KivCommon/FraudComplaintTextManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/CommonPostParamPod.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegExp>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <cmath>

using namespace KivEngine;
using namespace KivChat;

namespace {

// The clipboard formats of copied message text.

using namespace KivChat::RowStyle;
using namespace KivChat::RowStyle::Text;

// How long after a double click mouseReleaseEvent ignores releases.
constexpr int ClickTimerMs = 150;

const QString RuleLeft = QStringLiteral(":/chat/images/chat/line_gray.png");
const QString RuleOwn = QStringLiteral(":/chat/images/chat/line_green.png");
const QString ComplaintArrow = QStringLiteral(":/chat/images/chat/complaint_right_arrow.svg");
const QString TranslatingIcon = QStringLiteral(":/chat/images/chat/translate_ing.svg");
const QString TranslateFailedIcon = QStringLiteral(":/chat/images/chat/translate_failure.svg");
const QString TranslatedIcon = QStringLiteral(":/chat/images/chat/translate_success.svg");

const QString ShortUrlPath = QStringLiteral("/infra/short-url/api/get");
const QString MicrolecturePage = QStringLiteral("/client/pages/microlecture/im/?routerTo=detail&cid=%1&lid=%2");
const QSize MicrolectureWindow(972, 376);

// Used to wrap and measure the warning. drawContent sets the same pixel size and weight on the
// painter's font; if the two differ, the lines no longer fit their places.
QFont stripFont()
{
    QFont font;
    font.setPixelSize(StripPixelSize);
    font.setWeight(StripWeight);
    return font;
}

// The type is checked before the static cast, so null or another kind of event gives null and the
// handlers can leave early.
const QMouseEvent *asMouseEvent(const QEvent *event)
{
    if (!event)
        return nullptr;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent *>(event);
    default:
        return nullptr;
    }
}

// Takes an id sent as a string or as a number: "42" and 42 both give 42, and a text that is no
// number gives 0. Large ids survive best as strings, since a double is exact only up to 2^53.
quint64 unsignedValue(const QJsonValue &value)
{
    return value.isString() ? value.toString().toULongLong() : value.toVariant().toULongLong();
}

} // namespace

ChatMessageTextItem::ChatMessageTextItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_text(this,
             [this](QTextDocument *doc) {
                 // The settings come first: buildDocument measures with the default font, and the
                 // HTML takes the default style sheet as it is inserted.
                 configureDocument(doc);
                 // The widths were measured by the analysis: the build lays the same text out again.
                 if (m_chatMessage)
                     buildDocument(doc, m_translation);
             })
    , m_size(0, 0)
{
    analyzeMessage();
}

ChatMessageTextItem::~ChatMessageTextItem() = default;

// ---- Layout ----

void ChatMessageTextItem::analyzeMessage()
{
    if (!m_chatMessage)
        return;
    QString translation;
    // Only a stored status of 1 counts as translated. Running and failed translations are set
    // through updateTranslateStatus, and a new analysis puts such a row back to NotTranslated.
    if (m_chatMessage->decodeFromExtra(QStringLiteral("translateStatus"), 0).toInt() == 1) {
        m_translateState = TranslateState::Translated;
        translation = m_chatMessage->translated();
    } else {
        m_translateState = TranslateState::NotTranslated;
    }

    // Measured on the document shared for measuring: a row makes its own when it is first
    // painted or handled, and lets it go when the view asks for its heavy part.
    m_translation = translation;
    m_text.reset();
    QTextDocument *doc = measuringDocument();
    const int layoutWidth = buildDocument(doc, translation);

    int contentWidth = Padding.left() + layoutWidth + Padding.right();
    // The height is fractional and is rounded up, so the last line is not cut: 37.2 becomes 38,
    // plus 2 spare pixels and the padding.
    int contentHeight = int(std::ceil(doc->size().height())) + 2 + Padding.top() + Padding.bottom();
    // Kept apart from the bubble's width, which the warning may replace below; drawContent needs
    // the text's own width for the white bubble.
    m_documentWidth = int(std::ceil(doc->size().width()));

    // Must be read before showsStrip, which tests it.
    m_isSensitive = m_chatMessage->decodeFromExtra(QStringLiteral("IsSensitiveMsg"), false).toBool();
    if (showsStrip()) {
        analyzeSensitiveInfo();
        // The warning sets the width of the whole row here, however short the text is.
        contentWidth = m_sensitiveWidth;
        contentHeight += m_sensitiveHeight + StripGap;
    }
    m_size = QSize(contentWidth, contentHeight);
    // The links have to be collected now, while the shared document still holds this row's text:
    // the next row analysed overwrites it.
    m_text.findLinks(doc);
}

// Writes the content and, under it, the translation into doc, and returns the layout width in
// pixels. The shared and the row's own document both pass through here; the widths kept in the row
// from the first pass make the second break its lines at the same places.
int ChatMessageTextItem::buildDocument(QTextDocument *doc, const QString &translation)
{
    doc->clear();
    // Measured as a single line and capped: if LineWidth were 400, a translation of 250 would keep
    // 250 and one of 900 would get 400 and wrap.
    if (!translation.isEmpty() && m_translateWidth == 0)
        m_translateWidth = qMin(LineWidth, QFontMetrics(doc->defaultFont()).horizontalAdvance(translation));
    // Once the widths are measured (every build but the first), the text is laid out at its
    // width as it is written, and only then: each change of width lays the whole text out again.
    const auto layoutWidthOf = [this, &translation]() {
        return translation.isEmpty() ? m_textWidth : qMax(m_textWidth, m_translateWidth);
    };
    // A width of -1 leaves the text unwrapped, so that its natural width can be read after the
    // first build.
    doc->setTextWidth(m_textWidth == 0 ? -1 : layoutWidthOf());
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    QTextCharFormat base = cursor.charFormat();
    // Codes that are not emojis are inserted with this format. Without it they would take over the
    // look of whatever stands before them, a link's colour for instance.
    base.setForeground(Colour);
    base.setProperty(ChatObjectProperty::KindProperty, ChatObjectKind::Text);

    // Bracketed codes: an emoji object where an emoji has the code, the code as typed otherwise.
    const QString content = m_chatMessage->content();
    // A pair of brackets with no bracket inside: "[[x]" matches only "[x]", and the first bracket
    // stays ordinary text.
    QRegExp code(QStringLiteral("\\[[^\\[\\]]*\\]"));
    code.setMinimal(true);
    // spos is where the unwritten text starts, from is where the search goes on; both move past
    // each code. In "hi [x] you" the code is found at 3, "hi " is written before it, and the loop
    // continues at 6 with " you".
    int spos = 0;
    int from = 0;
    while (true) {
        const int at = code.indexIn(content, from);
        if (at < 0) {
            if (spos < content.size())
                appendSegment(cursor, content.mid(spos));
            break;
        }
        if (at > spos)
            appendSegment(cursor, content.mid(spos, at - spos));
        // A false return means that no emoji has this code, and the typed text goes in instead.
        if (!insertEmojiObject(cursor, code.cap(0), EmoteManager::Normal))
            cursor.insertText(code.cap(0), base);
        from = spos = at + code.matchedLength();
    }
    // The layout catches up when the edit block ends, so the document's size must not be read
    // before this.
    cursor.endEditBlock();

    // A document with a text width no longer tells its natural width: measure once.
    if (m_textWidth == 0)
        m_textWidth = qMin(LineWidth, int(std::ceil(doc->size().width())));

    int translationPos = -1;
    if (!translation.isEmpty()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" \n"));
        // The first character of the translation. The paragraph break made by the newline is the
        // character just before it.
        translationPos = cursor.position();
        appendSegment(cursor, translation);
    }

    const int layoutWidth = layoutWidthOf();
    // Setting the width again would cost another full layout. Rebuilds already have the right one;
    // the first build still has -1 here.
    if (doc->textWidth() != layoutWidth)
        doc->setTextWidth(layoutWidth);

    if (translationPos > 0) {
        // The rule in place of the paragraph break: as wide as the layout, it takes a line of
        // its own and the translation starts under it.
        QTextCursor rule(doc);
        rule.beginEditBlock();
        // Selects the single character before the translation, which is the paragraph break.
        // Removing it joins the two paragraphs, and the image then goes in at the same spot.
        rule.setPosition(translationPos - 1);
        rule.setPosition(translationPos, QTextCursor::KeepAnchor);
        rule.removeSelectedText();
        QTextImageFormat line;
        line.setName(isAlignLeft() ? RuleLeft : RuleOwn);
        // At the full layout width no text fits beside the image. Narrower, it would let the
        // translation start on the rule's own line.
        line.setWidth(layoutWidth);
        line.setHeight(RuleHeight);
        line.setProperty(ChatObjectProperty::KindProperty, ChatObjectKind::TranslateLine);
        rule.insertImage(line);
        rule.endEditBlock();
    }
    return layoutWidth;

}

// The shared and the rows' own documents must get the same settings: a different font, margin or
// wrap mode would make the measured size wrong for the text that is painted.
void ChatMessageTextItem::configureDocument(QTextDocument *doc)
{
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    // Words are kept whole where possible, but a long address without spaces is broken instead of
    // running out of the bubble.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    doc->setDefaultTextOption(option);
    QFont font = doc->defaultFont();
    font.setPixelSize(PixelSize);
    doc->setDefaultFont(font);
    doc->setDefaultStyleSheet(QStringLiteral("a{color:%1;text-decoration:%2;} p{color:%3;white-space:pre-wrap;}")
                                  .arg(Link.name(), QStringLiteral("none"), Colour.name()));
    ChatTextEdit::setupSvgTextObject(doc);
}

QTextDocument *ChatMessageTextItem::measuringDocument()
{
    // One for every row, kept by the application; rows are measured on the GUI thread only.
    static QPointer<QTextDocument> shared;
    // The application deletes the document as its child, and the QPointer then reads null instead
    // of dangling.
    if (!shared) {
        shared = new QTextDocument(QCoreApplication::instance());
        configureDocument(shared);
    }
    return shared;
}

QTextDocument *ChatMessageTextItem::document() const
{
    return m_text.document();
}

bool ChatMessageTextItem::hasHeavyPart() const
{
    return m_text.isMade();
}

void ChatMessageTextItem::unloadHeavyPart()
{
    m_text.release();
}

void ChatMessageTextItem::appendSegment(QTextCursor &cursor, const QString &segment)
{
    // The p tag brings in the colour and the pre-wrap rule of the default style sheet; without
    // pre-wrap, HTML would fold repeated spaces and typed line breaks into one space.
    cursor.insertHtml(QStringLiteral("<p>%1</p>").arg(linkedHtml(segment)));
}

// Wraps the warning at StripWidth and reserves room for the complaint link after its last line.
// The rect functions and the painting rely on the lines and measures stored here, so this runs
// before the row's size is set.
void ChatMessageTextItem::analyzeSensitiveInfo()
{
    const QFont font = stripFont();
    const QFontMetrics fm(font);
    m_sensitiveHeight = 0;
    m_sensitiveLines.clear();
    m_sensitiveWidth = StripWidth;

    // Only the first two letters count, so "zh_CN" and "zh_TW" both take the text from the
    // manager.
    if (KivSettings::instance()->getUiLang().left(2) == QLatin1String("zh"))
        m_sensitiveText = FraudComplaintTextManager::instance()->getFraudComplaintText();
    else
        m_sensitiveText = tr("ID_ChatMsgView_Tip1");

    QTextLayout layout(m_sensitiveText, font);
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(StripWidth);
        const QString text = m_sensitiveText.mid(line.textStart(), line.textLength());
        m_sensitiveLines << text;
        // Overwritten for each line, so after the loop it holds the width of the last one, where
        // the link follows.
        m_lastLineWidth = fm.horizontalAdvance(text);
    }
    layout.endLayout();

    // Lines stand one pixel apart and none follows the last: three lines of height 16 take 3 * 17
    // - 1 = 50.
    m_sensitiveHeight = m_sensitiveLines.size() * (fm.height() + 1) - 1;
    // The 8 pixels after the text hold the gap and the arrow that drawContent puts there.
    m_complaintsWidth = fm.horizontalAdvance(tr("ID_Sensitive_FraudComplaints")) + 8;
    // The row grows when the link does not fit: with a StripWidth of 300, a last line of 260 and a
    // link of 80 need 344. The lines themselves stay wrapped at StripWidth.
    if (m_lastLineWidth + m_complaintsWidth + 4 > m_sensitiveWidth)
        m_sensitiveWidth = m_lastLineWidth + m_complaintsWidth + 4;
}

ChatMessageItem::ItemType ChatMessageTextItem::type() const
{
    return ItemType::Text;
}

QSize ChatMessageTextItem::contentSize() const
{
    if (!hasQuote())
        return m_size;
    // The quote needs 30 pixels more than its own width, the same 30 that quoteRect takes off
    // again. A text of 120 by 40 under a quote of 200 by 50 gives a width of 230 and a height of
    // 90 plus the gap.
    return QSize(qMax(m_size.width(), m_quoteSize.width() + 30), m_size.height() + m_quoteSize.height() + QuoteGap);
}

QSize ChatMessageTextItem::footSize() const
{
    if (m_translateState == TranslateState::NotTranslated)
        return ChatMessageItem::footSize();
    // A translation state other than NotTranslated needs room for the badge painted by drawFoot.
    return QSize(contentSize().width(), FootHeight);
}

bool ChatMessageTextItem::showsStrip() const
{
    // A flagged message on the right side shows no warning.
    return m_isSensitive && isAlignLeft();
}

bool ChatMessageTextItem::hasQuote() const
{
    return m_quoteMessage && m_quoteSize.isValid();
}

QRect ChatMessageTextItem::quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = shapeRect(option, index);
    return QRect(r.left() + Padding.left(), r.top() + Padding.top(), r.width() - 30,
                 hasQuote() ? m_quoteSize.height() : 0);
}

// The part of the bubble left for the text, after taking off what analyzeMessage and contentSize
// added. Its top left corner must be the point to which drawContent moves the painter, or hits
// would land beside the characters seen.
QRect ChatMessageTextItem::contentRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int top = Padding.top() + (hasQuote() ? m_quoteSize.height() + QuoteGap : 0);
    const int bottom = Padding.bottom() + (showsStrip() ? m_sensitiveHeight + StripGap : 0);
    return shapeRect(option, index).adjusted(Padding.left(), top, -Padding.right(), -bottom);
}

QRect ChatMessageTextItem::sensitiveRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!showsStrip())
        return QRect();
    const QRect r = shapeRect(option, index);
    // QRect's bottom is the last row inside, hence the 1: in a bubble from 0 to 99 a strip of 20
    // starts at 80.
    return QRect(r.left(), r.bottom() - m_sensitiveHeight + 1, r.width(), m_sensitiveHeight);
}

QRect ChatMessageTextItem::complaintsRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect s = sensitiveRect(option, index);
    const int lh = QFontMetrics(stripFont()).height() + 1;
    // Right after the last line, 4 pixels off, on the same line pitch as the drawing loop. The
    // result means something only while showsStrip is true, so callers ask that first.
    return QRect(s.left() + m_lastLineWidth + 4, s.top() + (m_sensitiveLines.size() - 1) * lh, m_complaintsWidth, lh);
}

QRect ChatMessageTextItem::getItemSize(const QRect &rowRect, QModelIndex index)
{
    QStyleOptionViewItem option;
    option.rect = rowRect;
    return shapeRect(option, index);
}

// ---- Painting ----

void ChatMessageTextItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    ChatMessageItem::drawShape(painter, option, index);
}

void ChatMessageTextItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QRect r = shapeRect(option, index);
    if (showsStrip()) {
        // The text stands in a white bubble of its own width; the warning under it has none.
        const int extra = qMax(0, m_sensitiveWidth - (m_documentWidth + 30));
        // The 30 stands for the side padding, as in contentSize. A warning 340 wide over a text of
        // 100 gives an extra of 210 and a bubble of 130; the qMax keeps a wide text from
        // stretching the bubble past its rect.
        r.adjust(0, 0, -extra, -(m_sensitiveHeight + StripGap));
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(r, BubbleRadius, BubbleRadius);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->fillPath(path, Qt::white);
        painter->restore();
    }

    r = r.marginsRemoved(Padding);
    painter->save();
    if (hasQuote()) {
        MessageQuote::draw(m_quoteMessage, painter, QRect(r.topLeft(), m_quoteSize), isAlignLeft(), LineWidth);
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter->translate(r.left(), r.top() + m_quoteSize.height() + QuoteGap);
    } else {
        painter->translate(r.topLeft());
    }

    QAbstractTextDocumentLayout::PaintContext context;
    if (option.rect.isValid()) {
        // The painter's origin is now the corner of the text, so the clip starts at 0, 0 and not
        // at the row's coordinates.
        const QRect clip(0, 0, r.width(), r.height());
        painter->setClipRect(clip);
        context.clip = clip;
    }
    if (m_text.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_text.cursor();
        selection.format.setBackground(Selection);
        selection.format.setForeground(Colour);
        context.selections << selection;
    }
    document()->documentLayout()->draw(painter, context);
    painter->restore();

    if (showsStrip()) {
        painter->save();
        QRect strip = sensitiveRect(option, index);
        // The rect may have been widened for the link, but the lines were broken at StripWidth.
        strip.setWidth(StripWidth);
        painter->setPen(StripText);
        QFont font = painter->font();
        font.setPixelSize(StripPixelSize);
        font.setWeight(StripWeight);
        painter->setFont(font);
        const QFontMetrics fm(font);
        QTextOption text(Qt::AlignLeft | Qt::AlignTop);
        text.setTextDirection(Qt::LeftToRight);
        for (int i = 0; i < m_sensitiveLines.size(); ++i)
            painter->drawText(strip.translated(0, i * (fm.height() + 1)), m_sensitiveLines.at(i), text);

        const QRect link = complaintsRect(option, index);
        const QString complaint = tr("ID_Sensitive_FraudComplaints");
        painter->setPen(Complaint);
        painter->drawText(link, complaint, text);
        // Centres an arrow about 10 pixels high: a link 17 high gives an inset of 3 and an arrow
        // of 11.
        const int inset = (link.height() - 10) / 2;
        const QRect arrow(QPoint(link.left() + fm.horizontalAdvance(complaint) + 2, link.top() + inset),
                          QPoint(link.right(), link.bottom() - inset));
        renderSvg(painter, ComplaintArrow, arrow);
        painter->restore();
    }

    drawFoot(painter, option, index);
}

void ChatMessageTextItem::drawFoot(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (m_translateState == TranslateState::NotTranslated)
        return;
    const QRect r = shapeRect(option, index);
    const QRect foot(r.left(), r.bottom(), r.width(), footSize().height());

    painter->save();
    const QString label = ChatMsg::translateStateToString(m_translateState);
    QFont font = painter->font();
    font.setPixelSize(StripPixelSize);
    painter->setFont(font);
    const int tw = QFontMetrics(font).horizontalAdvance(label);

    // 18 pixels before the label, where the icon stands, and 3 after it: a label of 40 makes a
    // badge of 61.
    const int badgeWidth = tw + 21;
    QRect badge(foot.left(), foot.top() + BadgeTop, badgeWidth, foot.height() - BadgeTop);
    // On the right side the badge ends flush with the bubble instead of starting with it.
    if (!isAlignLeft())
        badge.moveRight(foot.right());
    QPainterPath path;
    path.addRoundedRect(badge, BadgeRadius, BadgeRadius);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(path, Badge);

    QString icon = TranslatingIcon;
    QSize iconSize(10, 9);
    if (m_translateState == TranslateState::TranslateFailed) {
        icon = TranslateFailedIcon;
    } else if (m_translateState == TranslateState::Translated) {
        icon = TranslatedIcon;
        iconSize = QSize(10, 6);
    }
    const QRect iconRect(QPoint(badge.left() + 4, badge.top() + (badge.height() - iconSize.height()) / 2), iconSize);
    renderSvg(painter, icon, iconRect);

    painter->setPen(GreyText);
    painter->drawText(badge.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    painter->restore();
}

// ---- Selection ----

void ChatMessageTextItem::updateTranslateStatus(TranslateState state)
{
    m_translateState = state;
    // footSize depends on the state, so a row's height worked out before no longer holds.
    invalidateSize();
}

bool ChatMessageTextItem::clearSelection()
{
    // A row without a selection is not repainted, so clearing many rows stays cheap.
    if (!m_text.clearSelection())
        return false;
    update();
    return true;
}

bool ChatMessageTextItem::hasSelection() const
{
    return m_text.hasSelection();
}

void ChatMessageTextItem::clearSelectingState()
{
    m_text.setSelecting(false);
}

QTextDocumentFragment ChatMessageTextItem::selection() const
{
    return m_text.selection();
}

int ChatMessageTextItem::documentPosition(const QPoint &pos, Qt::HitTestAccuracy accuracy,
                                          const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The document counts from its own corner, so the place of the text in the view is taken off
    // first.
    return m_text.hitTest(pos - contentRect(option, index).topLeft(), accuracy);
}

bool ChatMessageTextItem::isMember() const
{
    if (!m_chatMessage)
        return false;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false);
    // Without cluster information the user counts as a member: selecting is refused only when the
    // information is there and says otherwise.
    return !info || info->isValid(CoreEngine::instance()->myUid());
}

QString ChatMessageTextItem::getSenderName() const
{
    return m_chatMessage ? copySenderName(*m_chatMessage) : QString();
}

QMimeData *ChatMessageTextItem::createMimeDataFromSelection() const
{
    return RowText::copySelectedRows<ChatMessageTextItem>(m_itemModel.data(), m_itemIndex);
}

void ChatMessageTextItem::startDrag(QWidget *source)
{
    if (source)
        RowText::drag(source, createMimeDataFromSelection());
}

// ---- Pointer ----

bool ChatMessageTextItem::mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    const QMouseEvent *mouse = asMouseEvent(event);
    if (!mouse || !model)
        return false;
    const QPoint pos = mouse->pos();
    model->setData(index, QVariant(), ChatItemModelRole::ClearSelectingStateRole);
    // A press outside the bubble drops the selection. One inside a bubble that has a selection
    // keeps it for now, because a right click or a drag may want it.
    if (!m_text.hasSelection() || !shapeRect(option, index).contains(pos))
        model->setData(index, QVariant(), ChatItemModelRole::ClearSelectionRole);

    if (mouse->button() == Qt::LeftButton && avatarRect(option).contains(pos)) {
        setIsAvatarPressed(true);
        return true;
    }
    setIsAvatarPressed(false);
    if (mouse->button() != Qt::LeftButton)
        return true;

    // Marks the row where a drag begins; the move handler asks for it back through
    // PressedIndexRole.
    model->setData(index, QVariant(), ChatItemModelRole::PressIndexRole);
    m_pressPos = pos;
    // A press inside the selection keeps it: a drag may follow.
    if (contentRect(option, index).contains(pos)
        && m_text.withinSelection(documentPosition(pos, Qt::FuzzyHit, option, index)))
        return false;
    model->setData(index, QVariant(), ChatItemModelRole::ClearSelectionRole);
    return true;
}

bool ChatMessageTextItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    const QMouseEvent *mouse = asMouseEvent(event);
    if (!mouse || !model)
        return false;
    const QPoint pos = mouse->pos();

    if (mouse->buttons() & Qt::LeftButton) {
        // A user who is no longer a member can neither select nor drag text; the right and double
        // click check the same.
        if (!isMember())
            return false;
        const QModelIndex pressed = model->data(index, ChatItemModelRole::PressedIndexRole).toModelIndex();
        // The fuzzy hits give the nearest position even beside the text, so a drag may start or
        // end there. The exact hit tells whether the press was on the text itself.
        if (m_text.dragTo(documentPosition(m_pressPos, Qt::FuzzyHit, option, index),
                          documentPosition(m_pressPos, Qt::ExactHit, option, index),
                          documentPosition(pos, Qt::FuzzyHit, option, index), index, pressed)
            == RowText::Move::Drag)
            startDrag(const_cast<QWidget *>(option.widget));
        return true;
    }

    Qt::CursorShape shape = Qt::ArrowCursor;
    if (!isFlat() && avatarRect(option).contains(pos)) {
        shape = Qt::PointingHandCursor;
    } else if (contentRect(option, index).contains(pos)) {
        // An exact hit, so the empty space after a link at the end of a line does not count as the
        // link.
        const bool onLink = m_text.linkAt(documentPosition(pos, Qt::ExactHit, option, index));
        shape = onLink ? Qt::PointingHandCursor : Qt::IBeamCursor;
    } else if ((hasQuote() && quoteRect(option, index).contains(pos))
               || (showsStrip() && complaintsRect(option, index).contains(pos))
               || (m_chatMessage && m_chatMessage->sentStatus() == ChatMsg::SendFailed
                   && resendIconRect(option, index).contains(pos))) {
        shape = Qt::PointingHandCursor;
    }
    updateCursor(option.widget, shape);
    return true;
}

bool ChatMessageTextItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The release that ends a double click leaves its selection alone.
    if (m_clickTimer && m_clickTimer->isActive())
        return false;
    const QMouseEvent *mouse = asMouseEvent(event);
    if (!mouse || !model)
        return ChatMessageItem::mouseReleaseEvent(event, model, option, index);
    const QPoint pos = mouse->pos();

    if (mouse->button() == Qt::RightButton) {
        if (!isMember())
            return false;
        // The context menu that follows finds the whole message selected.
        if (!m_text.hasSelection() && shapeRect(option, index).contains(pos)) {
            // Done at the release because the menu comes after it. A selection that already exists
            // is left as it is.
            m_text.selectAll();
            update();
        }
    }
    // The press started selecting but no text was taken. Ending that state here lets the release
    // count as a plain click below.
    if (m_text.isSelecting() && !m_text.hasSelection()) {
        m_text.setSelecting(false);
        qInfo() << "ClearSelectingStateRole id : " << (m_chatMessage ? m_chatMessage->msgID() : 0)
                << " index : " << index.row();
    }
    // A release that ends a selection must not also open the link it happens to stop on.
    const bool endedSelection = m_text.isSelecting() && m_text.hasSelection();

    // The base class goes first, and a release it has used is not treated as a click on the text
    // as well.
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    if (endedSelection || mouse->button() != Qt::LeftButton)
        return true;

    // Opening a link may run the event loop, in which the row can go away.
    QPointer<ChatMessageTextItem> self(this);
    const LinkInfo *link = contentRect(option, index).contains(pos)
        ? m_text.linkAt(documentPosition(pos, Qt::ExactHit, option, index))
        : nullptr;
    if (link) {
        // A copy, since decodeUrl changes it and the link belongs to a row that can go away while
        // the address opens. Decoding comes before the test for a short link, so the test sees the
        // decoded form.
        QString url = link->url;
        decodeUrl(url);
        if (isShortUrl(url))
            expandShortUrl(url);
        else
            openUrl(url);
    } else if (hasQuote() && quoteRect(option, index).contains(pos)) {
        model->setData(index, QVariant(), ChatItemModelRole::ViewQuoteMessageRole);
    } else if (showsStrip() && complaintsRect(option, index).contains(pos)) {
        model->setData(index, QVariant(), ChatItemModelRole::FraudComplaintsRole);
    }
    if (self)
        model->setData(index, QVariant(), ChatItemModelRole::ClearSelectionRole);
    return true;
}

bool ChatMessageTextItem::mouseDoubleClickEvent(QEvent *event, QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model)
    const QMouseEvent *mouse = asMouseEvent(event);
    if (!mouse || mouse->button() != Qt::LeftButton || !contentRect(option, index).contains(mouse->pos()))
        return false;
    if (!isMember())
        return false;
    if (!m_clickTimer) {
        // Made at the first double click: most rows never see one.
        m_clickTimer = new QTimer(this);
        m_clickTimer->setSingleShot(true);
        m_clickTimer->setInterval(ClickTimerMs);
    }
    // While this runs, mouseReleaseEvent returns early and the selection made here survives the
    // release. A release later than the interval is handled as an ordinary one.
    m_clickTimer->start();
    m_text.selectAll();
    return true;
}

// ---- Links ----

bool ChatMessageTextItem::isContainLink() const
{
    // The links were gathered by the analysis on the shared document, so asking for them does not
    // read the row's own.
    return !m_text.links().isEmpty();
}

QString ChatMessageTextItem::getFirstLink() const
{
    return m_text.links().isEmpty() ? QString() : m_text.links().first().url;
}

QString ChatMessageTextItem::getTextString() const
{
    // Reads the laid-out document, not the message, so a translation built into it is part of the
    // result.
    return document()->toPlainText();
}

// Asks the service for the long address and opens it when the reply comes, so the click itself
// returns at once. A failed request, or a reply without "lUrl" as a string, opens nothing.
void ChatMessageTextItem::expandShortUrl(const QString &url)
{
    const QString address = CoreEngine::instance()->apiBaseUrl() + ShortUrlPath;
    const auto task = KivNetworkUtil::instance()->getPostByUrlEncodeTask(address, {{QStringLiteral("sUrl"), url}});
    task->run().then(this, [this](KivNetworkTask::ResultPtr result) {
        if (!result || !result->isSuccess())
            return;
        const QJsonObject data =
            QJsonDocument::fromJson(result->getBytesData()).object().value(QStringLiteral("data")).toObject();
        const QJsonValue longUrl = data.value(QStringLiteral("lUrl"));
        if (!longUrl.isString())
            return;
        QString expanded = longUrl.toString();
        // The long address comes from the network and was not seen in the message, so it has to
        // pass a check of its own. Only the scheme is logged when it fails.
        if (!isOpenableExpansion(expanded)) {
            qWarning() << "short link expanded to an address that is not opened:" << QUrl(expanded).scheme();
            return;
        }
        // Goes straight to openUrl, so an expansion that is itself a short link is not expanded a
        // second time.
        openUrl(expanded);
    });
}

// Sends the address to one destination, and the first match wins: the "lms" source, then sn,
// course id, user key, ltKey, a shared page of the service, and last the signed page in the
// browser. An address with both an sn and a course id therefore takes the sn way. The order of the
// branches is part of the behaviour.
void ChatMessageTextItem::openUrl(QString &url)
{
    const QUrl address = QUrl::fromUserInput(url);
    const QString sn = KivUtils::getSnFromUrl(address);
    const QString courseId = KivUtils::getCourseIDFromUrl(address);
    const QString from = KivUtils::getFromFromUrl(address);
    const QString userKey = KivUtils::getUserSecretKeyFromText(url);
    const QString ltKey = KivUtils::getltKeyFromText(url);
    bool isNumber = false;
    // An address without a usable lid goes on with 0, which ends up as "lid=0" in the page.
    quint64 lectureId = KivUtils::getlidFromText(url).toULongLong(&isNumber);
    if (!isNumber)
        lectureId = 0;
    auto *bus = ImSignalObject::instance();

    // Such a link ends here in every case: without a message or its cluster information nothing is
    // opened, not even the browser.
    if (from == QLatin1String("lms")) {
        if (!m_chatMessage)
            return;
        if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false))
            emit bus->signalSharedLinkClicked(url, info->schoolId, info->id.id());
        return;
    }

    qInfo() << "ChatMessageTextItem::openUrl, sn:" << sn << "cid:" << courseId;
    if (!sn.isEmpty()) {
        qInfo() << "clipboard has class sn:" << sn;
        emit bus->menuSearchOpenClass(sn, false);
    } else if (!courseId.isEmpty()) {
        qInfo() << "clipboard has cid:" << courseId;
        emit bus->menuSearchOpenCourse(courseId);
    } else if (!userKey.isEmpty()) {
        qInfo() << "clipboard has userSecretKey:";
        emit bus->menuAddContacts(QString(), QString());
        // Lets the events queued by the first signal run before the search is sent. The row may be
        // gone afterwards, so only local values and the bus are used from here on.
        QCoreApplication::processEvents();
        emit bus->menuSearchUserBySecretKey(userKey);
    } else if (!ltKey.isEmpty()) {
        qInfo() << "clipboard has ltKey:";
        requestCollection(ltKey, lectureId);
    } else if (isServiceSharedPage(url)) {
        QDesktopServices::openUrl(address);
    } else {
        QString loggable;
        // Gives two forms of the address: the page is opened, and only the loggable one is written
        // to the log.
        const QString page = signedLinkPage(url, &loggable);
        qInfo().noquote() << "ChatMessageTextItem::openUrl, openUrl url: " + loggable;
        QDesktopServices::openUrl(QUrl(page));
    }
}

// Looks up the collection behind a key and opens its page, at the given lecture, once the reply is
// there.
void ChatMessageTextItem::requestCollection(const QString &key, quint64 lectureId)
{
    // One request per row at a time: further clicks are dropped until the reply, so that one page
    // does not open several times.
    if (m_requesting)
        return;
    m_requesting = true;
    // Taken now and captured, so the signal names the message that was clicked, whatever the row
    // holds when the reply comes.
    const quint64 msgId = m_chatMessage ? m_chatMessage->msgID() : 0;
    const auto done = [this, lectureId, msgId](HandlerParam reply) {
        // Cleared before the checks, so a failed request leaves the row ready for another click.
        m_requesting = false;
        if (!reply || reply->networkError() != 0) {
            qWarning().noquote() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                                        .arg(reply ? reply->networkError() : -1)
                                        .arg(-1)
                                        .arg(reply ? reply->errorString() : QString());
            return;
        }
        const QJsonObject body = QJsonDocument::fromJson(reply->responseData()).object();
        const QJsonObject info = body.value(QStringLiteral("error_info")).toObject();
        const int errorNo = info.value(QStringLiteral("errno")).toInt();
        const QString error = info.value(QStringLiteral("error")).toString();
        // An errno of 1 is the success here. With another value the id stays 0, and the page still
        // opens with "cid=0" after the warning.
        const quint64 collectionId = errorNo == 1
            ? unsignedValue(body.value(QStringLiteral("data")).toObject().value(QStringLiteral("collectionId")))
            : 0;
        // Collection 12 and lecture 5 make a page that ends in "cid=12&lid=5".
        const QString page = KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(),
                                                   MicrolecturePage.arg(collectionId).arg(lectureId));
        if (errorNo != 1)
            qWarning().noquote()
                << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3").arg(0).arg(errorNo).arg(error);
        emit ImSignalObject::instance()->openMicrolectureSubWidget(0, page, MicrolectureWindow, msgId, nullptr);
    };
    KivHttpManager::requestMicroLectureDetail(key, 1, 0, 0, 0, true, done,
                                              QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}
