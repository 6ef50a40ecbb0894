/*
 * Shows a shared file in a chat row, either as a plain card with icon, name and size or as a video
 * card with a cover. analyzeMessage turns the message's content and extra values into fields,
 * chooses the card size, looks for a cover and decides on a button, so it has to run before the
 * row is measured or painted. A cover comes from the image cache, or from a player that extracts
 * it later and saves its id with the message. Painting and mouse handling derive their rectangles
 * from the same geometry methods, and a click leaves the row as a role set on the model.
 */
#include "ChatMessageFileItem.h"

#include "ContentValues.h"
#include "common/FileGroups.h"
#include "common/PeerPicture.h"
#include "common/RowPictures.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/MessageQuote.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTextDocument>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamWriter>
#include <QtDebug>
#include <QtMath>

#include <algorithm>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::File;

namespace {

const QString ResendIcon = QStringLiteral(":/chat/images/chat/chat_resend.svg");
const QString PlayMark = QStringLiteral(":/chat/images/chat/video_player.svg");
const QString HorizontalMask = QStringLiteral(":/chat/images/chat/video_horizontal_mask.png");
const QString VerticalMask = QStringLiteral(":/chat/images/chat/video_vertical_mask.png");
const QString TagMark = QStringLiteral(":/chat/images/chat/mark.svg");
const QString KivMp4Icon = QStringLiteral(":/chat/images/chat/file_kivmp4.svg");

using KivChat::contentSigned;
using KivChat::contentUnsigned;

// A failed load is not cached: it gives a null pixmap and is tried again at the next call.
QPixmap resourcePixmap(const QString &path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap) && pixmap.load(path))
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

// Only the orientation counts, not the exact proportions: 1920x1080 gives the long side across,
// while 1080x1920 and a square 500x500 both give the upright card.
QSize coverCardSize(const QSize &picture)
{
    return picture.width() <= picture.height() ? QSize(Style::CoverShort, Style::CoverLong)
                                               : QSize(Style::CoverLong, Style::CoverShort);
}

} // namespace

ChatMessageFileItem::ChatMessageFileItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
    // A virtual call in a constructor stops at this class, so a subclass with its own
    // analyzeMessage has to call it from its own constructor.
    analyzeMessage();
}

ChatMessageFileItem::~ChatMessageFileItem() = default;

// ---- Analysis ----

bool ChatMessageFileItem::hasHeavyPart() const
{
    return m_nameDocument.isMade();
}

// Drops only the laid-out name, which drawPlainCard makes again at its next paint. The cover and
// the analysed fields stay, so no new analysis is needed afterwards.
void ChatMessageFileItem::unloadHeavyPart()
{
    m_nameDocument.reset();
}

// Can run again whenever the message changes. The order matters: the transfer state and the suffix
// feed calcButtons at the end, and the plain card size is set before the cover search, which may
// replace it.
void ChatMessageFileItem::analyzeMessage()
{
    readTransferState();
    invalidateSize();
    // The name may differ after this analysis, so a document laid out for the old one must not
    // survive.
    m_nameDocument.reset();
    if (!m_chatMessage)
        return;
    checkJsonContent();
    const ChatMsg &msg = *m_chatMessage;
    m_shareId = contentUnsigned(msg.decodeFromContent(QStringLiteral("shareId"), QStringLiteral("0")));
    m_fileName = msg.decodeFromContent(QStringLiteral("fileName"), QString()).toString();
    // Only the part after the last dot, in lower case, so "Plan.v2.KIVDOC" gives "kivdoc" and the
    // exact comparisons in isKivdoc and isKivppt match.
    m_suffix = QFileInfo(m_fileName).suffix().toLower();
    m_fileSize = contentSigned(msg.decodeFromContent(QStringLiteral("fileSize"), QStringLiteral("0")));
    m_shareUid = contentUnsigned(msg.decodeFromContent(QStringLiteral("shareUid"), QStringLiteral("0")));
    m_authorUid = contentUnsigned(msg.decodeFromContent(QStringLiteral("authorUid"), 0));
    m_isMicrolecture = msg.decodeFromContent(QStringLiteral("isMicrolecture"), false).toBool();
    m_sourceType = uint(contentUnsigned(msg.decodeFromContent(QStringLiteral("sourceType"), 0)));
    m_localPath = msg.decodeFromExtra(QStringLiteral("localPath"), QString()).toString();
    m_isSavedToCloud = msg.decodeFromExtra(QStringLiteral("isSavedToCloud"), false).toBool();

    // Needs m_localPath from the line above it, and runs for files of every kind, not just for
    // videos.
    const bool mayExtract = updateLoadCover();

    QFont nameFont;
    nameFont.setPixelSize(Style::NamePixelSize);
    // The name is measured as one unwrapped line; from TwoLineAdvance on, the card takes the
    // taller height so that a second line has room.
    const bool twoLines = QFontMetrics(nameFont).horizontalAdvance(m_fileName) >= Style::TwoLineAdvance;
    // Stays in force only if no cover is found: loadCachedCover and setCover overwrite it with the
    // cover's size.
    m_cardSize = QSize(Style::CardWidth, twoLines ? Style::TwoLineHeight : Style::OneLineHeight);

    if (isVideoFile()) {
        m_coverId = msg.decodeFromExtra(QStringLiteral("coverImageId"), QString()).toString();
        m_videoLength = uint(contentUnsigned(msg.decodeFromContent(QStringLiteral("videoLength"), 0)));
        findCover(mayExtract);
    }
    // Last, because the choice of button depends on the transfer bits and on the suffix read
    // above.
    calcButtons();
}

// Returns whether a local path is recorded, and writes the flag only when it differs, so repeated
// analyses do not touch the store. A message without the key counts as true: with an empty path it
// stores false once, and when a path appears later the stored false no longer matches and true is
// written.
bool ChatMessageFileItem::updateLoadCover()
{
    // "isLoadCover" is false only while the file is not on this computer: written when it
    // changes, and lifted once a download brought the file, so the cover is found then.
    const bool stored = m_chatMessage->decodeFromExtra(QStringLiteral("isLoadCover"), true).toBool();
    const bool allowed = !m_localPath.isEmpty();
    if (stored != allowed) {
        saveExtra(QStringLiteral("isLoadCover"), allowed);
    }
    return allowed;
}

// Tries the cached cover first and starts a player only if that fails. The extraction is
// asynchronous: this method returns with m_coverMissing still set, and the row stays a plain card
// until onImageExtracted delivers a picture.
void ChatMessageFileItem::findCover(bool mayExtract)
{
    const bool cached = loadCachedCover();
    if (m_sourceType == 1)
        return; // such a cover comes only from the cache
    // Cleared again by setCover or by a hit in the pixmap cache. While it is set, drawProcess
    // paints the pie of a video card fully transparent.
    if (!cached)
        m_coverMissing = true;
    // The m_player test keeps a second analysis from starting another player for the same row. The
    // path alone is not enough, as the file may have been moved or deleted since it was recorded.
    if (!m_coverMissing || m_localPath.isEmpty() || m_player || !mayExtract || !QFileInfo(m_localPath).isFile())
        return;
    m_player = new KivAVPlayer(this, {});
    m_player->setUsePcmPlayer(false);
    // The player serves only to read the length and one picture, so it must not be heard.
    m_player->setVolume(0);
    m_player->setFile(m_localPath);
    m_player->load();
    // Asks for the picture at the very start of the video, which becomes the cover.
    m_player->getImageByPosition(0);
    // The player reports on a later turn, so connecting after the requests loses nothing.
    connect(m_player, &KivAVPlayer::loaded, this, &ChatMessageFileItem::onPlayerLoaded);
    connect(m_player, &KivAVPlayer::imageExtracted, this, &ChatMessageFileItem::onImageExtracted);
}

// Returns true only if m_cover, m_cardSize and m_coverMissing now describe a usable cover. On any
// failure they are left as they were, and findCover decides what follows.
bool ChatMessageFileItem::loadCachedCover()
{
    if (m_coverId.isEmpty())
        return false;
    const QString path = ChatEngine::instance()->thumbnailPath(m_coverId);
    const QFileInfo info(path);
    // An empty file counts as no cover, so findCover can still go on to extract one.
    if (!info.isFile() || info.size() == 0)
        return false;
    // Rows of one cover share its decoded picture while the file stays as it was.
    const QString key = QStringLiteral("kivchat-file-cover:%1:%2:%3")
                            .arg(path)
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch());
    QPixmap shared;
    if (QPixmapCache::find(key, &shared)) {
        m_coverMissing = false;
        // The shared pixmap went through setCover before it was stored, so its own size is already
        // the card size and no scaling is needed.
        m_cardSize = shared.size();
        m_cover = shared;
        invalidateSize();
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The cover came from the sender, through the service.
    const QImage image = KivChat::decodePeerPicture(file.readAll());
    if (image.isNull()) {
        qWarning() << "cached video cover cannot be read, local id" << m_chatMessage->localID();
        return false;
    }
    setCover(image);
    // Stores the scaled picture rather than the decoded original; the branch above relies on that
    // when it takes the card size from it.
    QPixmapCache::insert(key, m_cover);
    return true;
}

// Fits any picture to one of the two card sizes by stretching it, without keeping its proportions.
// The card size is set first because the scaling uses it, and the row's cached size is dropped
// because the card may have grown or shrunk.
void ChatMessageFileItem::setCover(const QImage &image)
{
    m_coverMissing = false;
    m_cardSize = coverCardSize(image.size());
    m_cover = QPixmap::fromImage(image.scaled(m_cardSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    invalidateSize();
}

void ChatMessageFileItem::onPlayerLoaded()
{
    // The player's duration is in milliseconds and the remainder is cut: 61900 gives 61. A
    // negative duration becomes 0, for which drawVideoCard prints no length.
    m_videoLength = uint(qMax<qint64>(m_player->duration(), 0) / 1000);
    saveExtra(QStringLiteral("duration"), m_videoLength);
}

// Finishes what findCover began. A null picture changes nothing, so the row keeps its plain card
// and m_coverMissing stays set.
void ChatMessageFileItem::onImageExtracted(const QImage &image)
{
    if (image.isNull())
        return;
    setCover(image);
    // A new id names this cover. Saved with the message, it is what loadCachedCover looks up at
    // the next analysis.
    m_coverId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    saveExtra(QStringLiteral("coverImageId"), m_coverId);
    ChatEngine::instance()->cacheImage(m_coverId, m_cover.toImage());
    update();
}

// Writes the key to the message in memory and to the store, so both agree. m_chatMessage must be
// set; the callers here run only after analyzeMessage has checked it.
void ChatMessageFileItem::saveExtra(const QString &key, const QVariant &value)
{
    // One key, not the whole message: the model may hold changes of its own in memory (stale
    // transfer bits shown as failed) that the store must not take.
    m_chatMessage->encodeToExtra(key, value);
    ChatEngine::instance()->saveChatMsgExtra(m_chatMessage->clusterID(), m_chatMessage->localID(), key, value);
}

// Rebuilds the list from the transfer bits and leaves at most one button in it. The rectangles are
// not set here: calcButtonsRect has to fill them before a button is drawn or hit.
void ChatMessageFileItem::calcButtons()
{
    m_buttons.clear();
    // Buttons belong to the failure line: while any transfer runs neither shows, and a hidden
    // button must not take the clicks meant for the menu.
    if (isBusy())
        return;
    // The failed bit counts only while the running bit of the same kind is clear, so a retry under
    // way takes the button away even if the old failure is still recorded.
    switch (fileTransferType()) {
    case FileTransferStatus::Upload:
        if (!hasTransferBit(FileTransferStatus::Uploading) && hasTransferBit(FileTransferStatus::UploadFailed))
            m_buttons.append(OperateButton(OperateButtonType::Upload));
        break;
    case FileTransferStatus::Share:
        // A failed share offers the same Upload button as a failed upload.
        if (!hasTransferBit(FileTransferStatus::Sharing) && hasTransferBit(FileTransferStatus::ShareFailed))
            m_buttons.append(OperateButton(OperateButtonType::Upload));
        break;
    case FileTransferStatus::Download:
    case FileTransferStatus::SaveToCloud:
        // A save to the cloud disk goes through a download first.
        if (!hasTransferBit(FileTransferStatus::Downloading) && hasTransferBit(FileTransferStatus::DownloadFailed)
            && !isKivdoc())
            m_buttons.append(OperateButton(OperateButtonType::Redownload));
        break;
    default:
        break;
    }
}

// ---- What the row is ----

ChatMessageItem::ItemType ChatMessageFileItem::type() const
{
    return ItemType::File;
}

bool ChatMessageFileItem::isKivText() const
{
    return KivChat::fileGroup(m_suffix) == KivChat::FileGroup::Text;
}

// Such a row shows its author in place of a file size, and has neither menu dots nor a Redownload
// button.
bool ChatMessageFileItem::isKivdoc() const
{
    return m_suffix == QLatin1String("kivdoc");
}

bool ChatMessageFileItem::isKivppt() const
{
    return m_suffix == QLatin1String("kivppt");
}

bool ChatMessageFileItem::isVideoFile() const
{
    return isVideo(m_suffix);
}

// A quote counts only with a valid size, because quoteBgRect and contentSize place the card by
// that size. The other geometry methods and the mouse handlers ask here before they use the quote.
bool ChatMessageFileItem::hasQuote() const
{
    return m_quoteMessage && m_quoteSize.isValid();
}

// A cover alone is not enough: analyzeMessage sets a plain size again before it searches, and an
// earlier m_cover may still be there. The height shows whether the current card size came from a
// cover. A source type above 1 gets the plain card even with a cover.
bool ChatMessageFileItem::paintsVideoCard() const
{
    const int h = m_cardSize.height();
    return isVideoFile() && !m_cover.isNull() && (h == Style::CoverShort || h == Style::CoverLong)
        && m_sourceType <= 1;
}

QList<ChatMessageFileItem::OperateButtonType> ChatMessageFileItem::buttonTypes() const
{
    QList<OperateButtonType> types;
    for (const OperateButton &button : m_buttons)
        types.append(button.type);
    return types;
}

// Returns the icon's path and, although const, also sets m_fileType, so that field is current only
// after a call. Audio is filed under Video, and groups without a case of their own, such as Text,
// become Unknown.
QString ChatMessageFileItem::suffixToImage() const
{
    using KivChat::FileGroup;
    const FileGroup group = KivChat::fileGroup(m_suffix);
    switch (group) {
    case FileGroup::Video:
    case FileGroup::Audio:
        m_fileType = Video;
        break;
    case FileGroup::Image:
        m_fileType = Image;
        break;
    case FileGroup::KivFile:
    case FileGroup::KivDb:
    case FileGroup::Go:
    case FileGroup::Chess:
    case FileGroup::Epub:
    case FileGroup::KivDoc:
    case FileGroup::KivVideo:
        m_fileType = Document;
        break;
    default:
        m_fileType = Unknown;
        break;
    }
    // The flag changes the icon of videos only; a file of another group keeps its group's icon
    // even if the message sets it.
    if (group == FileGroup::Video && m_isMicrolecture)
        return KivMp4Icon;
    return KivChat::fileGroupIcon(group);
}

QString ChatMessageFileItem::operateButtonTypeToString(OperateButtonType type)
{
    switch (type) {
    case OperateButtonType::Upload:
        return tr("ID_Upload");
    case OperateButtonType::CancelUpload:
        return tr("ID_ChatMessageExam_CancelUpload");
    case OperateButtonType::Download:
        return tr("ID_Download");
    case OperateButtonType::CancelDownload:
        return tr("ID_ChatMessageExam_CancelDownload");
    case OperateButtonType::Redownload:
        return tr("ID_ChatMessageExam_Redownload");
    case OperateButtonType::Transmit:
        return tr("ID_ChatMessageExam_Transmit");
    case OperateButtonType::Save:
        return tr("ID_ChatMessageExam_Save");
    case OperateButtonType::Open:
        return tr("ID_ChatMessageExam_Open");
    }
    // A type without a case gets an empty text, which layOutButtons measures as zero width.
    return QString();
}

// Takes seconds and leaves the hours out when they are zero: 65 gives "01:05" and 3661 gives
// "01:01:01".
QString ChatMessageFileItem::formatDuration(quint64 seconds)
{
    const quint64 hours = (seconds % 86400) / 3600;
    const quint64 minutes = (seconds % 3600) / 60;
    const quint64 rest = seconds % 60;
    QString text = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    if (hours != 0)
        text.prepend(QStringLiteral("%1:").arg(hours, 2, 10, QLatin1Char('0')));
    return text;
}

// Builds the extra for a forwarded message on a copy, so the row's own transfer state stays
// untouched. A null message gives an empty string.
QString ChatMessageFileItem::makeShareExtra(ChatMsgPtr msg)
{
    if (!msg)
        return QString();
    ChatMsg copy(*msg);
    int state = copy.decodeFromExtra(QStringLiteral("transferState"), 0).toInt();
    const FileTransferStatus kind = FileTransferStatusOp::transferKind(state);
    // The bit tested lies one place above the kind's own bit, so a kind of value 4 is tested with
    // 8. For a kind of 0 the mask is 0 as well, the test below holds, and the state turns into a
    // share.
    const int running = int(kind) << 1;
    // A finished transfer forwards as it is; a running one, or none, as a share.
    if ((state & running) == running) {
        // The old kind's bit goes before Share is set, and its remaining status bits go last, so
        // the copy does not claim a transfer that belongs to the original.
        state &= ~int(kind);
        state |= int(FileTransferStatus::Share);
        state = FileTransferStatusOp::clearTransferStatus(state, kind);
    }
    copy.encodeToExtra(QStringLiteral("transferState"), state);
    return copy.extra();
}

// Returns an object without a parent, which the caller has to own. Without a message it is empty
// rather than null, so callers need no null check.
QMimeData *ChatMessageFileItem::createMimeDataFromSelection() const
{
    if (!m_chatMessage)
        return new QMimeData;
    return fileMimeData(m_chatMessage, suffixToImage(), m_fileName, m_fileSize, QString(), m_localPath);
}

// Offers the file in two forms: rich-edit XML that carries the message's id, type, content and
// forwarding extra, and a plain file URL that other programs understand.
QMimeData *ChatMessageFileItem::fileMimeData(const ChatMsgPtr &msg, const QString &icon, const QString &name,
                                             qint64 size, const QString &text, const QString &localPath)
{
    auto *data = new QMimeData;
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QLatin1String(ChatTextEdit::RichEditRootElement));
    ChatTextEdit::writeCFile(writer, msg->msgID(), int(msg->type()), msg->content(), makeShareExtra(msg), icon, name,
                             size, text);
    writer.writeEndElement();
    writer.writeEndDocument();
    data->setData(QLatin1String(ChatTextEdit::RichEditMimeType), xml);
    // The URL is added only if the file exists at this moment; otherwise a paste elsewhere would
    // point at nothing. The XML form is there in both cases.
    if (!localPath.isEmpty() && QFileInfo(localPath).isFile())
        data->setUrls({QUrl::fromLocalFile(localPath)});
    return data;
}

// ---- Geometry ----

QRect ChatMessageFileItem::quoteBgRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect shape = shapeRect(option, index);
    const QSize size = m_quoteSize.grownBy(Style::QuoteMargins);
    // A quote on the right lines up with the right edge of the shape: left 100, width 400 and a
    // quote 250 wide give 250. The sum uses width() because QRect::right() is one less than left
    // plus width.
    const int left = isAlignLeft() ? shape.left() : shape.left() + shape.width() - size.width();
    return QRect(QPoint(left, shape.top()), size);
}

// Takes off the margins that quoteBgRect added, which leaves a rectangle of exactly m_quoteSize
// for the quote's content and for hits on it.
QRect ChatMessageFileItem::quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return quoteBgRect(option, index).marginsRemoved(Style::QuoteMargins);
}

// Without a quote the card fills the shape. With one it starts below the quote's ground and the
// gap, keeps its own width on the message's side, and takes the height that is left, so
// contentSize has to reserve room for both parts.
QRect ChatMessageFileItem::fileRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect shape = shapeRect(option, index);
    if (!hasQuote())
        return shape;
    const int top = shape.top() + quoteBgRect(option, index).height() + Style::QuoteGap;
    const int left = isAlignLeft() ? shape.left() : shape.left() + shape.width() - m_cardSize.width();
    return QRect(left, top, m_cardSize.width(), shape.top() + shape.height() - top);
}

QRect ChatMessageFileItem::innerRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return fileRect(option, index).adjusted(Style::Inset, Style::Inset, -Style::Inset, -Style::Inset);
}

QSize ChatMessageFileItem::contentSize() const
{
    return hasQuote() ? sizeBelowQuote(m_cardSize) : m_cardSize;
}

QSize ChatMessageFileItem::footSize() const
{
    return QSize();
}

// Places the icon outside the card on its left, centred in height: a card 70 high and an icon of
// 20 give 25 above and below. The side depends on whether the message is still being sent, so the
// rectangle changes with the status.
QRect ChatMessageFileItem::resendIconRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool sending = m_chatMessage && m_chatMessage->sentStatus() == ChatMsg::Sending;
    const int side = sending ? KivChat::RowStyle::SendingIconSide : KivChat::RowStyle::ResendIconSide;
    const QRect card = fileRect(option, index);
    return QRect(card.left() - (side + Style::ResendGap), card.top() + (card.height() - side) / 2, side, side);
}

// Returns the shape inside the row's rectangle, not the whole row. The option carries nothing but
// that rectangle.
QRect ChatMessageFileItem::getItemSize(const QRect &rect, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    return shapeRect(option, index);
}

// Works on the list it is given: the mouse handlers pass m_buttons to have it updated, while the
// const painting code passes a copy.
void ChatMessageFileItem::calcButtonsRect(QList<OperateButton> &buttons, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    layOutButtons(buttons, pixelFont(option.font, Style::ButtonPixelSize), innerRect(option, index));
}

// Lays the buttons out from right to left along the bottom. With an inner width of 300 and a text
// 60 wide, the first rectangle starts at 240. Each rectangle runs on to the right edge, so a later
// one also covers the earlier ones, and mouseAtButton takes the first hit in list order.
void ChatMessageFileItem::layOutButtons(QList<OperateButton> &buttons, const QFont &font, const QRect &inner)
{
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    int x = 0;
    for (OperateButton &button : buttons) {
        const int w = metrics.horizontalAdvance(operateButtonTypeToString(button.type));
        button.rect = inner.adjusted(inner.width() - (w + x), inner.height() - h, 0, 0);
        x += w + Style::ButtonGap;
    }
}

// The area that reacts to a click, measured from the bottom right corner. drawMenuDots places the
// visible dots with constants of its own, so a change to one needs the matching change in the
// other.
QRect ChatMessageFileItem::menuButtonRect(const QRect &inner)
{
    return QRect(inner.right() - Style::MenuHitLeft, inner.bottom() - Style::MenuHitUp, Style::MenuHitWidth,
                 Style::MenuHitHeight);
}

// Maps a button to the role that mouseReleaseEvent sets on the model; the role alone tells the
// model what is wanted. A type without a case asks to open the file.
int ChatMessageFileItem::operateButtonRole(OperateButtonType type)
{
    switch (type) {
    case OperateButtonType::Upload:
        return ChatItemModelRole::FileUploadRole;
    case OperateButtonType::CancelUpload:
        return ChatItemModelRole::FileCancelUploadRole;
    case OperateButtonType::Download:
        return ChatItemModelRole::FileDownloadRole;
    case OperateButtonType::CancelDownload:
        return ChatItemModelRole::FileCancelDownloadRole;
    case OperateButtonType::Redownload:
        return ChatItemModelRole::FileReDownloadRole;
    case OperateButtonType::Transmit:
        return ChatItemModelRole::TransmitRole;
    case OperateButtonType::Save:
        return ChatItemModelRole::FileSaveToCloudRole;
    case OperateButtonType::Open:
        return ChatItemModelRole::FileOpenRole;
    }
    return ChatItemModelRole::FileOpenRole;
}

// Needs rectangles laid out for the current option, so call calcButtonsRect first. The result
// points into m_buttons and is valid only until calcButtons rebuilds the list; null means no hit.
const ChatMessageFileItem::OperateButton *ChatMessageFileItem::mouseAtButton(const QPoint &point) const
{
    const auto hit = std::find_if(m_buttons.cbegin(), m_buttons.cend(),
                                  [&point](const OperateButton &button) { return button.rect.contains(point); });
    return hit == m_buttons.cend() ? nullptr : &*hit;
}

bool ChatMessageFileItem::mouseAtMenuButton(const QStyleOptionViewItem &option, const QModelIndex &index,
                                            const QPoint &point) const
{
    // drawPlainCard paints no dots on such a card, so nothing there may react as a menu.
    if (isKivdoc())
        return false;
    return menuButtonRect(innerRect(option, index)).contains(point);
}

// ---- Input ----

bool ChatMessageFileItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The cast is unchecked: callers must pass a mouse event.
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->pos();
    // Before the base asks for the menu: the page reads where the click landed.
    m_mouseAtFileRect = fileRect(option, index).contains(pos);
    m_mouseAtQuoteRect = hasQuote() && quoteRect(option, index).contains(pos);

    // The base class goes first and may consume the click. A button other than the left one ends
    // here with the base's answer.
    const bool handled = ChatMessageFileTransferItem::mouseReleaseEvent(event, model, option, index);
    if (handled || mouse->button() != Qt::LeftButton)
        return handled;

    // The model receives the request as a setData call. The result is true even without a model,
    // because the click was meant for this row either way.
    const auto ask = [&](int role, const QVariant &value = QVariant()) {
        if (model)
            model->setData(index, value, role);
        return true;
    };
    // The rectangles depend on where the row is now, and it may have scrolled or been resized
    // since they were last laid out.
    calcButtonsRect(m_buttons, option, index);
    if (const OperateButton *button = mouseAtButton(pos))
        return ask(operateButtonRole(button->type));
    // Tested before the card as a whole, so a click on the dots does not also open a preview. A
    // failure button takes the dots' place, hence the test for an empty list.
    if (m_buttons.isEmpty() && mouseAtMenuButton(option, index, pos))
        return ask(ChatItemModelRole::ShowMenuRole, pos);
    if (m_mouseAtQuoteRect)
        return ask(ChatItemModelRole::ViewQuoteMessageRole);
    // A preview is asked for only once the file carries the Shared bit; before that a click on the
    // card does nothing.
    if (m_mouseAtFileRect && hasTransferBit(FileTransferStatus::Shared))
        ask(ChatItemModelRole::FilePreviewRole);
    // A left release counts as handled even where it hit nothing.
    return true;
}

bool ChatMessageFileItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (ChatMessageFileTransferItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseMove)
        return false;
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    calcButtonsRect(m_buttons, option, index);
    // Leaves out the strip at the bottom where the button and the dots sit, so the hand appears
    // there only over one of them.
    const QRect opens = fileRect(option, index).adjusted(0, 0, 0, -Style::HoverFoot);
    // Mirrors the targets of mouseReleaseEvent; a new clickable area has to be added in both
    // places.
    const bool hand = (opens.contains(pos) && hasTransferBit(FileTransferStatus::Shared)) || mouseAtButton(pos)
        || (m_buttons.isEmpty() && mouseAtMenuButton(option, index, pos))
        || (hasQuote() && quoteRect(option, index).contains(pos));
    updateHandCursor(option.widget, hand);
    return true;
}

// ---- Painting ----

void ChatMessageFileItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    ChatMessageFileTransferItem::drawShape(painter, option, index);
}

// Paints the quote on its own bubble first, then the card below it. Which card is drawn depends on
// paintsVideoCard, tested at each paint, so the row switches as soon as a cover arrives.
void ChatMessageFileItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (hasQuote()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(quoteBgRect(option, index), Style::Radius, Style::Radius);
        const QColor fill = isAlignLeft() ? KivChat::RowStyle::OtherBubble : KivChat::RowStyle::OwnBubble;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(fill, 1));
        painter->setBrush(fill);
        painter->drawPath(path);
        painter->restore();
        MessageQuote::draw(m_quoteMessage, painter, quoteRect(option, index), isAlignLeft(),
                           KivChat::RowStyle::QuoteWidth);
    }
    // Both cards change font, pen, opacity or clip, and the view goes on to other rows with the
    // same painter.
    painter->save();
    const QRect card = fileRect(option, index);
    if (paintsVideoCard())
        drawVideoCard(painter, card);
    else
        drawPlainCard(painter, option, index, card);
    painter->restore();
}

// Paints ground, icon, transfer pie and name, then exactly one kind of bottom line: a failure with
// its button, a size with the menu dots, or, for a kivdoc, the author.
void ChatMessageFileItem::drawPlainCard(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index, const QRect &card) const
{
    // The card's rounded ground, drawn once per size and pixel ratio: its edge is the dear part.
    painter->drawPixmap(card.topLeft(),
                        KivChat::RowPictures::paintedPicture(QStringLiteral("kivchat/file-card"), card.size(),
                                                             KivChat::RowPictures::pixelRatioOf(painter),
                                                             [&card](QPainter *ground) {
                                                                 // The path starts at 0,0 because it is painted into
                                                                 // a picture of its own, which is then placed at the
                                                                 // card's corner and can serve every card of that
                                                                 // size.
                                                                 QPainterPath path;
                                                                 path.addRoundedRect(QRect(QPoint(0, 0), card.size()),
                                                                                     Style::Radius, Style::Radius);
                                                                 ground->setRenderHint(QPainter::Antialiasing);
                                                                 ground->fillPath(path, Style::Card);
                                                             }));
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect icon(card.left() + Style::IconLeft, card.top() + Style::IconTop, Style::IconSide, Style::IconSide);
    KivChat::drawCachedSvg(painter, suffixToImage(), icon);
    // Covers the icon in part while a transfer runs; otherwise it returns at once.
    drawProcess(painter, icon.adjusted(Style::PieIconInset, 0, -Style::PieIconInset, 0));

    const QRect text = card.marginsRemoved(Style::TextMargins);
    painter->save();
    QTextDocument &name = m_nameDocument.layout(text, pixelFont(painter->font(), Style::NamePixelSize), m_fileName);
    // A QTextDocument draws from its own origin, so the painter is moved to the text area and
    // restored after it.
    painter->translate(text.topLeft());
    name.drawContents(painter, QRectF(QPointF(0, 0), QSizeF(text.size())));
    painter->restore();

    const QString failure = transferStatusToString();
    if (!failure.isEmpty()) {
        // This method is const, so the rectangles go into a copy and those in m_buttons stay as
        // the mouse handlers left them.
        QList<OperateButton> buttons = m_buttons;
        calcButtonsRect(buttons, option, index);
        drawFailureLine(painter, text, failure, Style::Failure, buttons, pixelFont(option.font, Style::ButtonPixelSize));
        return;
    }

    painter->setPen(Style::SizeLine);
    painter->setFont(pixelFont(painter->font(), Style::LinePixelSize));
    const QFontMetrics metrics = painter->fontMetrics();
    QRect line = text;
    if (name.size().height() > metrics.height())
        line.adjust(0, 0, 0, Style::TwoLineExtension);
    const QString size = isKivdoc() ? QString() : ChatTextEdit::formatFileSize(m_fileSize);
    painter->drawText(line.adjusted(0, 0, 0, -Style::SizeLineRaise), Qt::AlignLeft | Qt::AlignBottom, size);
    if (!isKivdoc()) {
        drawMenuDots(painter, text);
        return;
    }
    // Only a kivdoc gets here, and its size text is empty, so the author starts at the left edge
    // of the text area.
    line.adjust(metrics.boundingRect(size).width(), 0, 0, -Style::AuthorRaise);
    // If the contact is unknown, the line stays blank.
    if (const UserInfoPtr author = ContactsEngine::instance()->userInfo(m_authorUid, 0)) {
        painter->drawText(line, Qt::AlignLeft | Qt::AlignBottom,
                          KivUtilsHelper::limitString(metrics, author->displayName, line.width(), Qt::ElideRight));
    }
}

// Layers from bottom to top: cover with shade and border, transfer pie, play mark, then the texts.
// The order keeps the mark and texts readable while the pie darkens the picture.
void ChatMessageFileItem::drawVideoCard(QPainter *painter, const QRect &frame) const
{
    // One pixel less on each side leaves room for the border, which is centred on the path.
    const QRect card = frame.adjusted(1, 1, -1, -1);
    // The cover in its rounded card, under its shade and border: drawn once per cover, size and
    // pixel ratio (a clip, two scaled pictures and a smooth border each paint were most of it).
    const QString mask = m_cover.width() > m_cover.height() ? HorizontalMask : VerticalMask;
    const QPixmap cover = m_cover;
    painter->drawPixmap(
        card.topLeft(),
        KivChat::RowPictures::paintedPicture(
            QStringLiteral("kivchat/file-cover/%1/%2").arg(cover.cacheKey()).arg(mask), card.size(),
            KivChat::RowPictures::pixelRatioOf(painter), [&card, &cover, &mask](QPainter *picture) {
                const QRect area(QPoint(0, 0), card.size());
                QPainterPath path;
                path.addRoundedRect(area, Style::Radius, Style::Radius);
                // The clip comes before both pictures to keep their square corners out. The border
                // is drawn last and smooth, over the clip's edge.
                picture->setClipPath(path);
                picture->drawPixmap(area, cover);
                picture->drawPixmap(area, resourcePixmap(mask));
                picture->setRenderHint(QPainter::Antialiasing);
                picture->setPen(QPen(Style::CoverBorder, 1));
                picture->setBrush(Qt::NoBrush);
                picture->drawPath(path);
            }));
    painter->setRenderHint(QPainter::Antialiasing);
    // The border's pen stays the texts' below.
    painter->setPen(QPen(Style::CoverBorder, 1));
    painter->setBrush(Qt::NoBrush);
    if (isBusy()) {
        // The pie stays inside the card.
        QPainterPath path;
        path.addRoundedRect(card, Style::Radius, Style::Radius);
        painter->setClipPath(path);
        drawProcess(painter, card);
    }

    // Equal insets on opposite sides centre the mark: a card size of 240 and a mark of 40 give 100
    // on either side.
    const int dx = (m_cardSize.width() - Style::PlayMarkSide) / 2;
    const int dy = (m_cardSize.height() - Style::PlayMarkSide) / 2;
    KivChat::drawCachedSvg(painter, PlayMark, card.adjusted(dx, dy, -dx, -dy));

    const int inset = Style::CoverTextInset;
    // Only this source type prints the file's name and size on the cover; the length below is
    // independent of it.
    if (m_sourceType == 1) {
        painter->setFont(pixelFont(painter->font(), Style::CoverNamePixelSize, QFont::Normal));
        const QFontMetrics metrics = painter->fontMetrics();
        const int lineHeight = metrics.height();
        const QRect name(card.left() + inset, card.top() + card.height() - (lineHeight + Style::CoverNameBottom),
                         card.width() - 2 * inset, lineHeight);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignTop,
                          metrics.elidedText(m_fileName, Qt::ElideRight, name.width()));
        painter->setFont(pixelFont(painter->font(), Style::CoverTextPixelSize));
        // Set after the name, which is painted at full opacity; only the smaller texts are faded.
        painter->setOpacity(Style::CoverTextOpacity);
        const QString size = ChatTextEdit::formatFileSize(m_fileSize);
        const QFontMetrics sizeMetrics = painter->fontMetrics();
        const int h = sizeMetrics.height();
        painter->drawText(QRect(card.left() + inset, card.top() + card.height() - h - Style::CoverTextBottom,
                                sizeMetrics.horizontalAdvance(size), h),
                          Qt::AlignLeft | Qt::AlignBottom, size);
    }
    // Zero stands for a length that is not known, and "00:00" would mislead.
    if (m_videoLength != 0) {
        const QString length = formatDuration(m_videoLength);
        painter->setFont(pixelFont(painter->font(), Style::CoverTextPixelSize, QFont::Normal));
        painter->setOpacity(Style::CoverTextOpacity);
        painter->setPen(Style::CoverBorder);
        const QFontMetrics metrics = painter->fontMetrics();
        const int w = metrics.horizontalAdvance(length);
        const int h = metrics.height();
        const int right = card.left() + card.width() - inset;
        painter->drawText(QRect(right - w, card.top() + card.height() - h - Style::CoverTextBottom, w, h),
                          Qt::AlignRight | Qt::AlignTop, length);
    }
}

// Shows the part still to come as a dark pie that shrinks as the transfer advances. It does
// nothing unless a transfer runs, so callers need no check of their own. Video covers get a pie
// over the whole picture, other cards a small one over the icon.
void ChatMessageFileItem::drawProcess(QPainter *painter, const QRect &rect) const
{
    if (!isBusy())
        return;
    const bool videoCard = isVideoFile() && !m_cover.isNull() && m_sourceType <= 1;
    if (!videoCard) {
        drawIconPie(painter, rect, progress());
        return;
    }
    // progress() is taken in degrees of a circle and drawPie counts sixteenths of a degree: 90
    // leaves 270, a span of 4320.
    int span = (360 - progress()) * 16;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // Large enough to cover the whole picture.
    const int w = rect.width();
    const int h = rect.height();
    // A circle whose diameter is the diagonal reaches all four corners: for 300x400 it is 500, so
    // the rectangle grows by 100 on the left and right and by 50 above and below.
    const int d = int(qCeil(qSqrt(qreal(w) * w + qreal(h) * h)));
    const int dx = (d - w) / 2;
    const int dy = (d - h) / 2;
    const bool failed = hasTransferBit(FileTransferStatus::UploadFailed) || hasTransferBit(FileTransferStatus::ShareFailed);
    // At full progress the span is 0; a minimum slice stays visible until the transfer is no
    // longer busy. After a failed upload or share it is left as it is.
    if (!failed && span < 1)
        span = Style::PieMinSpan;
    painter->setOpacity(m_coverMissing ? 0.0 : failed ? Style::FailedCoverPieOpacity : Style::CoverPieOpacity);
    painter->drawPie(rect.adjusted(-dx, -dy, dx, dy), Style::PieStart, span);
    painter->restore();
}

// Same arithmetic as in drawProcess: progress 0 gives 5760, a full circle. The circle is larger
// than the icon by PieGrow on each side, and the rounded clip cuts it to the icon's shape.
void ChatMessageFileItem::drawIconPie(QPainter *painter, const QRect &rect, int progress)
{
    int span = (360 - progress) * 16;
    if (span < 1)
        span = Style::PieMinSpan;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    QPainterPath clip;
    clip.addRoundedRect(rect, Style::PieClipRadius, Style::PieClipRadius);
    // Intersecting keeps a clip that the caller has already set; replacing it could let the pie
    // spill over.
    painter->setClipPath(clip, Qt::IntersectClip);
    painter->setOpacity(Style::PieOpacity);
    painter->drawPie(rect.adjusted(-Style::PieGrow, -Style::PieGrow, Style::PieGrow, Style::PieGrow), Style::PieStart,
                     span);
    painter->restore();
}

void ChatMessageFileItem::drawMenuDots(QPainter *painter, const QRect &text)
{
    const QPointF first = text.adjusted(0, 0, -Style::MenuDotsRight, -Style::MenuDotsUp).bottomRight();
    // The constant is in tenths of a pixel, so 15 would mean a radius of 1.5.
    const qreal radius = Style::MenuDotRadius / 10.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Style::MenuDots);
    // The first dot is the rightmost one; the others follow to its left, one and two steps away.
    for (int i = 0; i < 3; ++i)
        painter->drawEllipse(first - QPointF(i * Style::MenuDotStep, 0), radius, radius);
    painter->restore();
}

// Replaces the size line after a failed transfer. The button rectangles must already be laid out
// for this row, and only the first button is painted.
void ChatMessageFileItem::drawFailureLine(QPainter *painter, const QRect &text, const QString &failure,
                                          const QColor &pen, const QList<OperateButton> &buttons,
                                          const QFont &buttonFont)
{
    painter->save();
    painter->setFont(pixelFont(painter->font(), Style::FailurePixelSize));
    painter->setPen(pen);
    const int h = painter->fontMetrics().height();
    // The icon is a square as high as the text line. QRect::bottom() is the last row inside, hence
    // the 1: with bottom 59 and a height of 16 it covers rows 44 to 59.
    KivChat::drawCachedSvg(painter, ResendIcon, QRect(text.left(), text.bottom() - h + 1, h, h));
    painter->drawText(text.adjusted(h + Style::FailureIconGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom, failure);
    if (!buttons.isEmpty()) {
        painter->setFont(buttonFont);
        painter->setPen(Style::Button);
        painter->drawText(buttons.first().rect, Qt::AlignRight | Qt::AlignBottom,
                          operateButtonTypeToString(buttons.first().type));
    }
    painter->restore();
}

void ChatMessageFileItem::drawFoot(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // Either the stored flag or both transfer bits together count as saved; SavedToCloud without
    // Uploaded is not enough.
    const bool saved = m_isSavedToCloud
        || (hasTransferBit(FileTransferStatus::SavedToCloud) && hasTransferBit(FileTransferStatus::Uploaded));
    if (!saved)
        return;
    const QString text =
        isAlignLeft() ? tr("ID_ChatMessage_SavedToCloudDiskFileRecv") : tr("ID_ChatMessage_SavedToCloudDiskRoot");
    const QRect shape = shapeRect(option, index);
    // bottom() is the last row of the shape, so adding 1 starts the tag's distance just below it.
    QRect tag(shape.left(), shape.bottom() + 1 + Style::TagTop, shape.width(), footSize().height() - Style::TagTop);
    painter->save();
    painter->setFont(pixelFont(painter->font(), Style::TagPixelSize));
    painter->setPen(Qt::white);
    painter->setRenderHint(QPainter::Antialiasing);
    const int height = tag.height();
    // One tag height of padding at each end keeps the icon and the text clear of the rounded ends,
    // whose radius is half that height.
    const int width = Style::TagIconSide + Style::TagGap + painter->fontMetrics().horizontalAdvance(text) + 2 * height;
    // On the left the tag shrinks from its right side. On the right setLeft moves only the left
    // edge: left 100, width 400 and a tag of 150 give 350, with the right edge unchanged.
    if (isAlignLeft())
        tag.setWidth(width);
    else
        tag.setLeft(tag.left() + tag.width() - width);
    QPainterPath path;
    path.addRoundedRect(tag, height / 2.0, height / 2.0);
    painter->fillPath(path, Style::Tag);
    KivChat::drawCachedSvg(painter, TagMark,
                       QRect(tag.left() + height, tag.top() + (height - Style::TagIconSide) / 2, Style::TagIconSide,
                             Style::TagIconSide));
    // Starts after the same padding, icon and gap that were added up for the width, so the three
    // have to change together.
    painter->drawText(tag.adjusted(height + Style::TagIconSide + Style::TagGap, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
