/*
 * Shows a picture message: a thumbnail or a placeholder, below a quoted message when there is one,
 * with a pie for transfers and a badge underneath. analyzeMessage reads the message and the cached
 * file and sets m_picture and m_contentSize, on which geometry, painting and hit tests rest. A
 * missing or empty thumbnail may be fetched over the network, and the result goes either to the
 * engine or into a second analysis. Clicks reach the model as setData roles, and pulling the
 * picture far enough starts a drag with the same data as a copy.
 */
#include "ChatMessageImageItem.h"

#include "common/ChatPictureFolder.h"
#include "common/PeerPicture.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/MessageQuote.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivNetworkAccessManager.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/KivModal.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QColorSpace>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QtDebug>
#include <QtMath>

using namespace KivEngine;
namespace Style = KivChat::RowStyle::Image;

namespace {

const QString DefaultPicture = QStringLiteral(":/chat/images/chat/image_default.svg");
const QString ReplyPicture = QStringLiteral(":/chat/images/chat/image_reply_default.svg");
// Takes the place of the two placeholders above as soon as downloadTumbnail is called, even if it
// then has nothing to fetch.
const QString DownloadPicture = QStringLiteral(":/chat/images/chat/thumbnail_download.svg");
const QString BadgeMark = QStringLiteral(":/chat/images/chat/mark.svg");

// The border between a picture and its bubble.
constexpr QMargins Border(Style::Border, Style::Border, Style::Border, Style::Border);

// Redirections followed for one thumbnail; the next one fails the download.
constexpr int MaxRedirects = 5;

// The bits under which the pie shows: a running upload, forward or save, or a failed upload or
// forward (downloads have no pie).
constexpr int PieBits = int(FileTransferStatus::Uploading) | int(FileTransferStatus::Sharing)
    | int(FileTransferStatus::SavingToCloud) | int(FileTransferStatus::UploadFailed)
    | int(FileTransferStatus::ShareFailed);

// Peers write ids as text or as numbers; anything else is 0.
quint64 idOf(const QVariant &value)
{
    // Going through text covers both forms: "42" and 42 give 42, while "4x" or an absent value
    // gives 0.
    return value.toString().toULongLong();
}

// The size from scaling into the box, keeping the aspect ratio, as QPixmap::scaled makes it.
QSize scaledInto(const QSize &size, int width, int height)
{
    // Integer scaling can round a thin side down to 0: 1000 by 2 into 100 by 100 gives 100 by 0,
    // raised here to 100 by 1.
    return size.scaled(width, height, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The size rule of a thumbnail of that size: the picture as kept (scaled, or as it is) and the
// box it is shown in. A long strip keeps a side of MinSide and is cut to the box.
struct Fit
{
    QSize picture;
    QSize shown;
};

// The analysis uses this twice: the picture size tells the decoder how far to scale, and the shown
// size becomes the content size. The examples below assume a box of 200 by 200 and a MinSide of
// 50.
Fit fitOf(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    const int maxW = Style::MaxPicture.width();
    const int maxH = Style::MaxPicture.height();
    const int min = Style::MinSide;
    // A picture thinner than MinSide is not scaled at all; only its box is clamped. 30 by 500
    // stays as it is and is shown in a box of 50 by 200.
    if (w < min || h < min)
        return {size, QSize(qBound(min, w, maxW), qBound(min, h, maxH))};
    if (w > maxW && h > maxH) {
        const QSize picture = scaledInto(size, maxW, maxH);
        return {picture, picture};
    }
    if (w <= maxW && h <= maxH)
        return {size, size};
    // Exactly one side is over the limit here. The trial fit shows whether scaling by that side
    // would make the other one too thin.
    const QSize trial = scaledInto(size, maxW, maxH);
    // A tall strip of 100 by 1000 would shrink to 20 by 200. It is scaled to a width of 50
    // instead, giving 50 by 500, and its box of 50 by 200 cuts the height.
    if (trial.width() < min) {
        const QSize picture = scaledInto(size, min, h);
        return {picture, QSize(min, qBound(min, picture.height(), maxH))};
    }
    // The same for a wide strip: 1000 by 100 becomes 500 by 50 and is shown in a box of 200 by 50.
    if (trial.height() < min) {
        const QSize picture = scaledInto(size, w, min);
        return {picture, QSize(qBound(min, picture.width(), maxW), min)};
    }
    return {trial, trial};
}

bool isWebUrl(const QUrl &url)
{
    // QUrl gives the scheme in lower case, so plain comparisons are enough.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// A server's address as logged: no user, query or fragment, which may carry keys.
QString loggedUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace

ChatMessageImageItem::ChatMessageImageItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
    // Sizes and hit tests read m_contentSize, so the message is analysed before the item can be
    // asked for either.
    analyzeMessage();
}

// The manager is created without a parent, so the item has to dispose of it itself.
ChatMessageImageItem::~ChatMessageImageItem()
{
    // Later: the manager may be the one whose signal is being delivered.
    if (m_manager)
        m_manager->deleteLater();
}

ChatMessageItem::ItemType ChatMessageImageItem::type() const
{
    return ItemType::Image;
}

// ---- Analysis ----

void ChatMessageImageItem::analyzeMessage()
{
    readTransferState();
    invalidateSize();
    // The transfer state and the cached size are renewed even without a message; everything below
    // needs one.
    if (!m_chatMessage)
        return;
    checkJsonContent();
    const ChatMsg &msg = *m_chatMessage;
    m_isCloudImage = msg.decodeFromExtra(QStringLiteral("isCloudImage"), false).toBool();
    m_thumbnail = msg.decodeFromExtra(QStringLiteral("thumbnail"), QString()).toString();
    m_shareId = idOf(msg.decodeFromContent(QStringLiteral("shareId"), 0));
    m_shareUid = idOf(msg.decodeFromContent(QStringLiteral("shareUid"), 0));
    m_fileId = msg.decodeFromContent(QStringLiteral("fileId"), QString()).toString();
    m_isSavedToCloud = msg.decodeFromExtra(QStringLiteral("isSavedToCloud"), false).toBool();
    m_fileName = msg.decodeFromExtra(QStringLiteral("fileName"), QString()).toString();

    // Without an id the picture has no file of its own: every such message would share one.
    const QString path = m_fileId.isEmpty() ? QString() : ChatEngine::instance()->thumbnailPath(m_fileId);
    const QFileInfo info(path);
    // A file of zero bytes is told apart from a missing one. With this flag set, the end of a
    // download is handled inside the item; without it, the engine is told.
    m_isEmptyThumbnail = !path.isEmpty() && info.isFile() && info.size() == 0;
    QFile file(path);
    if (m_isEmptyThumbnail) {
        // showPlaceholder comes first because downloadTumbnail then replaces the placeholder
        // picture it has chosen; the other way round the download picture would be lost.
        showPlaceholder();
        downloadTumbnail(QUrl());
    } else if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        showPlaceholder();
        // The user's own picture whose send failed is on no server yet.
        if (m_isCloudImage && !path.isEmpty() && msg.sentStatus() != ChatMsg::SendFailed)
            downloadTumbnail(QUrl());
    } else {
        m_isPlaceholder = false;
        // The thumbnail came from the sender through the server: decoded within the limit, and
        // at the size it is kept at (a large picture is not decoded whole only to be scaled).
        QSize declared;
        // The declared size is kept because the decoded image may already be scaled, while the box
        // has to be worked out from the original measures.
        const QImage image = KivChat::decodePeerPicture(file.readAll(), [&declared](const QSize &size) {
            declared = size;
            return fitOf(size).picture;
        });
        m_picture = QPixmap::fromImage(image);
        // A file that does not decode counts as 0 by 0, which fitOf turns into a square box of
        // MinSide, so the row keeps a size that can be laid out.
        const Fit fit = fitOf(image.isNull() ? QSize(0, 0) : declared);
        m_contentSize = fit.shown.grownBy(Border);
    }
    // Measured on each analysis, since hasQuote needs both the quoted message and a valid size
    // before any geometry makes room for it.
    if (m_quoteMessage)
        m_quoteSize = MessageQuote::calcSize(m_quoteMessage, KivChat::RowStyle::QuoteWidth);
}

void ChatMessageImageItem::showPlaceholder()
{
    m_isPlaceholder = true;
    m_picture = QPixmap();
    // Only a right-aligned message that quotes another one gets the reply picture.
    const bool ownReply = m_chatMessage->quoteMsgID() != 0 && !isAlignLeft();
    m_placeholderPicture = ownReply ? ReplyPicture : DefaultPicture;
    m_contentSize = Style::Placeholder.grownBy(Border);
}

bool ChatMessageImageItem::hasQuote() const
{
    // Content size, rectangles, painting and clicks all branch on this one test, so they agree on
    // whether the picture is moved down.
    return m_quoteMessage && m_quoteSize.isValid();
}

bool ChatMessageImageItem::showsBadge() const
{
    // Either the message's own extra says so, or the transfer state has both bits; the
    // SavedToCloud bit alone is not enough.
    return m_isSavedToCloud
        || (hasTransferBit(FileTransferStatus::SavedToCloud) && hasTransferBit(FileTransferStatus::Uploaded));
}

// ---- Files ----

QString ChatMessageImageItem::filePath() const
{
    if (m_fileId.isEmpty())
        return QString();
    const QString full = ChatEngine::instance()->imagePath(m_fileId);
    // Prefers the full picture and falls back to the thumbnail's path without checking that this
    // file exists, so callers must test it before reading.
    return QFileInfo::exists(full) ? full : ChatEngine::instance()->thumbnailPath(m_fileId);
}

bool ChatMessageImageItem::isThumbnail() const
{
    // Looks for the full picture on disk at each call, so the answer can change once that file
    // arrives. Without a file id it is true.
    return m_fileId.isEmpty() || !QFileInfo::exists(ChatEngine::instance()->imagePath(m_fileId));
}

void ChatMessageImageItem::popupError(QWidget *parent, int errorNo)
{
    Q_UNUSED(parent)
    qInfo() << "picture transfer failed, local id:" << (m_chatMessage ? m_chatMessage->localID() : 0)
            << "error:" << errorNo;
}

bool ChatMessageImageItem::tellsError(int errorNo) const
{
    Q_UNUSED(errorNo)
    return false;
}

// Offers the picture in up to three forms: the URL of a renamed copy, the decoded image and the
// rich data with the share ids. The new object passes to the caller.
QMimeData *ChatMessageImageItem::createMimeDataFromSelection() const
{
    auto *mime = new QMimeData;
    const QString path = filePath();
    QFile file(path);
    // With no readable file the result is an empty object, not null, so startDrag can pass it on
    // without a test.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return mime;
    const QByteArray bytes = file.readAll();
    file.close();

    // The cache's files are named by their ids: the copy is named for the user, with the suffix
    // of what it holds, in the folder nobody else can read.
    const QString suffix = QString::fromLatin1(QImageReader(path).format()).toLower();
    const QString folder = ChatPictureFolder::path();
    const QString wanted = QStringLiteral("%1_%2.%3")
                               .arg(QStringLiteral("Nembrix"),
                                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")), suffix);
    // The format is read from the file's content and is empty when Qt does not recognise it; then
    // no copy is made, and the data goes out without a URL.
    if (!folder.isEmpty() && !suffix.isEmpty() && ChatTextEdit::filterImage(wanted)) {
        // QFile::copy does not overwrite, so it needs a name that is still free in the folder. If
        // it fails, only the URL is left out.
        const QString copy = QDir(folder).filePath(ChatTextEdit::newFileName(folder, wanted));
        if (QFile::copy(path, copy))
            mime->setUrls({QUrl::fromLocalFile(copy)});
        else
            qWarning() << "picture copy for the clipboard failed, local id" << m_chatMessage->localID();
    }
    const QImage image = KivChat::decodePeerPicture(bytes);
    if (!image.isNull())
        mime->setImageData(image);
    // The last argument tells whether the bytes came from the thumbnail because the full picture
    // is not on disk.
    KivUtils::writeRichImageToMimeData(mime, m_shareId, m_shareUid, int(ChatMsgType::Image), QString(), isThumbnail());
    return mime;
}

// ---- Thumbnail download ----

void ChatMessageImageItem::downloadTumbnail(const QUrl &url)
{
    // Set ahead of the check below, so a picture without a thumbnail address shows the download
    // picture too. An invalid url starts a new fetch from m_thumbnail; a valid one is the next
    // step of a redirection.
    m_placeholderPicture = DownloadPicture;
    if (!m_isCloudImage || m_thumbnail.isEmpty())
        return;
    if (!url.isValid())
        m_redirects = 0; // a fetch of its own, not the next step of one
    // Created on the first fetch and kept for later ones, so that finished is connected once and
    // each reply is handled once.
    if (!m_manager) {
        m_manager = new KivNetworkAccessManager;
        connect(m_manager, &QNetworkAccessManager::finished, this, &ChatMessageImageItem::onDownloadThumbnail);
    }
    // m_thumbnail is joined to the web base address; TolerantMode lets QUrl encode stray
    // characters such as spaces.
    const QUrl target = url.isValid()
        ? url
        : QUrl(KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(), m_thumbnail), QUrl::TolerantMode);
    m_manager->get(QNetworkRequest(target));
}

void ChatMessageImageItem::onDownloadThumbnail(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Deferred deletion keeps the reply usable for the rest of this method, which still reads its
    // address, error and data.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (KivUtils::isRedirecting(status)) {
        // The target may be relative, such as "/a/b.png", so it is resolved against the address
        // that answered.
        const QUrl target =
            reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        qInfo() << "Redirection:" << loggedUrl(target);
        // The web test also keeps the count honest: an invalid target passed to downloadTumbnail
        // would count as a new fetch and set m_redirects back to 0.
        if (++m_redirects > MaxRedirects)
            failDownload("too many redirections");
        else if (!isWebUrl(target))
            failDownload("redirection away from the web");
        else
            downloadTumbnail(target);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qInfo() << "thumbnail reply error" << int(reply->error()) << "status" << status;
        failDownload("network error");
        return;
    }
    // The file id gives the path to store under, so without it the data has nowhere to go.
    if (m_fileId.isEmpty()) {
        failDownload("no file id");
        return;
    }
    QImage image = KivChat::decodePeerPicture(reply->readAll());
    // setColorSpace only relabels the image as sRGB; the pixel values are not converted.
    if (!image.isNull() && image.colorSpace().primaries() == QColorSpace::Primaries::Custom)
        image.setColorSpace(QColorSpace::SRgb);
    const QString path = ChatEngine::instance()->thumbnailPath(m_fileId);
    const bool saved = ChatEngine::instance()->saveImage(path, image, -1);
    // For a missing file the engine gets the result, good or bad, and this item does not analyse
    // itself again here.
    if (!m_isEmptyThumbnail) {
        ChatEngine::instance()->finishThumbnailDownload(m_chatMessage, saved);
        return;
    }
    // An answer that did not decode or could not be stored leaves the file empty; reading it
    // again would only fetch it again, without end.
    if (QFileInfo(path).size() > 0) {
        analyzeMessage();
        update();
    } else {
        qInfo() << "downloaded thumbnail not stored, the placeholder stays; local id" << m_chatMessage->localID();
    }
}

void ChatMessageImageItem::failDownload(const char *why)
{
    qInfo() << "thumbnail download failed:" << why << "local id" << (m_chatMessage ? m_chatMessage->localID() : 0);
    // For an empty thumbnail the failure is only logged and the placeholder stays.
    if (!m_isEmptyThumbnail)
        ChatEngine::instance()->finishThumbnailDownload(m_chatMessage, false);
}

// ---- Geometry ----

QSize ChatMessageImageItem::contentSize() const
{
    // m_contentSize already includes the border around the picture; the quote only adds to it.
    return hasQuote() ? sizeBelowQuote(m_contentSize) : m_contentSize;
}

QSize ChatMessageImageItem::footSize() const
{
    // The invalid size stands for no foot. drawFoot uses the same showsBadge test, so space is
    // kept exactly when a badge is painted.
    return showsBadge() ? QSize(contentSize().width(), Style::FootHeight) : QSize();
}

QRect ChatMessageImageItem::quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = shapeRect(option, index);
    const QMargins &pad = Style::QuoteMargins;
    // Without a quote the height is 0, and such a rectangle contains no point.
    return QRect(r.left() + pad.left(), r.top() + pad.top(), r.width() - pad.left() - pad.right(),
                 hasQuote() ? m_quoteSize.height() : 0);
}

QRect ChatMessageImageItem::imageRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = shapeRect(option, index);
    if (!hasQuote())
        return r.marginsRemoved(Border);
    // This offset must match the one in drawContent, or clicks would miss the painted picture.
    // Unlike the case without a quote, the result still includes the border.
    const QMargins &pad = Style::QuoteMargins;
    const int top = pad.top() + m_quoteSize.height() + Style::QuoteGap;
    return QRect(r.left() + pad.left(), r.top() + top, m_contentSize.width(), r.height() - top - pad.bottom());
}

QRect ChatMessageImageItem::getItemSize(const QRect &rect, QModelIndex index)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    if (!hasQuote())
        return imageRect(option, index);
    // Takes the height from m_contentSize, not from the bubble, and then removes the border, so
    // both cases return the area of the picture alone.
    const QRect picture(imageRect(option, index).topLeft(), m_contentSize);
    return picture.marginsRemoved(Border);
}

// ---- Painting ----

void ChatMessageImageItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // A lone placeholder is a picture of its own, without a bubble.
    if (!hasQuote() && m_isPlaceholder)
        return;
    ChatMessageFileTransferItem::drawShape(painter, option, index);
}

void ChatMessageImageItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QRect r = shapeRect(option, index);
    // A lone placeholder fills the whole shape and returns early, so it gets neither pie nor
    // badge.
    if (!hasQuote() && m_isPlaceholder) {
        KivChat::drawCachedSvg(painter, m_placeholderPicture, r);
        return;
    }
    // Restores the clip, pen and hints at the end; otherwise the rounded clip would cut whatever
    // is painted next.
    painter->save();
    QPainterPath clip;
    if (hasQuote()) {
        r = r.marginsRemoved(Style::QuoteMargins);
        MessageQuote::draw(m_quoteMessage, painter, QRect(r.topLeft(), m_quoteSize), isAlignLeft(),
                           KivChat::RowStyle::QuoteWidth);
        const QRect picture(r.left(), r.top() + m_quoteSize.height() + Style::QuoteGap, m_contentSize.width(),
                            m_contentSize.height());
        clip.addRoundedRect(picture, Style::Radius, Style::Radius);
        painter->setClipPath(clip);
        if (m_isPlaceholder)
            KivChat::drawCachedSvg(painter, m_placeholderPicture, picture);
        else
            // Unscaled, as without a quote: a long strip is cut, not squeezed into the box.
            drawPictureIn(painter, picture.marginsRemoved(Border));
    } else {
        r = r.marginsRemoved(Border);
        clip.addRoundedRect(r, Style::Radius, Style::Radius);
        // The clip rounds the corners and also cuts the parts of a long strip, and of the pie,
        // that reach beyond the box.
        painter->setClipPath(clip);
        drawPictureIn(painter, r);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Style::Outline, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(clip);
        // Painted last and still inside the clip, because the pie's circle is larger than the
        // picture.
        drawProcess(painter, r);
    }
    // The badge lies under the bubble, outside the picture's clip.
    painter->setClipping(false);
    drawFoot(painter, option, index);
    painter->restore();
}

// Centres a picture larger than the box and leaves a smaller one at the top left. At a box width
// of 200, a width of 500 gives an offset of -150, cutting 150 on each side; a width of 100 gives
// 0.
void ChatMessageImageItem::drawPictureIn(QPainter *painter, const QRect &r) const
{
    const int x = r.left() + qMin((r.width() - m_picture.width()) / 2, 0);
    const int y = r.top() + qMin((r.height() - m_picture.height()) / 2, 0);
    painter->drawPixmap(x, y, m_picture);
}

void ChatMessageImageItem::drawProcess(QPainter *painter, const QRect &rect) const
{
    // A message already marked as sent shows no pie, even when one of the bits is still set.
    if (!(fileTransferStatus() & PieBits) || !m_chatMessage || m_chatMessage->sentStatus() == ChatMsg::Sent)
        return;
    // A circle through the picture's corners, so that the sector covers it whole.
    const int w = rect.width();
    const int h = rect.height();
    // The diagonal is the diameter: 300 by 400 gives 500, so dx is 100 and dy is 50, and the
    // rectangle grows to a square of 500 around the same centre.
    const int d = int(qCeil(qSqrt(qreal(w) * w + qreal(h) * h)));
    const int dx = (d - w) / 2;
    const int dy = (d - h) / 2;
    const bool failed =
        hasTransferBit(FileTransferStatus::UploadFailed) || hasTransferBit(FileTransferStatus::ShareFailed);
    // Sixteenths of a degree; a report beyond the total draws no more than a whole circle.
    constexpr qint64 Circle = 360 * 16;
    // Progress counts in degrees, and the sector is what remains: 90 gives 270 * 16 = 4320, three
    // quarters of the circle. The sum is done in 64 bits and bounded before it is narrowed to int.
    int span = int(qBound(-Circle, (360 - qint64(progress())) * 16, Circle));
    qreal opacity = Style::PieOpacity;
    if (failed)
        opacity = Style::FailedPieOpacity;
    else if (span < 1)
        span = KivChat::RowStyle::File::PieMinSpan;
    // Over a placeholder the sector is drawn fully transparent, whatever the state.
    if (m_isPlaceholder)
        opacity = 0;
    painter->save();
    painter->setOpacity(opacity);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPie(rect.adjusted(-dx, -dy, dx, dy), KivChat::RowStyle::File::PieStart, span);
    painter->restore();
}

void ChatMessageImageItem::drawFoot(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (!showsBadge())
        return;
    const QRect r = shapeRect(option, index);
    // QRect::bottom is the last row inside the bubble, so the foot starts on that row and not
    // below it.
    const QRect foot(r.left(), r.bottom(), r.width(), footSize().height());
    const QString text =
        isAlignLeft() ? tr("ID_ChatMessage_SavedToCloudDiskFileRecv") : tr("ID_ChatMessage_SavedToCloudDiskRoot");
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = painter->font();
    font.setPixelSize(Style::BadgePixelSize);
    painter->setFont(font);
    // Measured after the badge font is set, since the width of the pill and the place of the mark
    // depend on it.
    const int advance = painter->fontMetrics().horizontalAdvance(text);
    const int width = Style::BadgeGap + Style::BadgeMarkSide + advance + 2 * Style::BadgeSide;
    // The badge keeps to the bubble's own side. With a foot of 200 and a width of 120, a
    // left-aligned one loses 80 on the right and a right-aligned one 80 on the left; a wider text
    // reaches past the other edge.
    const QRect badge = isAlignLeft() ? foot.adjusted(0, Style::BadgeTop, width - foot.width(), 0)
                                      : foot.adjusted(foot.width() - width, Style::BadgeTop, 0, 0);
    QPainterPath pill;
    pill.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter->fillPath(pill, Style::Badge);
    // Taking both sides, the gap and the text off the badge width leaves exactly BadgeMarkSide for
    // the mark.
    KivChat::drawCachedSvg(painter, BadgeMark,
                           badge.adjusted(Style::BadgeSide, Style::BadgeMarkInset,
                                          -(Style::BadgeSide + Style::BadgeGap + advance), -Style::BadgeMarkInset));
    painter->setPen(Style::BadgeText);
    painter->drawText(badge.adjusted(Style::BadgeSide + Style::BadgeMarkSide + Style::BadgeGap, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

// ---- Input ----

bool ChatMessageImageItem::mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    if (ChatMessageFileTransferItem::mousePressEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    // Each left or other button press that gets here renews this flag, so a press outside the
    // bubble also ends the claim of an earlier one. The quote counts as inside; the move handler
    // checks for the picture itself.
    m_pressedInside = shapeRect(option, index).contains(pos);
    if (m_pressedInside)
        m_pressPos = pos;
    // False even for a press inside: the position is only remembered for a later drag.
    return false;
}

bool ChatMessageImageItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageFileTransferItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const QMouseEvent *mouse = leftRelease(event);
    if (!mouse)
        return false;
    // Requests travel as setData calls in which the role is the message and the value stays empty.
    const auto ask = [&](int role) {
        if (model)
            model->setData(index, QVariant(), role);
    };
    // Only a press on this row makes a click: a release after a press elsewhere is a drag's end.
    const QModelIndex pressed = index.data(ChatItemModelRole::PressedIndexRole).toModelIndex();
    // Without a recorded press the role yields an invalid index, which differs from this row, so
    // the release is consumed without a request.
    if (pressed != index)
        return true;
    // A placeholder has nothing to preview, so clicking it does nothing.
    if (!m_isPlaceholder && imageRect(option, index).contains(mouse->pos()))
        ask(ChatItemModelRole::PreviewImageRole);
    else if (hasQuote() && quoteRect(option, index).contains(mouse->pos()))
        ask(ChatItemModelRole::ViewQuoteMessageRole);
    return true;
}

bool ChatMessageImageItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    if (ChatMessageFileTransferItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseMove)
        return true;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->pos();
    const bool overPicture = !m_isPlaceholder && imageRect(option, index).contains(pos);
    const bool overQuote = hasQuote() && quoteRect(option, index).contains(pos);
    // Done before the button test, so the cursor follows plain hovering as well as dragging.
    updateHandCursor(option.widget, overPicture || overQuote);
    if (!(mouse->buttons() & Qt::LeftButton))
        return true;
    // Someone who has left the class drags none of its pictures out.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false);
    // When there is no cluster info the check passes and a drag may still start.
    if (info && !info->isValid(CoreEngine::instance()->myUid()))
        return false;
    const QModelIndex pressed = index.data(ChatItemModelRole::PressedIndexRole).toModelIndex();
    // The press must have been in this bubble and on this row, and the pull long enough: with a
    // drag distance of 10, a move of 6 across and 5 down counts as 11 and starts the drag.
    if (m_pressedInside && overPicture && pressed == index
        && (pos - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
        // Cleared before startDrag because the drag runs its own event loop, and a move delivered
        // meanwhile could start a second one.
        m_pressedInside = false; // one drag per press
        startDrag(const_cast<QWidget *>(option.widget));
    }
    return true;
}

void ChatMessageImageItem::startDrag(QWidget *widget)
{
    if (!widget)
        return;
    // Nothing is deleted here: QDrag owns its mime data, and Qt disposes of the drag object when
    // the drag is over.
    auto *drag = new QDrag(widget);
    drag->setMimeData(createMimeDataFromSelection());
    // Copy is the only action offered, so a drop target cannot ask for the file to be moved.
    KivModal::exec(drag, Qt::CopyAction, Qt::CopyAction);
}
