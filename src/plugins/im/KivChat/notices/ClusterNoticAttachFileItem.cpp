/*
 * Paints the wide attachment card and turns mouse events on it into signals that the base class
 * acts on. The constructor lays out fixed rectangles once for hit testing, and the drawing code
 * uses the same or matching numbers, so the two must change together. Painting reads the shared
 * record plus the progress and angle kept by the base, which repaints when they change. Pointer
 * events repaint too, because the download icon and the room left for the name depend on hovering.
 */
#include "notices/ClusterNoticAttachFileItem.h"

#include "common/SvgPicture.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

using Status = ClusterNoticAttachData::Status;

constexpr int TextPixels = 14;
constexpr int RingSide = 24;
constexpr int BadgeSide = 24;
const QColor Green(0x00, 0x92, 0x65);

QFont textFont(QFont font)
{
    // A pixel size, not a point size, keeps the text in step with the pixel offsets used
    // throughout the layout.
    font.setPixelSize(TextPixels);
    return font;
}

} // namespace

ClusterNoticAttachFileItem::ClusterNoticAttachFileItem(QWidget *parent)
    : ClusterNoticAttachItemBase(parent)
{
    // Must come first: the rectangles below are computed from rect(), which has the card's size
    // only after this call.
    setUpView(QSize(Width, Height));
    // For 317 x 71 this gives left 1, top 7, right 309 and bottom 69. The strip left free above
    // and to the right lets the close icon stick out over the card's corner.
    contentRect = rect().adjusted(1, 7, -7, -1);
    closeRect = QRect(303, 0, 14, 14);
    downloadRect = QRect(contentRect.right() - 12 - 20, contentRect.bottom() - 12 - 20, 20, 20);
    const int w = retryTextWidth() + 36;
    // Covers what drawUploadFail paints: a 20 pixel icon, a 4 pixel gap and the text. For a text
    // 60 wide, w is 96, so the area starts at 309 - 96 = 213 and is 84 wide.
    reuploadRect = QRect(contentRect.right() - w, contentRect.top() + (contentRect.height() - 20) / 2, w - 12, 20);
}

ClusterNoticAttachFileItem::ClusterNoticAttachFileItem(QSharedPointer<ClusterNoticAttachData> data, QWidget *parent)
    : ClusterNoticAttachFileItem(parent)
{
    // Setting the record also starts its work, so a new local file can begin uploading before this
    // constructor returns.
    setFileData(std::move(data));
}

QString ClusterNoticAttachFileItem::sizeText(double bytes)
{
    // Units step by 1024: 1572864 bytes give 1.50MB, and 524288 bytes are half a MiB and give
    // 512.00KB.
    const double mib = bytes / 1024 / 1024;
    if (mib < 1.0)
        return QStringLiteral("%1KB").arg(bytes / 1024, 0, 'f', 2);
    return QStringLiteral("%1MB").arg(mib, 0, 'f', 2);
}

int ClusterNoticAttachFileItem::retryTextWidth() const
{
    return QFontMetrics(textFont(font())).horizontalAdvance(tr("ID_UploadAgain"));
}

bool ClusterNoticAttachFileItem::isHovered() const
{
    // underMouse() follows enter and leave events, so the real cursor position is asked as well.
    return underMouse() || rect().contains(mapFromGlobal(QCursor::pos()));
}

void ClusterNoticAttachFileItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    update();
    if (!fileData)
        return;
    const QPoint at = event->pos();
    // The order matters: the close area overlaps the card, and after a failed upload a click
    // anywhere else retries, not just one on the retry text. The download area has to be tested
    // before the general click that opens the item.
    if (closeRect.contains(at))
        emit clickedCloseThis();
    else if (fileData->status == Status::UploadFailed)
        emit clickedReupload();
    else if (downloadRect.contains(at) && isInCloud())
        emit clickedDownloadFile();
    else
        emit clickedItem(fileData);
}

void ClusterNoticAttachFileItem::mouseMoveEvent(QMouseEvent *event)
{
    // The download icon has a separate look under the pointer, so each move needs a repaint.
    update();
    const QPoint at = event->pos();
    bool hand = false;
    if (fileData && contentRect.contains(at) && downloadRect.contains(at) && isInCloud())
        hand = true;
    else if (fileData && fileData->fetchMode != 1)
        hand = (fileData->status == Status::UploadFailed && reuploadRect.contains(at)) || closeRect.contains(at);
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ClusterNoticAttachFileItem::enterEvent(QEvent *event)
{
    ClusterNoticAttachItemBase::enterEvent(event);
    // Entering shows the download icon of a file in the cloud and shortens its name.
    update();
}

void ClusterNoticAttachFileItem::leaveEvent(QEvent *event)
{
    ClusterNoticAttachItemBase::leaveEvent(event);
    update();
}

void ClusterNoticAttachFileItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!fileData)
        return;
    const ClusterNoticAttachData &data = *fileData;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect card = contentRect;
    painter.save();
    painter.setPen(QColor(0xF4, 0xF4, 0xF4));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 8, 8);
    painter.restore();

    const QRect icon(card.left() + 14, card.top() + 18, 24, 28);
    painter.drawPixmap(icon, data.icon);

    painter.save();
    painter.setFont(textFont(painter.font()));
    const bool hoverInCloud = isInCloud() && isHovered();
    // Width taken from the name and size lines for what stands at the right. With a retry text 60
    // wide, 248 - 104 leaves 144 pixels, so the name covers 50 to 193 and the retry icon starts at
    // 213.
    int reserve = 0;
    if (data.status == Status::Uploading)
        reserve = 73;
    else if (data.status == Status::UploadFailed)
        reserve = retryTextWidth() + 44;
    else if (hoverInCloud)
        reserve = downloadRect.width() / 2;
    const int limit = hoverInCloud ? 240 : 248;
    const QFontMetrics metrics = painter.fontMetrics();
    // A long translation of the retry text could push the width below zero, hence the lower bound.
    const QRect nameRect(icon.right() + 12, card.top() + 12, qMax(0, limit - reserve), 20);
    const QString name = data.isLink ? data.linkTitle : data.fileName;
    painter.setPen(QColor(0x23, 0x23, 0x23));
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(name, Qt::ElideRight, nameRect.width()));
    const QRect sizeRect(nameRect.left(), nameRect.bottom() + 1, nameRect.width(), 20);
    const QString size = data.isLink ? data.linkAddress : sizeText(data.fileSize);
    painter.setPen(QColor(0x99, 0x99, 0x99));
    painter.drawText(sizeRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(size, Qt::ElideRight, sizeRect.width()));
    painter.restore();

    if (data.status == Status::Uploading)
        drawUploading(&painter, card);
    else if (data.status == Status::UploadFailed)
        drawUploadFail(&painter, card);
    else if (data.status == Status::Converting)
        drawTransitioning(&painter, card);
    else if (data.status == Status::ConvertFailed)
        drawTransitionFail(&painter, card);
    else if (data.status == Status::Settled && !data.supportTransform)
        drawTransitionNotSupport(&painter, card);
    // Decides for itself whether to draw. The close icon comes last so that it lies on top of the
    // card's corner.
    drawDownloadIcon(&painter, card);
    if (data.fetchMode != 1)
        KivChat::renderSvg(&painter, QStringLiteral(":/chat/images/chat/cluster_notic_closeicon.svg"), closeRect);
}

void ClusterNoticAttachFileItem::drawUploading(QPainter *painter, const QRect &card)
{
    painter->save();
    const QRect ring(card.right() - 38, card.top() + (card.height() - RingSide) / 2, RingSide, RingSide);
    drawProgressRing(painter, ring, QColor(0xE6, 0xE6, 0xE6), progress);
    painter->setFont(textFont(painter->font()));
    painter->setPen(QColor(0x33, 0x33, 0x33));
    const QRect text(card.left(), card.top() + (card.height() - 20) / 2, card.width() - 48, 20);
    painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(progress));
    painter->restore();
}

void ClusterNoticAttachFileItem::drawUploadFail(QPainter *painter, const QRect &card)
{
    painter->save();
    painter->setFont(textFont(painter->font()));
    const int w = retryTextWidth();
    const QRect icon(card.right() - 16 - w - 20, card.top() + (card.height() - 20) / 2, 20, 20);
    KivChat::renderSvg(painter, QStringLiteral(":/chat/images/chat/cluster_notic_file_upload_fail.svg"), icon);
    painter->setPen(Green);
    const QRect text(icon.right() + 1 + 4, icon.top(), w + 8, icon.height());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, tr("ID_UploadAgain"));
    painter->restore();
}

QRect ClusterNoticAttachFileItem::badgeRect(const QRect &card) const
{
    // For the usual card this is 24 x 24 at (29, 38), over the lower right corner of the file
    // icon.
    return QRect(card.left() + 28, card.bottom() - 31, BadgeSide, BadgeSide);
}

void ClusterNoticAttachFileItem::drawTransitioning(QPainter *painter, const QRect &card)
{
    painter->save();
    const QRectF badge = badgeRect(card);
    // Moving the origin to the badge's centre makes it turn in place. QRectF gives the exact
    // centre (41, 50), where the integer rectangle would round to (40, 49) and shift the picture.
    painter->translate(badge.center());
    painter->rotate(transRotate);
    KivChat::renderSvg(painter, QStringLiteral(":/chat/images/chat/cluster_notic_file_transition.svg"),
              QRectF(-BadgeSide / 2.0, -BadgeSide / 2.0, BadgeSide, BadgeSide));
    painter->restore();
}

void ClusterNoticAttachFileItem::drawTransitionFail(QPainter *painter, const QRect &card)
{
    painter->save();
    KivChat::renderSvg(painter, QStringLiteral(":/chat/images/chat/cluster_notic_file_transition_fail.svg"), badgeRect(card));
    painter->restore();
}

void ClusterNoticAttachFileItem::drawTransitionNotSupport(QPainter *painter, const QRect &card)
{
    painter->save();
    KivChat::renderSvg(painter, QStringLiteral(":/chat/images/chat/cluster_notic_file_transition_notsupport.svg"),
              badgeRect(card));
    painter->restore();
}

void ClusterNoticAttachFileItem::drawDownloadIcon(QPainter *painter, const QRect &card)
{
    Q_UNUSED(card)
    if (!fileData || !isInCloud() || !isHovered())
        return;
    painter->save();
    // Painting has no mouse event to read, so the cursor is asked directly and tested against the
    // same rectangle that takes the click.
    const bool overIcon = downloadRect.contains(mapFromGlobal(QCursor::pos()));
    KivChat::renderSvg(painter,
              overIcon ? QStringLiteral(":/chat/images/chat/cluster_notic_attach_file_download_hover.svg")
                       : QStringLiteral(":/chat/images/chat/cluster_notic_attach_file_download.svg"),
              downloadRect);
    painter->restore();
}
