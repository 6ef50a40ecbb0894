/*
 * Lays out, paints and handles the mouse for an assistant's message row, in one of two forms: a
 * non-empty link address makes a picture card laid out by hand, otherwise the message is rich text
 * in a document. The constructor reads the message's JSON, then analyzeMessage fixes _contentSize,
 * to which contentSize adds the evaluation foot. Painting and hit tests share the same rectangle
 * helpers, so what is drawn and what is clicked stay together. Clicks leave the row as model
 * roles, bus signals or guidance calls.
 */
#include "ChatMessageAssistantItem.h"

#include "common/CopySenderName.h"
#include "common/CoverCache.h"
#include "common/PeerPicture.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "common/Translate.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/FileDownloader.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QUuid>
#include <QXmlStreamWriter>
#include <QtDebug>
#include <QtMath>

using namespace KivEngine;
namespace Style = KivChat::RowStyle::Assistant;

namespace {

const QString DefaultCover = QStringLiteral(":/chat/images/chat/assistant_default_cover@2x.png");
const QString ArrowIcon = QStringLiteral(":/chat/images/chat/assistant_arrow_right.svg");
const QString HelpfulIcon = QStringLiteral(":/chat/images/chat/AssistantHelpful.png");
const QString UnhelpfulIcon = QStringLiteral(":/chat/images/chat/AssistantUnHelpful.png");
// How long after a double click releases are ignored, so that the one ending it neither follows a
// link nor clears the new selection.
constexpr int ClickGuardMs = 150;
// Age at which an unrated message stops offering its buttons; a rating already given stays
// visible.
constexpr double ExpiryHours = 24.0;

QFont pixelFont(QFont font, int pixelSize, int weight = QFont::Normal)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont appFont(int pixelSize)
{
    return pixelFont(QApplication::font(), pixelSize, QApplication::font().weight());
}

bool isWebAddress(const QString &url)
{
    // QUrl lowers the case of the scheme, so "HTTPS" passes too. An address without a scheme gives
    // an empty one and is refused.
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// One for every assistant row, kept by the application; rows are measured on the GUI thread only.
QTextDocument *measuringDocument()
{
    // The document is deleted with the application object; the guarded pointer then turns null
    // instead of dangling.
    static QPointer<QTextDocument> shared;
    if (!shared)
        shared = new QTextDocument(QCoreApplication::instance());
    return shared;
}

QTextOption cardTextOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    // A long word without a break is split anywhere, so it cannot run out of the card.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

} // namespace

// _text gets writeDocument as its filler, so the row's own document is built by the same code as
// the one it was measured on. If the two differed, the painted text would no longer fit the
// measured size.
ChatMessageAssistantItem::ChatMessageAssistantItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , _text(this, [this](QTextDocument *doc) { writeDocument(doc); })
    , _clickTimer(new QTimer(this))
{
    _clickTimer->setSingleShot(true);
    _clickTimer->setInterval(ClickGuardMs);

    if (m_chatMessage) {
        const ChatMsg &message = *m_chatMessage;
        _title = message.decodeFromContent(QStringLiteral("title"), QString()).toString();
        _richContent = message.decodeFromContent(QStringLiteral("richContent"), QString()).toString();
        _imgUrl = message.decodeFromContent(QStringLiteral("imgUrl"), QString()).toString();
        _linkUrl = message.decodeFromContent(QStringLiteral("linkUrl"), QString()).toString();
        _linkType = message.decodeFromContent(QStringLiteral("linkType"), 0).toInt();
        const QJsonObject content = message.contentObject();
        const QJsonObject guidance = content.value(QStringLiteral("userGuidanceInfo")).toObject();
        // A non-empty object alone makes this a guidance row. A missing key, or a value that is no
        // object, reads as empty.
        if (!guidance.isEmpty()) {
            _isUserGuidance = true;
            _guidanceStep = guidance.value(QStringLiteral("step")).toInt();
            _lmsUrl = guidance.value(QStringLiteral("LMSUrl")).toString();
            // The variant takes a number or a string, and an id too large for int, for which
            // QJsonValue::toInt would give 0.
            _guidanceCourseId = guidance.value(QStringLiteral("courseId")).toVariant().toULongLong();
        }
        // The ids are matched to the links by position in linkIdOf, so their order must be kept.
        if (_linkType == 1) {
            for (const QJsonValue &id : content.value(QStringLiteral("linkIdList")).toArray())
                _linkIdList << id.toVariant().toString();
        }
        _contentId = message.decodeFromExtra(QStringLiteral("contentID"), 0).toULongLong();
        // Value 1 asks for the helpful button and 2 for the unhelpful one; other values are passed
        // over.
        for (const QJsonValue &button : content.value(QStringLiteral("btnList")).toArray()) {
            if (button.toInt() == 1)
                _hasHelpfulButton = true;
            else if (button.toInt() == 2)
                _hasUnhelpfulButton = true;
        }
        if (_hasHelpfulButton || _hasUnhelpfulButton) {
            const QDateTime sent = QDateTime::fromSecsSinceEpoch(message.time());
            // The division is in floating point, so part hours count: 86399 seconds are just under
            // 24 and still open, 86400 are 24.0 and expired. This is decided once, here, so a row
            // made in time keeps its buttons for as long as it lives.
            const double hours = sent.secsTo(CoreEngine::instance()->currentDateTime()) * 1.0 / 60.0 / 60.0;
            _evaluationExpired = hours >= ExpiryHours && !evaluation().rated;
        }
    }
    // Must follow the reading of the fields, since the layout is made from the title, the content
    // and the link address.
    analyzeMessage();
    // Only a card has a cover. A link address can only have come from a message, so the loader may
    // use m_chatMessage without a check.
    if (!_linkUrl.isEmpty())
        loadCoverImageFile();
}

ChatMessageAssistantItem::~ChatMessageAssistantItem() = default;

ChatMessageItem::ItemType ChatMessageAssistantItem::type() const
{
    return ItemType::Assistant;
}

// ---- Measuring ----

void ChatMessageAssistantItem::analyzeMessage()
{
    if (!m_chatMessage)
        return;
    checkJsonContent();
    _text.reset();
    // A card has no document, hence no links to find in one.
    if (!_linkUrl.isEmpty()) {
        layoutCard();
        return;
    }
    // Measured on the document shared for measuring: the row makes its own when it is first
    // painted or hit, and lets it go when the view asks.
    QTextDocument *doc = measuringDocument();
    writeDocument(doc);
    // Links are gathered now because the next row measured overwrites the shared document.
    _text.findLinks(doc);
    // writeDocument has already set the width to the text's natural one or to TextMaxWidth,
    // whichever is less, so a short message gets a narrow bubble.
    const int width = int(doc->textWidth());
    const int height = qCeil(doc->size().height());
    _contentSize = QSize(width + Style::TextPadding.left() + Style::TextPadding.right(),
                         height + 2 + Style::TextPadding.top() + Style::TextPadding.bottom());
}

void ChatMessageAssistantItem::writeDocument(QTextDocument *doc) const
{
    // The shared document still holds the previous row's text and settings, so everything that
    // affects the layout is set anew here.
    doc->clear();
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    // -1 turns wrapping off, so that the size read at the end is the text's natural width and not
    // one wrapped to the previous row's width.
    doc->setTextWidth(-1);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    doc->setDefaultTextOption(option);
    doc->setDefaultFont(pixelFont(QFont(), 14, QFont().weight()));
    const bool left = isAlignLeft();
    // The style sheet must be set before insertHtml, as Qt applies it only to HTML inserted
    // afterwards. Changing colours later needs the text written again.
    doc->setDefaultStyleSheet(QStringLiteral("a{color:%1;text-decoration:%2} p{color:%3;white-space:pre-wrap;}")
                                  .arg(left ? Style::OtherLink.name() : QStringLiteral("#ffffff"),
                                       left ? QStringLiteral("none") : QStringLiteral("underline"),
                                       left ? Style::OtherText.name() : QStringLiteral("#ffffff")));
    ChatTextEdit::setupSvgTextObject(doc);
    // A card shows no document: its text is laid out by the card.
    if (!_linkUrl.isEmpty())
        return;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // The paragraph tag makes the p rule apply: it gives the text its colour, and pre-wrap keeps
    // the message's own spaces and line breaks.
    cursor.insertHtml(QStringLiteral("<p>%1</p>").arg(_richContent));
    cursor.endEditBlock();
    // Rounding up matters: text 120.3 wide gets 121, while 120 would push its last word onto a new
    // line.
    doc->setTextWidth(qMin(qCeil(doc->size().width()), Style::TextMaxWidth));
}

const QTextDocument &ChatMessageAssistantItem::document() const
{
    return *_text.document();
}

bool ChatMessageAssistantItem::hasHeavyPart() const
{
    return _text.isMade();
}

void ChatMessageAssistantItem::unloadHeavyPart()
{
    // The measured size is kept apart in _contentSize, so the row keeps its height without its
    // document, which writeDocument can fill again.
    _text.release();
}

// Adds up the card's height from the top: the title's place, one or two title lines, a gap, at
// most two description lines and the foot. The description is stored already broken and elided,
// and drawCard draws it as it stands. All results start from zero, so the layout can be run again.
void ChatMessageAssistantItem::layoutCard()
{
    int height = Style::TitleTop;
    _descText.clear();
    _descHeight = 0;
    _titleHeight = 0;
    if (!_title.isEmpty()) {
        const QFontMetrics m15(pixelFont(QFont(), 15));
        // A title narrower than TitleOneLineWidth gets one line, any other gets two with one
        // leading between them: with a height of 18 and a leading of 1, that is 18 or 37. What
        // exceeds two lines is elided by drawCard.
        _titleHeight = m15.horizontalAdvance(_title) < Style::TitleOneLineWidth ? m15.height()
                                                                                 : 2 * m15.height() + m15.leading();
        height += _titleHeight;
    }
    if (_richContent.isEmpty()) {
        _contentSize = QSize(Style::CardWidth, height + Style::NoDescFoot);
        return;
    }
    height += 6;
    const QFont f13 = pixelFont(QFont(), 13);
    const QFontMetrics m13(f13);
    // QTextLayout does not break at a newline character, so each paragraph is laid out by itself
    // while the two lines are shared by all.
    const QStringList paragraphs = _richContent.split(QLatin1Char('\n'));
    int linesLeft = 2;
    for (int p = 0; p < paragraphs.size() && linesLeft > 0; ++p) {
        const QString &paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, f13);
        layout.beginLayout();
        while (linesLeft > 0) {
            QTextLine line = layout.createLine();
            // The paragraph is used up; a line still left goes to the next one.
            if (!line.isValid())
                break;
            // The line's length is known only after its width is set.
            line.setLineWidth(Style::DescWidth);
            if (linesLeft > 1) {
                _descText += paragraph.mid(line.textStart(), line.textLength()) + QLatin1Char('\n');
                _descHeight += m13.height() + m13.leading();
            } else {
                // The last line takes everything left of the paragraph. Dots are added even to a
                // rest that fits when more paragraphs follow: "ab\ncd\nef" gives "ab" and then
                // "cd...", and "ef" is not read. In the last paragraph a rest that fits is kept
                // unchanged.
                const QString rest = paragraph.mid(line.textStart());
                const bool lastParagraph = p == paragraphs.size() - 1;
                if (lastParagraph && m13.elidedText(rest, Qt::ElideRight, Style::DescWidth) == rest)
                    _descText += rest;
                else
                    _descText += m13.elidedText(rest + QStringLiteral("..."), Qt::ElideRight, Style::DescWidth);
                _descHeight += m13.height();
            }
            --linesLeft;
        }
        layout.endLayout();
    }
    // A description of a single line still ends with the break added for a second one, which would
    // be drawn as an empty line.
    if (_descText.endsWith(QLatin1Char('\n')))
        _descText.chop(1);
    height += _descHeight + Style::DescFoot;
    _contentSize = QSize(Style::CardWidth, height);
}

// Asks the engine at each call instead of keeping the result, so a rating that arrives after the
// row was made shows at the next paint. No message, no record or a record not yet evaluated all
// read as unrated.
ChatMessageAssistantItem::Evaluation ChatMessageAssistantItem::evaluation() const
{
    Evaluation out;
    AssistantEvaluateInfoPtr info;
    if (m_chatMessage
        && ChatEngine::instance()->assistantEvaluateInfo(m_chatMessage->clusterID(), m_chatMessage->msgID(), info)
        && info && info->hasEvaluated()) {
        out.rated = true;
        out.useful = info->getUseful() != 0;
        out.conclusion = info->getConclusion();
    }
    return out;
}

bool ChatMessageAssistantItem::showsEvaluation() const
{
    return (_hasHelpfulButton || _hasUnhelpfulButton) && !_evaluationExpired;
}

// Gives the height a conclusion needs beyond one line, which the foot already has room for. Three
// lines of 17 pixels without leading give 51 - 17 = 34. Unrated rows show a one-line prompt and
// need nothing extra.
int ChatMessageAssistantItem::conclusionGrowth(const QFontMetrics &metrics, int width) const
{
    const Evaluation rating = evaluation();
    if (!rating.rated)
        return 0;
    const int box = metrics.boundingRect(QRect(0, 0, width, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                                         rating.conclusion)
                        .height();
    // A box lower than one line must not shrink the foot.
    return qMax(0, box - metrics.height());
}

QSize ChatMessageAssistantItem::contentSize() const
{
    QSize size = _contentSize;
    // The 30 pixels are the side margins of 15 that drawEvaluation also takes off; if the two
    // differed, the text would wrap to another height than the one reserved. As the rating is read
    // afresh, the height can change without a new analyzeMessage.
    if (showsEvaluation())
        size.rheight() += Style::EvaluationHeight + conclusionGrowth(QFontMetrics(appFont(14)), size.width() - 30);
    return size;
}

// ---- Geometry ----

QRect ChatMessageAssistantItem::textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return shapeRect(option, index).marginsRemoved(Style::TextPadding);
}

QRect ChatMessageAssistantItem::cardRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A card with buttons keeps its own height above the evaluation foot.
    const QRect bubble = shapeRect(option, index);
    return QRect(bubble.topLeft(), QSize(bubble.width(), qMin(bubble.height(), _contentSize.height())));
}

QRect ChatMessageAssistantItem::helpfulRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect b = shapeRect(option, index).adjusted(15, 0, 0, 0);
    const int advance = QFontMetrics(appFont(14)).horizontalAdvance(tr("ID_ASSISTANT_HELPFUL"));
    // Measured up from the bubble's bottom, so a long conclusion does not move the button. Of the
    // 82 extra pixels, 52 lie before the label, where drawButton starts it, and 30 after: a label
    // 50 wide makes a button of 132.
    return QRect(b.left(), b.bottom() - 48, advance + 82, 32);
}

QRect ChatMessageAssistantItem::unhelpfulRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect helpful = helpfulRect(option, index);
    const int advance = QFontMetrics(appFont(14)).horizontalAdvance(tr("ID_ASSISTANT_UNHELPFUL"));
    // Placed after the helpful button's rectangle even when that button is not offered, so its
    // place does not depend on which buttons the message has.
    return QRect(helpful.right() + 10, helpful.top(), advance + 82, 32);
}

int ChatMessageAssistantItem::documentPosition(const QStyleOptionViewItem &option, const QModelIndex &index,
                                               const QPoint &pos, Qt::HitTestAccuracy accuracy) const
{
    // The document starts at the corner of the text rectangle, so that corner is taken off the
    // view's position. An exact hit gives -1 where no text lies under the point; a fuzzy one gives
    // the nearest position.
    return _text.hitTest(QPointF(pos - textRect(option, index).topLeft()), accuracy);
}

// ---- Painting ----

void ChatMessageAssistantItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    painter->save();
    if (!_linkUrl.isEmpty()) {
        drawCard(painter, cardRect(option, index));
    } else {
        const QRect text = textRect(option, index);
        // The document draws from its own origin, and the clip below is in these moved coordinates
        // too.
        painter->translate(text.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        // Without a valid row rectangle the text is drawn unclipped and without its selection.
        if (option.rect.isValid()) {
            const QRect clip(0, 0, text.width(), text.height());
            painter->setClipRect(clip);
            context.clip = clip;
            if (_text.hasSelection()) {
                QAbstractTextDocumentLayout::Selection selection;
                selection.cursor = _text.cursor();
                selection.format.setBackground(Style::Selection);
                selection.format.setForeground(Qt::white);
                context.selections << selection;
            }
        }
        _text.document()->documentLayout()->draw(painter, context);
    }
    // The foot is drawn in the view's coordinates and below the card, so the text's shift and the
    // card's clip must be undone first.
    painter->restore();
    if (showsEvaluation())
        drawEvaluation(painter, option, index);
}

// Draws with offsets from the card's edges that follow the sums in layoutCard; a change to one
// needs the same change in the other. The clip and pen it sets are undone by the restore in
// drawContent.
void ChatMessageAssistantItem::drawCard(QPainter *painter, const QRect &card) const
{
    const int h = card.height();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(card, Style::CardRadius, Style::CardRadius);
    // The clip gives the square cover its rounded top corners.
    painter->setClipPath(rounded);

    // Moving the bottom edge up by h - CoverHeight leaves exactly CoverHeight: were the card 300
    // high and the cover 160, it would rise by 140.
    const QRect cover = card.adjusted(0, 0, 0, -(h - Style::CoverHeight));
    // The pixmap is null until a cover is loaded, and stays so after a failed download; the
    // placeholder then shows.
    if (!_coverPixmap.isNull()) {
        painter->drawPixmap(cover, _coverPixmap);
    } else {
        painter->fillRect(cover, Style::CoverFill);
        painter->drawPixmap(cover.adjusted(129, 50, -128, -86), QPixmap(DefaultCover));
        painter->setFont(pixelFont(painter->font(), 13));
        painter->setPen(Style::LoadingText);
        const QString loading = tr("ID_Assistant_LoadingPicture");
        const int t = painter->fontMetrics().horizontalAdvance(loading);
        // Equal margins leave a rectangle just as wide as the text, and without wrapping a pixel
        // lost in the halving cannot break it in two.
        const int side = (cover.width() - t) / 2;
        QTextOption centred(Qt::AlignCenter);
        centred.setWrapMode(QTextOption::NoWrap);
        painter->drawText(cover.adjusted(side, 92, -side, -50), loading, centred);
    }

    if (!_title.isEmpty()) {
        const QRect title = card.adjusted(16, Style::TitleTop, -16, -(h - (_titleHeight + Style::TitleTop)));
        painter->setFont(pixelFont(painter->font(), 15));
        painter->setPen(Style::CardTitle);
        QTextLayout layout(_title, painter->font());
        layout.beginLayout();
        QTextLine first = layout.createLine();
        QString shown;
        if (first.isValid()) {
            // The width must be set before the length is read and before the next line is asked
            // for, as that line starts where this one ends.
            first.setLineWidth(Style::DescWidth);
            shown = _title.mid(first.textStart(), first.textLength());
            // The second line only tells where the rest of the title begins; all from there on is
            // elided to one line's width.
            QTextLine second = layout.createLine();
            if (second.isValid())
                shown += painter->fontMetrics().elidedText(_title.mid(second.textStart()), Qt::ElideRight,
                                                           Style::DescWidth);
        }
        layout.endLayout();
        painter->drawText(title, shown, cardTextOption());
    }
    if (!_richContent.isEmpty()) {
        painter->setFont(pixelFont(painter->font(), 13));
        painter->setPen(Style::CardDescription);
        // Anchored to the card's bottom. As layoutCard built the height from the same _descHeight
        // and DescFoot, this lands just under the title.
        painter->drawText(card.adjusted(16, h - Style::DescFoot - _descHeight, -16, -Style::DescFoot), _descText,
                          cardTextOption());
    }
    const QRect foot = card.adjusted(0, h - Style::FootHeight, 0, 0);
    QPen rule(QColor(0, 0, 0, 13), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter->setPen(rule);
    painter->drawLine(foot.topLeft() + QPoint(16, 0), foot.topRight() - QPoint(16, 0));
    painter->setFont(pixelFont(painter->font(), 13));
    painter->setPen(Style::FootText);
    painter->drawText(foot.adjusted(16, 8, -16, -8), tr("ID_Assistant_ViewDetails"), cardTextOption());
    // Taking width - 25 from the left and 13 from the right leaves the arrow 12 pixels.
    KivChat::drawCachedSvg(painter, ArrowIcon, foot.adjusted(foot.width() - 25, 12, -13, -12));
}

void ChatMessageAssistantItem::drawEvaluation(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    const QRect bubble = shapeRect(option, index);
    const Evaluation rating = evaluation();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Set before the growth is measured below, which uses the painter's metrics and must see the
    // 14-pixel font that contentSize reserved room for.
    painter->setFont(pixelFont(painter->font(), 14, painter->font().weight()));
    const int width = bubble.width() - 30;
    // The separator rises with the conclusion while the buttons stay at the bottom: a growth of 34
    // puts it 128 pixels above the bubble's bottom instead of 94.
    const int y = bubble.bottom() - 94 - conclusionGrowth(painter->fontMetrics(), width);
    // The faint line needs its own opacity, put back before the text is drawn.
    painter->setOpacity(0.08);
    painter->setPen(Qt::black);
    painter->drawLine(bubble.left(), y, bubble.right(), y);
    painter->setOpacity(1.0);
    painter->setPen(Style::Prompt);
    painter->drawText(QRect(bubble.left() + 15, y + 16, width, bubble.height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                      rating.rated ? rating.conclusion : tr("ID_ASSISTANT_HELPFUL_FORYOU"));
    if (_hasHelpfulButton)
        drawButton(painter, helpfulRect(option, index), true, rating);
    if (_hasUnhelpfulButton)
        drawButton(painter, unhelpfulRect(option, index), false, rating);
    painter->restore();
}

// Draws one of three looks: a bare frame before any rating, a coloured fill for the choice made,
// and a grey fill with a faded icon for the other choice.
void ChatMessageAssistantItem::drawButton(QPainter *painter, const QRect &rect, bool helpful,
                                          const Evaluation &rating) const
{
    painter->save();
    painter->setFont(pixelFont(painter->font(), 14, painter->font().weight()));
    // useful has a meaning only once rated is set, so both are tested.
    const bool chosen = rating.rated && rating.useful == helpful;
    QColor label = Style::CardTitle;
    if (!rating.rated) {
        painter->setPen(Style::ButtonFrame);
        painter->setBrush(Qt::NoBrush);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(chosen ? (helpful ? Style::HelpfulFill : Style::UnhelpfulFill) : Style::OtherChoiceFill);
        label = chosen ? (helpful ? Style::HelpfulText : Style::UnhelpfulText) : Style::FootText;
    }
    painter->drawRoundedRect(rect, 6, 6);
    // Only the icon is faded; full opacity returns before the label is drawn.
    if (rating.rated && !chosen)
        painter->setOpacity(0.5);
    painter->drawImage(QRect(rect.x() + 30, rect.y() + 8, 16, 16), QImage(helpful ? HelpfulIcon : UnhelpfulIcon));
    painter->setOpacity(1.0);
    painter->setPen(label);
    painter->drawText(QRect(rect.x() + 52, rect.y(), rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      helpful ? tr("ID_ASSISTANT_HELPFUL") : tr("ID_ASSISTANT_UNHELPFUL"));
    painter->restore();
}

// ---- Links ----

QString ChatMessageAssistantItem::linkIdOf(const LinkInfo &link) const
{
    // The assistant names its links in order: the first id for the first link, and so on.
    const QList<LinkInfo> &links = _text.links();
    // Stops at the end of the shorter list, so a link beyond the ids gets an empty one.
    for (int i = 0; i < links.size() && i < _linkIdList.size(); ++i) {
        // Compares addresses, not contents, so two links with the same text and target are told
        // apart. The argument must therefore be an element of this list; a copy would match
        // nothing.
        if (&links.at(i) == &link)
            return _linkIdList.at(i);
    }
    return QString();
}

bool ChatMessageAssistantItem::inAssistantConversation() const
{
    return m_chatMessage && m_chatMessage->clusterID().type() == ClusterType::Assistant;
}

void ChatMessageAssistantItem::onLinkClicked(const LinkInfo &link)
{
    // Guidance steps come in course conversations; what else a link does is for the assistant's.
    if (_isUserGuidance) {
        onUserGuidanceLinkClicked();
        return;
    }
    if (!inAssistantConversation()) {
        qWarning() << "assistant link outside an assistant conversation ignored, local id" << m_chatMessage->localID();
        return;
    }
    auto *bus = ImSignalObject::instance();
    // Any non-zero type sends the link's text as a message instead of opening it. The id goes
    // along only for type 1, the one type whose ids were read; for others it is empty.
    if (_linkType != 0) {
        emit bus->signalSendAssistantText(link.text, linkIdOf(link));
        return;
    }
    // Other schemes, such as file, are not opened. The log names the scheme and length but leaves
    // out the address.
    if (!isWebAddress(link.url)) {
        qWarning() << "assistant link not opened, scheme" << QUrl(link.url).scheme() << "length" << link.url.size();
        return;
    }
    emit bus->signalShowAssistantHelpWidget(HelpWidgetType::Home, true, link.url, QString());
}

void ChatMessageAssistantItem::onUserGuidanceLinkClicked()
{
    if (!_isUserGuidance)
        return;
    // Only step 1 passes the LMSUrl along with the course; a step outside 1 to 3 does nothing.
    UserGuidanceHelper *helper = UserGuidanceHelper::getInstance();
    if (_guidanceStep == 1)
        helper->clickedNPCStep1Item(_lmsUrl, _guidanceCourseId);
    else if (_guidanceStep == 2)
        helper->clickedNPCStep2Item(_guidanceCourseId);
    else if (_guidanceStep == 3)
        helper->clickedNPCStep3Item(_guidanceCourseId);
}

// ---- Selection ----

bool ChatMessageAssistantItem::clearSelection()
{
    // False tells the caller that nothing was selected, and spares a repaint.
    if (!_text.clearSelection())
        return false;
    update();
    return true;
}

bool ChatMessageAssistantItem::hasSelection() const
{
    return _text.hasSelection();
}

void ChatMessageAssistantItem::clearSelectingState()
{
    _text.setSelecting(false);
}

QTextDocumentFragment ChatMessageAssistantItem::selection() const
{
    return _text.selection();
}

QString ChatMessageAssistantItem::getSenderName() const
{
    return m_chatMessage ? KivChat::copySenderName(*m_chatMessage) : QString();
}

QMimeData *ChatMessageAssistantItem::createMimeDataFromSelection() const
{
    return RowText::copySelectedRows<ChatMessageAssistantItem>(m_itemModel.data(), m_itemIndex);
}

void ChatMessageAssistantItem::startDrag(QWidget *source)
{
    if (source)
        RowText::drag(source, createMimeDataFromSelection());
}

// ---- Mouse ----

bool ChatMessageAssistantItem::mousePressEvent(QEvent *event, QAbstractItemModel *model,
                                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    qInfo() << "Assistant Msg, Mouse Press, local id" << m_chatMessage->localID();
    model->setData(index, QVariant(), ChatItemModelRole::ClearSelectingStateRole);
    if (event->type() != QEvent::MouseButtonPress)
        return true;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->pos();
    // A press inside a bubble that has a selection may be the start of a drag, so the selection is
    // left for now; anywhere else it goes at once.
    if (!(_text.hasSelection() && shapeRect(option, index).contains(pos)))
        model->setData(index, QVariant(), ChatItemModelRole::ClearSelectionRole);
    if (mouse->button() == Qt::LeftButton && avatarRect(option).contains(pos)) {
        // Returns before a press position is recorded, so no text selection starts from the
        // avatar.
        setIsAvatarPressed(true);
        return true;
    }
    setIsAvatarPressed(false);
    if (mouse->button() != Qt::LeftButton)
        return true;
    // mouseMoveEvent asks the model for this row and uses _pressPos as the fixed end of the
    // selection.
    model->setData(index, QVariant::fromValue(index), ChatItemModelRole::PressIndexRole);
    _pressPos = pos;
    if (_linkUrl.isEmpty() && textRect(option, index).contains(pos)
        && _text.withinSelection(documentPosition(option, index, pos, Qt::FuzzyHit)))
        return false; // the selection stays for a drag
    // Inside the bubble but off the selected text: no drag can start here, so the selection kept
    // above is dropped after all.
    model->setData(index, QVariant(), ChatItemModelRole::ClearSelectionRole);
    return true;
}

bool ChatMessageAssistantItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseMove)
        return true;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->pos();
    const QWidget *widget = option.widget;
    // With the left button held, the move extends a selection or starts a drag, and the cursor is
    // left alone. Cards have no text to select.
    if (_linkUrl.isEmpty() && (mouse->buttons() & Qt::LeftButton)) {
        const QModelIndex pressed = model->data(index, ChatItemModelRole::PressedIndexRole).toModelIndex();
        // Fuzzy hits let the selection follow the mouse past the text's edge; the exact hit on the
        // press position tells whether text was pressed at all.
        const RowText::Move move = _text.dragTo(documentPosition(option, index, _pressPos, Qt::FuzzyHit),
                                                documentPosition(option, index, _pressPos, Qt::ExactHit),
                                                documentPosition(option, index, pos, Qt::FuzzyHit), index, pressed);
        if (move == RowText::Move::Drag)
            startDrag(const_cast<QWidget *>(widget));
        else if (move == RowText::Move::Selected)
            update();
        return true;
    }
    bool hand = avatarRect(option).contains(pos) || isOverEvaluationButton(option, index, pos);
    // A card reacts anywhere in its bubble, text only on a link; the resend icon is tested only
    // outside the text and after a failed send.
    if (!_linkUrl.isEmpty()) {
        hand = hand || shapeRect(option, index).contains(pos);
    } else if (textRect(option, index).contains(pos)) {
        hand = hand || _text.linkAt(documentPosition(option, index, pos, Qt::ExactHit));
    } else if (m_chatMessage->sentStatus() == ChatMsg::SendFailed) {
        hand = hand || resendIconRect(option, index).contains(pos);
    }
    updateCursor(widget, hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return true;
}

bool ChatMessageAssistantItem::isOverEvaluationButton(const QStyleOptionViewItem &option, const QModelIndex &index,
                                                      const QPoint &pos) const
{
    // Once rated, the buttons take no more clicks in mouseReleaseEvent, so they get no hand cursor
    // either.
    if (!showsEvaluation() || evaluation().rated)
        return false;
    return (_hasHelpfulButton && helpfulRect(option, index).contains(pos))
        || (_hasUnhelpfulButton && unhelpfulRect(option, index).contains(pos));
}

bool ChatMessageAssistantItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // This release ends a double click, whose press has just selected the whole text.
    if (_clickTimer->isActive())
        return false;
    const bool isMouse = event->type() == QEvent::MouseButtonRelease;
    // Cast before the type is known, so the pointer may be used only behind isMouse.
    auto *mouse = static_cast<QMouseEvent *>(event);
    QString objectName;
    if (isMouse && _linkUrl.isEmpty()) {
        const QPoint pos = mouse->pos();
        // A right click with nothing selected takes the whole message, before the base class
        // handles the release.
        if (mouse->button() == Qt::RightButton && !_text.hasSelection() && shapeRect(option, index).contains(pos)) {
            _text.selectAll();
            update();
        }
        // A press that never moved leaves the selecting state without a selection; it must end
        // here, or the test below would not take the release for a click.
        if (_text.isSelecting() && !_text.hasSelection())
            _text.setSelecting(false);
        // The base class goes first; a release it consumes must not open a link as well.
        const bool consumed = ChatMessageItem::mouseReleaseEvent(event, model, option, index);
        if (!consumed && !_text.isSelecting() && mouse->button() == Qt::LeftButton) {
            const int at = documentPosition(option, index, pos, Qt::ExactHit);
            if (textRect(option, index).contains(pos)) {
                if (const LinkInfo *link = _text.linkAt(at)) {
                    onLinkClicked(*link);
                    objectName = QStringLiteral("超链接文字");
                }
            }
            // A press on the selection kept it for a drag. When the button comes up without one,
            // the click clears it here.
            if (_text.hasSelection() && (at == -1 || _text.withinSelection(at)))
                model->setData(index, QVariant(), ChatItemModelRole::ClearSelectionRole);
        }
    } else if (isMouse) {
        ChatMessageItem::mouseReleaseEvent(event, model, option, index);
        // cardRect leaves out the foot, so a click on an evaluation button does not open the
        // details too.
        if (mouse->button() == Qt::LeftButton && cardRect(option, index).contains(mouse->pos())) {
            if (inAssistantConversation())
                model->setData(index, mouse->pos(), ChatItemModelRole::ViewAssistantDetailsRole);
            else
                qWarning() << "assistant card outside an assistant conversation ignored, local id"
                           << m_chatMessage->localID();
            objectName = QStringLiteral("图文消息");
        }
    }
    if (isMouse && showsEvaluation() && mouse->button() == Qt::LeftButton && !evaluation().rated) {
        // -1 means that no button was hit; 1 and 0 are the values sent. The row itself notes
        // nothing: its buttons change when evaluation reports the rating.
        int useful = -1;
        if (_hasHelpfulButton && helpfulRect(option, index).contains(mouse->pos()))
            useful = 1;
        else if (_hasUnhelpfulButton && unhelpfulRect(option, index).contains(mouse->pos()))
            useful = 0;
        if (useful != -1) {
            auto *bus = ImSignalObject::instance();
            emit bus->signalAssistantRebotEvaluate(m_chatMessage->clusterID(), _contentId, m_chatMessage->msgID(),
                                                   useful);
        }
    }
    // The name stays empty when neither a link nor the card was hit, and the click is tracked all
    // the same.
    trackClick(objectName);
    return true;
}

bool ChatMessageAssistantItem::mouseDoubleClickEvent(QEvent *event, QAbstractItemModel *,
                                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !textRect(option, index).contains(mouse->pos()))
        return false;
    // Starts the guard that makes mouseReleaseEvent ignore the release to come.
    _clickTimer->start();
    _text.selectAll();
    update();
    return true;
}

// ---- Cover ----

void ChatMessageAssistantItem::loadCoverImageFile()
{
    // The id is put into the message by onCoverImageDownloaded and names the file of an earlier
    // download. Without an id, or with a file that cannot be read, the cover is fetched again.
    const QString id = m_chatMessage->decodeFromExtra(QStringLiteral("imageId"), QString()).toString();
    if (!id.isEmpty() && KivChat::readCoverFile(ChatEngine::instance()->imagePath(id), _coverPixmap)) {
        update();
        return;
    }
    downloadCoverImg();
}

void ChatMessageAssistantItem::downloadCoverImg()
{
    _coverFormat = _imgUrl.mid(_imgUrl.lastIndexOf(QLatin1Char('.')) + 1).toStdString();
    const QUrl url(KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(), _imgUrl));
    // The row owns the downloader, so a download still running goes with it. Both outcomes set the
    // pointer back to null.
    _coverDownloader = new FileDownloader(url, this);
    connect(_coverDownloader, &FileDownloader::finished, this, &ChatMessageAssistantItem::onCoverImageDownloaded);
    connect(_coverDownloader, &FileDownloader::error, this, &ChatMessageAssistantItem::onShowDownloadErrorMsg);
    _coverDownloader->download(QNetworkRequest::PreferNetwork);
}

void ChatMessageAssistantItem::onCoverImageDownloaded()
{
    // The error handler may have let the downloader go already; then there is nothing to read.
    if (!_coverDownloader)
        return;
    const QByteArray bytes = _coverDownloader->downloadedData();
    // This runs inside the downloader's own signal, so deleting it directly would destroy the
    // sender while it is still emitting. The data has to be taken first.
    _coverDownloader->deleteLater();
    _coverDownloader = nullptr;
    _coverPixmap = QPixmap::fromImage(KivChat::decodePeerPicture(bytes));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Saved with the message, so that a row built later finds the file instead of downloading
    // again.
    m_chatMessage->encodeToExtra(QStringLiteral("imageId"), id);
    ChatEngine::instance()->saveChatMsg(m_chatMessage);
    if (KivChat::writeCoverFile(ChatEngine::instance()->imagePath(id), bytes))
        update();
}

void ChatMessageAssistantItem::onShowDownloadErrorMsg(int code, const QString &errorString)
{
    qWarning() << "ChatMessageAssistantItem::onShowDownloadErrorMsg" << code << errorString;
    // Only the downloader is let go; no retry follows, and the card keeps its placeholder.
    if (_coverDownloader) {
        _coverDownloader->deleteLater();
        _coverDownloader = nullptr;
    }
}

// ---- Usage events ----

QString ChatMessageAssistantItem::officialAccountName() const
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false);
    if (!info || info->name.isEmpty())
        return tr("ID_Assistant_DefaultName");
    return info->name;
}

QString ChatMessageAssistantItem::messageTypeLabel() const
{
    // Goes into the usage events as data, so it is not translated and stays the same in every
    // language.
    return _linkUrl.isEmpty() ? QStringLiteral("文字") : QStringLiteral("图文");
}

void ChatMessageAssistantItem::trackClick(const QString &objectName) const
{
    KivTrack::instance()->track(QStringLiteral("ClickOfficialMessage"),
                                {{QStringLiteral("content_id"), QString::number(_contentId)},
                                 {QStringLiteral("message_type"), messageTypeLabel()},
                                 {QStringLiteral("official_account_name"), officialAccountName()},
                                 {QStringLiteral("object_name"), objectName}});
}

void ChatMessageAssistantItem::onShown(const ClusterID &conversation)
{
    // The kind of conversation decides which event is sent; kinds other than these two send none.
    if (conversation.type() == ClusterType::Assistant)
        trackShowOfficialMessage();
    else if (conversation.type() == ClusterType::Course)
        trackShowNPCGuide();
}

void ChatMessageAssistantItem::trackShowOfficialMessage()
{
    // Sent once per message: the flag is stored in the message itself, so scrolling back or
    // building the row anew does not count again.
    if (!m_chatMessage || m_chatMessage->decodeFromExtra(QStringLiteral("hasTrackShowOfficialMsg"), false).toBool())
        return;
    m_chatMessage->encodeToExtra(QStringLiteral("hasTrackShowOfficialMsg"), true);
    ChatEngine::instance()->saveChatMsg(m_chatMessage);
    KivTrack::instance()->track(QStringLiteral("ShowOfficialMessage"),
                                {{QStringLiteral("content_id"), QString::number(_contentId)},
                                 {QStringLiteral("message_type"), messageTypeLabel()},
                                 {QStringLiteral("official_account_name"), officialAccountName()}});
}

void ChatMessageAssistantItem::trackShowNPCGuide()
{
    // Uses a flag of its own, so the two show events do not suppress each other.
    if (!m_chatMessage || m_chatMessage->decodeFromExtra(QStringLiteral("hasTrackShowNPCGuideMsg"), false).toBool())
        return;
    m_chatMessage->encodeToExtra(QStringLiteral("hasTrackShowNPCGuideMsg"), true);
    ChatEngine::instance()->saveChatMsg(m_chatMessage);
    QMap<QString, QVariant> properties{{QStringLiteral("trigger_action"), QStringLiteral("曝光")}};
    // Each known step adds its node name; for another step the event goes out without
    // trigger_nodes.
    if (_guidanceStep == 1)
        properties.insert(QStringLiteral("trigger_nodes"), QStringLiteral("作业引导"));
    else if (_guidanceStep == 2)
        properties.insert(QStringLiteral("trigger_nodes"), QStringLiteral("通知引导"));
    else if (_guidanceStep == 3)
        properties.insert(QStringLiteral("trigger_nodes"), QStringLiteral("建班引导"));
    KivTrack::instance()->track(QStringLiteral("NPCguide"), properties);
}
