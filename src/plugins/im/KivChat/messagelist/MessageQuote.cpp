/*
 * Lays out and paints the block that quotes another message: an accent bar, a line with the
 * sender's name, and below it a thumbnail, an icon with text, or text alone. The static entry
 * points build a short-lived MessageQuote, set margins and colours, and then measure it, paint it
 * or render it to an image. Margins and colours have to be set before that last step, because both
 * sizeHint and paint read them. The two work out the same geometry separately, so a change to
 * spacing, fonts or text in one needs the same change in the other. Text goes through one document
 * that paint refills, while scaled thumbnails sit in a cache shared by all quotes.
 */
#include "MessageQuote.h"

#include "common/EmojiText.h"
#include "common/FileGroups.h"
#include "common/MemberNames.h"
#include "common/MessageTexts.h"
#include "common/PeerPicture.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "common/Translate.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QtDebug>

#include <algorithm>

using KivEngine::ChatMsgType;
using namespace KivChat;
using namespace KivChat::RowStyle::Quote;

namespace {

const char NameSuffix[] = " :";
// What the decoded thumbnails of quoted pictures may take, in KiB.
constexpr int ThumbnailCacheKiB = 4 * 1024;

} // namespace

// ---- Entry points ----

QSize MessageQuote::calcSize(const KivEngine::ChatMsgPtr &quoteMsg, int width)
{
    if (!quoteMsg) {
        qWarning() << "no quoted message to measure";
        return QSize(0, 0);
    }
    // Margins and scale match those in draw, so the size returned here fits what draw paints
    // later.
    MessageQuote quote(quoteMsg, width, 1.0);
    quote.setMargins(UnderMessage);
    return quote.sizeHint();
}

void MessageQuote::draw(const KivEngine::ChatMsgPtr &quoteMsg, QPainter *painter, const QRect &rect, bool alignLeft,
                        int width)
{
    if (!quoteMsg || !painter) {
        qWarning() << "no quoted message or painter, quote not drawn";
        return;
    }
    // The width should be the one given to calcSize: thumbnails are fitted to it, whereas text
    // follows the width of rect.
    MessageQuote quote(quoteMsg, width, 1.0);
    quote.setMargins(UnderMessage);
    quote.setAlignLeft(alignLeft);
    quote.paint(painter, rect);
}

QImage MessageQuote::createImage(const KivEngine::ChatMsgPtr &quoteMsg, int width, double scale)
{
    if (!quoteMsg) {
        qWarning() << "no quoted message to render";
        return QImage();
    }
    MessageQuote quote(quoteMsg, width, scale);
    quote.setMargins(InComposer);
    // This changes more than colours: sizeHint then returns the full width instead of shrinking to
    // the content.
    quote.setComposerColours(true);
    return quote.toImage();
}

// ---- Block ----

MessageQuote::MessageQuote(const KivEngine::ChatMsgPtr &quoteMsg, int width, double scale)
    : m_quoteMsg(quoteMsg)
    , m_width(width)
    , m_scale(scale)
{
    if (!m_quoteMsg) {
        // Callers pass a loaded message; an empty record keeps a stray call harmless.
        qWarning() << "quote built without a message";
        m_quoteMsg = std::make_shared<KivEngine::ChatMsg>();
    }
    m_spacing = m_quoteMsg->type() == ChatMsgType::Image ? ImageSpacing : Spacing;

    // A document has a margin by default, which would shift the text away from the point paint
    // translates to.
    m_doc.setDocumentMargin(0);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    // Breaking inside words lets a long link or unspaced text fill the first line, which the
    // two-line budget in paint counts on.
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    m_doc.setDefaultTextOption(option);
    ChatTextEdit::setupSvgTextObject(&m_doc);
    m_cursor = QTextCursor(&m_doc);
}

void MessageQuote::setMargins(const QMargins &margins)
{
    m_margins = margins;
}

void MessageQuote::setAlignLeft(bool alignLeft)
{
    m_alignLeft = alignLeft;
}

void MessageQuote::setComposerColours(bool composerColours)
{
    m_composerColours = composerColours;
}

bool MessageQuote::isFileQuote() const
{
    // An undone file message gets no icon and no room for one; it falls through to the label text.
    return m_quoteMsg->type() == ChatMsgType::File && m_quoteMsg->isValidType() && !m_quoteMsg->isUndone();
}

bool MessageQuote::isThumbnailQuote() const
{
    const ChatMsgType type = m_quoteMsg->type();
    // Undone pictures and stickers are shown as text, so callers test this before the other kinds.
    return (type == ChatMsgType::Image || type == ChatMsgType::Emotion) && !m_quoteMsg->isUndone();
}

bool MessageQuote::isTwoLineQuote() const
{
    const ChatMsgType type = m_quoteMsg->type();
    return type == ChatMsgType::Text || m_quoteMsg->isUndone() || type == ChatMsgType::Shielded;
}

MessageQuote::Colours MessageQuote::colours() const
{
    // The composer's scheme wins over the side the message is on.
    if (m_composerColours)
        return {Accent, ComposerName, Grey, Background};
    if (m_alignLeft)
        return {Accent, Grey, Grey, Background};
    // Own messages: the block takes the colour of the own bubble.
    return {OwnAccent, Grey, Grey, RowStyle::OwnBubble};
}

QString MessageQuote::senderName() const
{
    return memberNameOr(m_quoteMsg->clusterID(), m_quoteMsg->talkerUID(), MemberNameOptions::nickname(),
                        m_quoteMsg->strTalker());
}

QString MessageQuote::nameLine(const QFontMetrics &fm, int budget) const
{
    const QString suffix = QString::fromLatin1(NameSuffix);
    // The suffix is taken off the budget before eliding, so a long name is cut but the colon
    // stays. With a budget of 200 and a suffix 8 wide, the name gets 192.
    return fm.elidedText(senderName(), Qt::ElideRight, budget - fm.horizontalAdvance(suffix)) + suffix;
}

QSize MessageQuote::sizeHint()
{
    const double s = m_scale;
    const int L = m_margins.left();
    const int T = m_margins.top();
    const int R = m_margins.right();
    const int B = m_margins.bottom();
    const int icon = isFileQuote() ? FileIconReserve : 0;

    QFont contentFont = QGuiApplication::font();
    contentFont.setPixelSize(int(PixelSize * s));
    contentFont.setWeight(ContentWeight);
    const QFontMetrics contentMetrics(contentFont);

    // Width, margins and indents are unscaled units and become pixels here. A width of 300 with 30
    // taken by margins and indent gives 540 pixels at scale 2.
    const int available = int((m_width - (L + icon + ContentIndent + R)) * s);
    // A quote without content (an invalid size) takes no room.
    const QSize content = contentSize(contentMetrics, available).expandedTo(QSize(0, 0));

    QFont nameFont = contentFont;
    nameFont.setWeight(NameWeight);
    const QFontMetrics nameMetrics(nameFont);

    const int height = int((T + m_spacing + B) * s + nameMetrics.height() + content.height());
    if (m_composerColours)
        return QSize(int(m_width * s), height);

    // The block shrinks to the wider of its two rows. The icon counts with the content: a name of
    // 80 against an icon reserve of 40 plus 120 of text gives 160, plus margins and indent.
    const int nameAdvance = nameMetrics.horizontalAdvance(nameLine(nameMetrics, available));
    const int width = int((L + R + ContentIndent) * s + std::max(nameAdvance, int(icon * s + content.width())));
    return QSize(width, height);
}

void MessageQuote::paint(QPainter *painter, const QRect &rect)
{
    if (!painter)
        return;
    const double s = m_scale;
    const int L = m_margins.left();
    const int T = m_margins.top();
    const int R = m_margins.right();
    const int B = m_margins.bottom();
    const int icon = isFileQuote() ? FileIconReserve : 0;
    // The rect is already in scaled pixels, so its width is never multiplied by the scale, unlike
    // the margins.
    const int Wr = rect.width();
    const Colours scheme = colours();

    painter->save();

    QPen backgroundPen(scheme.background);
    backgroundPen.setWidthF(s);
    painter->setPen(backgroundPen);
    painter->setBrush(scheme.background);
    painter->drawRect(rect);

    // The right edge is pulled in until just the bar is left. At scale 1, with a rect 200 wide, a
    // left margin of 10 and a bar of 2, it moves by 188, leaving 200 - 10 - 188 = 2.
    const QRect accent = rect.adjusted(int(L * s), int(T * s), int(-(Wr - L * s - AccentWidth * s)), int(-B * s));
    painter->setPen(Qt::NoPen);
    painter->setBrush(scheme.accent);
    painter->drawRoundedRect(accent, AccentRadius * s, AccentRadius * s, Qt::AbsoluteSize);

    QFont nameFont = painter->font();
    nameFont.setPixelSize(int(PixelSize * s));
    nameFont.setWeight(NameWeight);
    painter->setFont(nameFont);
    painter->setPen(scheme.name);
    const QFontMetrics nameMetrics = painter->fontMetrics();
    const int nameHeight = nameMetrics.height();
    const QRect nameRect = rect.adjusted(int((L + ContentIndent) * s), int(T * s), -int(L * s), 0);
    // In a right-to-left layout Qt would mirror AlignLeft and put the name at the far edge, away
    // from the bar.
    painter->setLayoutDirection(Qt::LeftToRight);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop, nameLine(nameMetrics, nameRect.width()));

    const double x0 = rect.left() + (L + ContentIndent) * s;
    // Content starts below the name by the same top margin, spacing and name height that sizeHint
    // adds up.
    const double y0 = rect.top() + (T + m_spacing) * s + nameHeight;

    // Thumbnails bypass the document. The restore is needed on this path too, as it also ends the
    // clip set by drawThumbnail.
    if (isThumbnailQuote()) {
        drawThumbnail(painter, QPoint(int(x0), int(y0)));
        painter->restore();
        return;
    }
    if (isFileQuote())
        drawIcon(painter, QRect(int(x0), int(y0), int(FileIconSide * s), int(FileIconSide * s)));

    // Emptying the document first keeps a second paint of the same object from appending to the
    // old text. The edit block holds layout back until all pieces are in, so it must end before
    // drawing.
    m_doc.clear();
    QFont docFont = m_doc.defaultFont();
    docFont.setPixelSize(int(PixelSize * s));
    m_doc.setDefaultFont(docFont);
    m_cursor.beginEditBlock();

    QFont contentFont = painter->font();
    contentFont.setPixelSize(int(PixelSize * s));
    contentFont.setWeight(ContentWeight);
    painter->setFont(contentFont);
    painter->setPen(scheme.content);

    const int contentWidth = int(Wr - (L + icon + ContentIndent + R) * s);
    int budget = contentWidth;
    if (isTwoLineQuote()) {
        // The two spare pixels keep a line that comes out slightly wider than measured from
        // wrapping. Other kinds set no text width and stay on one line.
        m_doc.setTextWidth(contentWidth + 2);
        // Wrapping leaves a gap at the end of the first line, so the budget is two widths less an
        // allowance; the full double could spill onto a third line.
        budget = int(2 * contentWidth - TwoLineAllowance * s);
    }
    fillContent(painter->fontMetrics(), scheme.content, budget);
    m_cursor.endEditBlock();

    // The document draws from its own origin, so the painter is moved there, past the icon if
    // there is one.
    painter->translate(rect.left() + (L + icon + ContentIndent) * s, y0);
    QAbstractTextDocumentLayout::PaintContext context;
    // This colour applies to text without a foreground of its own; fillContent gives its text one.
    context.palette.setColor(QPalette::Text, DocumentText);
    m_doc.documentLayout()->draw(painter, context);

    painter->restore();
}

QImage MessageQuote::toImage()
{
    const QSize size = sizeHint();
    if (size.isEmpty()) {
        qWarning() << "quote image of no size:" << size << "width" << m_width << "scale" << m_scale;
        return QImage();
    }
    // The format has no alpha and a new image holds undefined pixels, so it is filled before
    // painting.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Background);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paint(&painter, QRect(0, 0, size.width(), size.height()));
    // The painter would otherwise still be active on the image while it is being returned.
    painter.end();
    return image;
}

// ---- Thumbnails ----

QString MessageQuote::placeholderPath() const
{
    return m_alignLeft ? QStringLiteral(":/chat/images/chat/image_default.svg")
                       : QStringLiteral(":/chat/images/chat/image_reply_default.svg");
}

MessageQuote::Thumbnail MessageQuote::thumbnail() const
{
    // Kept by the picture's bytes and the display size: a quote is laid out and painted again on
    // every repaint of its row, and decoding the picture each time was most of that. Reading the
    // small file again is cheap, and new bytes (a download finishing, a sticker arriving, another
    // copy of the file) make a new key.
    static QCache<QString, QImage> kept(ThumbnailCacheKiB);

    // Pictures are fitted into this box in proportion, and small ones are enlarged. In a box of
    // 300 by 60, both 400 by 200 and 30 by 15 become 120 by 60.
    const QSize bound(m_width, int(ThumbnailHeight * m_scale));
    QByteArray source;
    bool isSticker = false;
    if (m_quoteMsg->type() == ChatMsgType::Image) {
        // A missing id or a file that can't be opened leaves the source empty, which leads to the
        // placeholder.
        const QString fileId = m_quoteMsg->decodeFromContent(QStringLiteral("fileId"), QString()).toString();
        if (!fileId.isEmpty()) {
            QFile file(KivEngine::ChatEngine::instance()->thumbnailPath(fileId));
            if (file.open(QIODevice::ReadOnly))
                source = file.readAll();
        }
    } else if (m_quoteMsg->type() == ChatMsgType::Emotion && m_quoteMsg->contentJson().isObject()) {
        const PEmotionItem parsed = EmotionItem::fromJsonObject(m_quoteMsg->contentJson().object());
        PEmotionItem sticker;
        if (parsed)
            EmotionManager::instance()->queryEmotionItem(parsed->pkgId(), parsed->id(), sticker);
        source = sticker ? sticker->imageData() : QByteArray();
        isSticker = true;
    }

    Thumbnail result;
    if (!source.isEmpty()) {
        // The kind is part of the key because files and stickers are decoded differently, even
        // from equal bytes.
        const QString key = QStringLiteral("%1/%2/%3@%4x%5")
                                .arg(isSticker ? QLatin1String("sticker") : QLatin1String("file"))
                                .arg(qHash(source))
                                .arg(source.size())
                                .arg(bound.width())
                                .arg(bound.height());
        if (const QImage *known = kept.object(key)) {
            // The image is copied out, since the cache owns the object and may delete it on a
            // later insert.
            result.image = *known;
        } else {
            QImage picture;
            if (!isSticker) {
                picture = decodePeerPicture(source);
            } else if (isPeerPictureWithinLimit(source)) {
                // The first frame stands for an animated sticker. The buffer is declared before
                // the movie so that it outlives it. Bytes over the limit never get here and leave
                // the picture null.
                QBuffer buffer(&source);
                buffer.open(QIODevice::ReadOnly);
                QMovie movie(&buffer);
                movie.jumpToFrame(0);
                picture = movie.currentImage();
            }
            if (!picture.isNull())
                result.image = picture.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // An unreadable picture is kept too (as null), so it is not decoded again on every paint.
            kept.insert(key, new QImage(result.image), std::max(1, int(result.image.sizeInBytes() / 1024)));
        }
    }
    // The placeholder is fitted to the same box, so measuring and painting agree without a picture
    // too.
    if (!result.image.isNull())
        result.size = result.image.size();
    else
        result.size = KivChat::svgDefaultSize(placeholderPath()).scaled(bound, Qt::KeepAspectRatio);
    return result;
}

void MessageQuote::drawThumbnail(QPainter *painter, const QPoint &topLeft) const
{
    const Thumbnail thumb = thumbnail();
    const QRect target(topLeft, thumb.size);
    if (thumb.image.isNull()) {
        KivChat::renderSvg(painter, placeholderPath(), target);
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(target, ThumbnailRadius, ThumbnailRadius);
    // The clip replaces the current one and is not reset here; paint's saved state brings the old
    // one back.
    painter->setClipPath(clip, Qt::ReplaceClip);
    painter->drawImage(target, thumb.image);
}

// ---- Content ----

QString MessageQuote::labelText(bool &stateText, bool &hasContent) const
{
    // Both output flags are set on every call, whatever the caller put in them.
    const MessageTexts::Message message = MessageTexts::Message::of(*m_quoteMsg);
    stateText = MessageTexts::quoteShowsState(message);
    const QString label = MessageTexts::summary(MessageTexts::Place::Quote, message);
    hasContent = !MessageTexts::quoteSaysNothing(message);
    return label;
}

QSize MessageQuote::contentSize(const QFontMetrics &fm, int width)
{
    if (isThumbnailQuote())
        return thumbnail().size;
    if (!m_quoteMsg->isUndone() && m_quoteMsg->type() == ChatMsgType::Text) {
        const EmojiLine line = layEmojiLine(m_quoteMsg->content(), fm, width, &MessageQuote::normalizeText);
        // Text that overruns one line takes the full width and two lines: a font height of 16 with
        // a leading of 2 gives 34. Shorter text takes the width it used and one line.
        if (line.reached)
            return QSize(width, 2 * fm.height() + fm.leading());
        return QSize(line.used, fm.height());
    }
    bool stateText = false;
    bool hasContent = true;
    const QString label = labelText(stateText, hasContent);
    if (!hasContent)
        return QSize();
    const QString shown = fm.elidedText(label, Qt::ElideRight, width);
    // State texts keep the plain line height; other labels are raised to a minimum.
    const int height = stateText ? fm.height() : std::max(fm.height(), LabelMinHeight);
    return QSize(fm.horizontalAdvance(shown), height);
}

void MessageQuote::fillContent(const QFontMetrics &fm, const QColor &colour, int width)
{
    QTextCharFormat format = m_cursor.charFormat();
    format.setForeground(QBrush(colour));
    // The branches follow the order of contentSize, so what is inserted is what was measured. The
    // width may differ: here it can span two lines, there it is one.
    if (isThumbnailQuote())
        return;
    if (!m_quoteMsg->isUndone() && m_quoteMsg->type() == ChatMsgType::Text) {
        layEmojiLine(m_quoteMsg->content(), fm, width, &MessageQuote::normalizeText, &m_cursor, format);
        return;
    }
    bool stateText = false;
    bool hasContent = true;
    const QString label = labelText(stateText, hasContent);
    if (!hasContent)
        return;
    m_cursor.insertText(fm.elidedText(label, Qt::ElideRight, width), format);
}

void MessageQuote::normalizeText(QString &text)
{
    // Line separators become newlines first so that the last step removes both; left in, they
    // would break the line in the document. Nothing takes their place, so "a", a newline and "b"
    // become "ab".
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
}

QString MessageQuote::fileIconPath() const
{
    return fileIconOfName(m_quoteMsg->decodeFromContent(QStringLiteral("fileName"), QString()).toString());
}

void MessageQuote::drawIcon(QPainter *painter, const QRect &rect) const
{
    KivChat::renderSvg(painter, fileIconPath(), rect);
}
