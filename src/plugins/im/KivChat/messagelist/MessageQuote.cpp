#include "MessageQuote.h"

#include "textitems/ChatMessageUnsupportedItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmoteManager.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextOption>
#include <QtDebug>

#include <algorithm>

using KivEngine::ChatMsgType;

namespace {

// Properties of the emoji objects shared with the host editor.
constexpr int EmojiObjectType = QTextFormat::UserObject + 1;
constexpr int KindProperty = QTextFormat::UserProperty + 1;
constexpr int EmojiCodeProperty = QTextFormat::UserProperty + 2;
constexpr int EmojiPathProperty = QTextFormat::UserProperty + 6;
constexpr int EmojiSizeProperty = QTextFormat::UserProperty + 7;
constexpr int EmojiKind = 2;

// Layout constants in logical pixels.
constexpr int ContentIndent = 11;
constexpr int AccentWidth = 3;
constexpr int FileIconSide = 16;
constexpr int FileIconReserve = 20;
constexpr int FontPixelSize = 12;
constexpr int NameWeight = 57;
constexpr int ContentWeight = 50;
constexpr int ThumbnailHeight = 40;
constexpr int LabelMinHeight = 16;

const char NameSuffix[] = " :";

QString tr(const char *id)
{
    return QCoreApplication::translate("MessageQuote", id);
}

QTextCharFormat emojiFormat(const QString &code, const QString &path)
{
    QTextCharFormat format;
    format.setObjectType(EmojiObjectType);
    format.setProperty(EmojiSizeProperty, EmoteManager::emojiSize(EmoteManager::Small));
    format.setProperty(EmojiPathProperty, path);
    format.setProperty(KindProperty, EmojiKind);
    format.setProperty(EmojiCodeProperty, code);
    format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    return format;
}

} // namespace

// ---- Entry points ----

QSize MessageQuote::calcSize(const KivEngine::ChatMsgPtr &quoteMsg, int width)
{
    if (!quoteMsg) {
        qWarning() << "no quoted message to measure";
        return QSize(0, 0);
    }
    MessageQuote quote(quoteMsg, width, 1.0);
    quote.setMargins(QMargins(0, 0, 6, 0));
    return quote.sizeHint();
}

void MessageQuote::draw(const KivEngine::ChatMsgPtr &quoteMsg, QPainter *painter, const QRect &rect, bool alignLeft,
                        int width)
{
    if (!quoteMsg || !painter) {
        qWarning() << "no quoted message or painter, quote not drawn";
        return;
    }
    MessageQuote quote(quoteMsg, width, 1.0);
    quote.setMargins(QMargins(0, 0, 6, 0));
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
    quote.setMargins(QMargins(0, 0, 5, 8));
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
    m_spacing = m_quoteMsg->type() == ChatMsgType::Image ? 8 : 4;

    m_doc.setDocumentMargin(0);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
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
    return m_quoteMsg->type() == ChatMsgType::File && m_quoteMsg->isValidType() && !m_quoteMsg->isUndone();
}

bool MessageQuote::isThumbnailQuote() const
{
    const ChatMsgType type = m_quoteMsg->type();
    return (type == ChatMsgType::Image || type == ChatMsgType::Emotion) && !m_quoteMsg->isUndone();
}

bool MessageQuote::isTwoLineQuote() const
{
    const ChatMsgType type = m_quoteMsg->type();
    return type == ChatMsgType::Text || m_quoteMsg->isUndone() || type == ChatMsgType::Shielded;
}

MessageQuote::Colours MessageQuote::colours() const
{
    if (m_composerColours)
        return {QColor("#CCCCCC"), QColor("#4D4D4D"), QColor("#808080"), QColor("#FFFFFF")};
    if (m_alignLeft)
        return {QColor("#CCCCCC"), QColor("#808080"), QColor("#808080"), QColor("#FFFFFF")};
    // Own messages: the block takes the colour of the own bubble.
    return {QColor(0, 146, 101, 102), QColor("#808080"), QColor("#808080"), QColor("#D2F0E7")};
}

QString MessageQuote::senderName() const
{
    const quint64 uid = m_quoteMsg->talkerUID();
    const auto names = KivEngine::ContactsEngine::instance()->memberDisplayNames(
        m_quoteMsg->clusterID(), {uid}, std::nullopt, false, false, true, false, false);
    const auto it = names.find(uid);
    if (it == names.end() || it->second.isEmpty())
        return m_quoteMsg->strTalker();
    return it->second;
}

QString MessageQuote::nameLine(const QFontMetrics &fm, int budget) const
{
    const QString suffix = QString::fromLatin1(NameSuffix);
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
    contentFont.setPixelSize(int(FontPixelSize * s));
    contentFont.setWeight(ContentWeight);
    const QFontMetrics contentMetrics(contentFont);

    const int available = int((m_width - (L + icon + ContentIndent + R)) * s);
    // A quote without content (an invalid size) takes no room.
    const QSize content = contentSize(contentMetrics, available).expandedTo(QSize(0, 0));

    QFont nameFont = contentFont;
    nameFont.setWeight(NameWeight);
    const QFontMetrics nameMetrics(nameFont);

    const int height = int((T + m_spacing + B) * s + nameMetrics.height() + content.height());
    if (m_composerColours)
        return QSize(int(m_width * s), height);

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
    const int Wr = rect.width();
    const Colours scheme = colours();

    painter->save();

    QPen backgroundPen(scheme.background);
    backgroundPen.setWidthF(s);
    painter->setPen(backgroundPen);
    painter->setBrush(scheme.background);
    painter->drawRect(rect);

    const QRect accent = rect.adjusted(int(L * s), int(T * s), int(-(Wr - L * s - AccentWidth * s)), int(-B * s));
    painter->setPen(Qt::NoPen);
    painter->setBrush(scheme.accent);
    painter->drawRoundedRect(accent, 2 * s, 2 * s, Qt::AbsoluteSize);

    QFont nameFont = painter->font();
    nameFont.setPixelSize(int(FontPixelSize * s));
    nameFont.setWeight(NameWeight);
    painter->setFont(nameFont);
    painter->setPen(scheme.name);
    const QFontMetrics nameMetrics = painter->fontMetrics();
    const int nameHeight = nameMetrics.height();
    const QRect nameRect = rect.adjusted(int((L + ContentIndent) * s), int(T * s), -int(L * s), 0);
    painter->setLayoutDirection(Qt::LeftToRight);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop, nameLine(nameMetrics, nameRect.width()));

    const double x0 = rect.left() + (L + ContentIndent) * s;
    const double y0 = rect.top() + (T + m_spacing) * s + nameHeight;

    if (isThumbnailQuote()) {
        drawThumbnail(painter, QPoint(int(x0), int(y0)));
        painter->restore();
        return;
    }
    if (isFileQuote())
        drawIcon(painter, QRect(int(x0), int(y0), int(FileIconSide * s), int(FileIconSide * s)));

    m_doc.clear();
    QFont docFont = m_doc.defaultFont();
    docFont.setPixelSize(int(FontPixelSize * s));
    m_doc.setDefaultFont(docFont);
    m_cursor.beginEditBlock();

    QFont contentFont = painter->font();
    contentFont.setPixelSize(int(FontPixelSize * s));
    contentFont.setWeight(ContentWeight);
    painter->setFont(contentFont);
    painter->setPen(scheme.content);

    const int contentWidth = int(Wr - (L + icon + ContentIndent + R) * s);
    int budget = contentWidth;
    if (isTwoLineQuote()) {
        m_doc.setTextWidth(contentWidth + 2);
        budget = int(2 * contentWidth - 10 * s);
    }
    fillContent(painter->fontMetrics(), scheme.content, budget);
    m_cursor.endEditBlock();

    painter->translate(rect.left() + (L + icon + ContentIndent) * s, y0);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, QColor("#38404A"));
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
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor("#FFFFFF"));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paint(&painter, QRect(0, 0, size.width(), size.height()));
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
    QImage picture;
    if (m_quoteMsg->type() == ChatMsgType::Image) {
        const QString fileId = m_quoteMsg->decodeFromContent(QStringLiteral("fileId"), QString()).toString();
        if (!fileId.isEmpty()) {
            QFile file(KivEngine::ChatEngine::instance()->thumbnailPath(fileId));
            if (file.open(QIODevice::ReadOnly))
                picture = QImage::fromData(file.readAll());
        }
    } else if (m_quoteMsg->type() == ChatMsgType::Emotion) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(m_quoteMsg->content().toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && json.isObject()) {
            const PEmotionItem parsed = EmotionItem::fromJsonObject(json.object());
            PEmotionItem sticker;
            if (parsed)
                EmotionManager::instance()->queryEmotionItem(parsed->pkgId(), parsed->id(), sticker);
            QByteArray data = sticker ? sticker->imageData() : QByteArray();
            if (!data.isEmpty()) {
                QBuffer buffer(&data);
                buffer.open(QIODevice::ReadOnly);
                QMovie movie(&buffer);
                movie.jumpToFrame(0);
                picture = movie.currentImage();
            }
        }
    }

    const QSize bound(m_width, int(ThumbnailHeight * m_scale));
    Thumbnail result;
    if (!picture.isNull()) {
        result.image = picture.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        result.size = result.image.size();
    } else {
        result.size = QSvgRenderer(placeholderPath()).defaultSize().scaled(bound, Qt::KeepAspectRatio);
    }
    return result;
}

void MessageQuote::drawThumbnail(QPainter *painter, const QPoint &topLeft) const
{
    const Thumbnail thumb = thumbnail();
    const QRect target(topLeft, thumb.size);
    if (thumb.image.isNull()) {
        QSvgRenderer(placeholderPath()).render(painter, target);
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(target, 2, 2);
    painter->setClipPath(clip, Qt::ReplaceClip);
    painter->drawImage(target, thumb.image);
}

// ---- Content ----

QString MessageQuote::labelText(bool &stateText, bool &hasContent) const
{
    stateText = false;
    hasContent = true;
    const auto content = [this](const char *key) {
        return m_quoteMsg->decodeFromContent(QString::fromLatin1(key), QString()).toString();
    };
    const auto oneLine = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); };

    if (m_quoteMsg->isUndone()) {
        stateText = true;
        return QStringLiteral("[%1]").arg(tr("ID_MsgReply_MsgRecalled"));
    }
    switch (m_quoteMsg->type()) {
    case ChatMsgType::Shielded:
        stateText = true;
        return QStringLiteral("[%1]").arg(tr("ID_MsgReply_MsgBlocked"));
    case ChatMsgType::Text:
    case ChatMsgType::Image:
    case ChatMsgType::Emotion:
        return QString(); // text walk and thumbnails, not labels
    case ChatMsgType::TempClassroom:
        return tr("ID_MeetingChatList_TempClassroom");
    case ChatMsgType::Card:
    case ChatMsgType::ClusterCard:
        return tr("ID_MeetingChatList_Card");
    case ChatMsgType::Audio:
        return tr("ID_MeetingChatList_Voice");
    case ChatMsgType::File:
    case ChatMsgType::Homework:
    case ChatMsgType::Exam:
    case ChatMsgType::TestPaper:
        return content("fileName");
    case ChatMsgType::TrialClassroom:
        return tr("ID_MeetingChatList_FreeClassroom");
    case ChatMsgType::Meeting:
        return tr("ID_MeetingChatList_Meeting");
    case ChatMsgType::MicrolectureShare:
    case ChatMsgType::MicrolectureInvite:
        return tr("ID_MeetingChatList_Microlecture");
    case ChatMsgType::ClusterNotice:
        return oneLine(QStringLiteral("[%1] ").arg(tr("ID_Cluster_Notice_Title_Notice")) + content("noticeContent"));
    case ChatMsgType::LmsActivityCard:
        return oneLine(QStringLiteral("[%1] ").arg(content("linkName")) + content("title"));
    case ChatMsgType::ClusterHomepage:
        return oneLine(QStringLiteral("[%1] ").arg(tr("ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER")) + content("title"));
    default:
        break;
    }
    if (m_quoteMsg->msgID() == 0 && m_quoteMsg->localID() == 0) {
        hasContent = false;
        return QString();
    }
    return ChatMessageUnsupportedItem::unsupportedText();
}

int MessageQuote::walkText(const QFontMetrics &fm, int budget, bool insert, const QTextCharFormat &format,
                           bool &reached)
{
    reached = false;
    QString text = m_quoteMsg->content();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));

    static const QRegularExpression codePattern(QStringLiteral("\\[[^\\[\\]]*\\]"));
    // Codes are written in English whatever the user's language.
    const QLocale english(QLocale::English, QLocale::AnyCountry);
    const int emojiWidth = EmoteManager::emojiSize(EmoteManager::Small).width();
    int used = 0;

    // One piece of plain text; true when it crossed the budget (it is then cut and the walk ends).
    const auto addText = [&](QString piece) {
        normalizeText(piece);
        const int advance = fm.horizontalAdvance(piece);
        used += advance;
        if (used >= budget) {
            if (insert)
                m_cursor.insertText(fm.elidedText(piece, Qt::ElideRight, budget - (used - advance)), format);
            reached = true;
            return true;
        }
        if (insert)
            m_cursor.insertText(piece, format);
        return false;
    };

    int end = 0;
    auto matches = codePattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int pos = match.capturedStart();
        if (pos > end && addText(text.mid(end, pos - end)))
            return used;
        const QString code = match.captured();
        const QString path = EmoteManager::instance()->getPathByShort(code, english);
        if (path.isEmpty()) {
            if (addText(code))
                return used;
        } else {
            if (insert)
                m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), emojiFormat(code, path));
            used += emojiWidth;
            if (used >= budget) {
                if (insert)
                    m_cursor.insertText(QStringLiteral("..."));
                reached = true;
                return used;
            }
        }
        end = match.capturedEnd();
    }
    QString tail = text.mid(end);
    normalizeText(tail);
    if (!tail.isEmpty())
        addText(tail);
    return used;
}

QSize MessageQuote::contentSize(const QFontMetrics &fm, int width)
{
    if (isThumbnailQuote())
        return thumbnail().size;
    if (!m_quoteMsg->isUndone() && m_quoteMsg->type() == ChatMsgType::Text) {
        bool reached = false;
        const int used = walkText(fm, width, false, QTextCharFormat(), reached);
        if (reached)
            return QSize(width, 2 * fm.height() + fm.leading());
        return QSize(used, fm.height());
    }
    bool stateText = false;
    bool hasContent = true;
    const QString label = labelText(stateText, hasContent);
    if (!hasContent)
        return QSize();
    const QString shown = fm.elidedText(label, Qt::ElideRight, width);
    const int height = stateText ? fm.height() : std::max(fm.height(), LabelMinHeight);
    return QSize(fm.horizontalAdvance(shown), height);
}

void MessageQuote::fillContent(const QFontMetrics &fm, const QColor &colour, int width)
{
    QTextCharFormat format = m_cursor.charFormat();
    format.setForeground(QBrush(colour));
    if (isThumbnailQuote())
        return;
    if (!m_quoteMsg->isUndone() && m_quoteMsg->type() == ChatMsgType::Text) {
        bool reached = false;
        walkText(fm, width, true, format, reached);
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
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
}

QString MessageQuote::fileIconPath() const
{
    struct IconGroup
    {
        QStringList suffixes;
        const char *icon;
    };
    static const QVector<IconGroup> groups = {
        {{"mp4", "3gp", "mpg", "mpeg", "3g2", "avi", "flv", "wmv", "h264", "m4v", "mj2", "mov", "ogg", "ogv", "rm",
          "qt", "vob", "webm"},
         ":/chat/images/chat/file_video.svg"},
        {{"doc", "docx", "docm"}, ":/chat/images/chat/file_word.svg"},
        {{"xls", "xlsx", "csv"}, ":/chat/images/chat/file_xls.svg"},
        {{"txt",    "html",   "htm", "css", "js", "as", "cpp", "c",  "cc",  "cxx",   "h",   "java", "md",
          "matlab", "pascal", "pl",  "php", "py", "r",  "rb",  "ru", "sql", "swift", "rbx", "rx",   "go"},
         ":/chat/images/chat/file_txt.svg"},
        {{"mp3", "wav", "wma", "acc", "flac", "m4a", "oga", "aac", "opus"}, ":/chat/images/chat/file_audio.svg"},
        {{"ppt", "pptx", "pptm", "pptippt"}, ":/chat/images/chat/file_ppt.svg"},
        {{"kivppt"}, ":/chat/images/chat/file_kivppt.svg"},
        {{"pdf"}, ":/chat/images/chat/file_pdf.svg"},
        {{"jpg", "jpeg", "png", "bmp"}, ":/chat/images/chat/file_image.svg"},
        {{"kivdt", "kivdu", "kivda", "kivdp", "kivdv", "kivlink"}, ":/chat/images/chat/file_kiv.svg"},
        {{"kivdb"}, ":/chat/images/chat/file_kivdb.svg"},
        {{"sgf"}, ":/chat/images/chat/file_sgf.svg"},
        {{"fen", "pgn"}, ":/chat/images/chat/file_fen.svg"},
        {{"epub"}, ":/chat/images/chat/file_epub.svg"},
        {{"kivdoc"}, ":/chat/images/chat/file_kivdoc.svg"},
        {{"kivmp4"}, ":/chat/images/chat/file_kivmp4.svg"},
    };
    const QString name = m_quoteMsg->decodeFromContent(QStringLiteral("fileName"), QString()).toString();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
    if (!suffix.isEmpty()) {
        for (const IconGroup &group : groups) {
            if (group.suffixes.contains(suffix))
                return QString::fromLatin1(group.icon);
        }
    }
    return QStringLiteral(":/chat/images/chat/file_default.svg");
}

void MessageQuote::drawIcon(QPainter *painter, const QRect &rect) const
{
    QSvgRenderer renderer(fileIconPath());
    renderer.render(painter, QRectF(rect));
}
