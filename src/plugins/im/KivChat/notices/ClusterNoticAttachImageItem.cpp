/*
 * Paints the square tile of an image or video and turns clicks on it into the base class's
 * signals. Each paint draws the picture or a plain background first, then one overlay chosen from
 * the record's flags and status, then the close icon. The status, progress and picture come from
 * the base, which moves the record along and asks for a repaint. The small drawing helpers expect
 * to run inside paintEvent, with the rounded clip set and a record present.
 */
#include "notices/ClusterNoticAttachImageItem.h"

#include "common/SvgPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

using Status = ClusterNoticAttachData::Status;

constexpr int MarkSide = 32;
constexpr int IconSide = 24;
// Counted from the top of the widget, not of the tile: the tile starts at 7, so the icon sits 25
// pixels below its edge.
constexpr int IconTop = 32;
constexpr qreal VeilOpacity = 0.9;
const QColor Veil(0x23, 0x23, 0x23);
const QColor Plain(0xEF, 0xEF, 0xEF);

} // namespace

ClusterNoticAttachImageItem::ClusterNoticAttachImageItem(QWidget *parent)
    : ClusterNoticAttachItemBase(parent)
{
    setUpView(QSize(Side, Side));
}

void ClusterNoticAttachImageItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !fileData)
        return;
    // Close is tested first because its area overlaps the tile. After a failed upload the whole
    // remaining tile is the retry button; otherwise the base decides whether the item opens or a
    // message is shown.
    if (closeRect.contains(event->pos()))
        emit clickedCloseThis();
    else if (fileData->status == Status::UploadFailed)
        emit clickedReupload();
    else
        emit clickedItem(fileData);
}

void ClusterNoticAttachImageItem::mouseMoveEvent(QMouseEvent *event)
{
    // The hand appears only where the close icon is painted, so a record with fetchMode 1 keeps
    // the arrow.
    const bool onClose = fileData && fileData->fetchMode != 1 && rect().contains(event->pos())
        && closeRect.contains(event->pos());
    setCursor(onClose ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ClusterNoticAttachImageItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!fileData)
        return;
    const ClusterNoticAttachData &data = *fileData;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect tile(0, 7, Tile, Tile);
    painter.save();
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(tile), 8, 8);
    // Rounds the corners of everything drawn until the restore, including the picture and the
    // veil.
    painter.setClipPath(rounded);

    // An alias without either preview path carries a default icon. It is kept out of the stretched
    // drawing below and centred at its own size by drawNoAliasImage.
    const bool noAlias = data.previewUrl.isEmpty() && data.previewImgUrl.isEmpty() && data.alias;
    // A moderated picture is not drawn at all, only the background and the marks. Without a
    // picture, a video gets black, while an image or an alias with its default icon gets light
    // grey.
    if (!data.icon.isNull() && !data.moderationState && !noAlias)
        painter.drawPixmap(tile, data.icon);
    else
        painter.fillRect(tile, !data.isImage && !noAlias ? QColor(Qt::black) : Plain);

    // The first match wins: moderation hides the upload and conversion states, and so does a
    // deleted image or video. The final branch is the normal picture, where the play mark appears
    // for videos only.
    if (data.moderationState) {
        drawModeration(&painter, tile);
        drawVideoPlayIcon(&painter, tile);
    } else if (data.isDel && data.isImage) {
        drawFileDelIcon(&painter, tile);
    } else if (data.isDel && data.isVideo) {
        // Covers a picture that may already have been drawn above.
        painter.fillRect(tile, Qt::black);
        drawVideoPlayIcon(&painter, tile);
    } else if (data.status == Status::Uploading) {
        drawUploading(&painter, tile);
    } else if (data.status == Status::UploadFailed) {
        drawUploadFail(&painter, tile);
    } else if (data.status == Status::Converting) {
        drawTransitioning(&painter, tile);
    } else if (data.status == Status::ConvertFailed) {
        drawTransitionFail(&painter, tile);
    } else if (noAlias) {
        drawNoAliasImage(&painter, tile);
    } else {
        drawVideoPlayIcon(&painter, tile);
    }
    // The clip must end here, since the close icon reaches past the tile's right edge and would be
    // cut off.
    painter.restore();
    if (data.fetchMode != 1)
        KivChat::renderSvg(&painter, QStringLiteral(":/chat/images/chat/cluster_notic_closeicon.svg"), closeRect);
}

void ClusterNoticAttachImageItem::drawUploading(QPainter *painter, const QRect &tile)
{
    painter->save();
    // Stays in force until the restore, so the ring and the percentage are slightly transparent
    // too.
    painter->setOpacity(VeilOpacity);
    painter->fillRect(tile, Veil);
    const QRect ring(tile.x() + (tile.width() - IconSide) / 2, IconTop, IconSide, IconSide);
    drawProgressRing(painter, ring, Qt::white, progress);
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(Qt::white);
    // The ring covers y 32 to 55, so the text box starts at 57.
    const QRect text(tile.x(), ring.bottom() + 2, tile.width(), painter->fontMetrics().height() + 2);
    painter->drawText(text, Qt::AlignCenter, QStringLiteral("%1%").arg(progress));
    painter->restore();
}

void ClusterNoticAttachImageItem::drawUploadFail(QPainter *painter, const QRect &tile)
{
    drawProcessStatusFunc(painter, tile, QStringLiteral(":/chat/images/chat/cluster_notic_reload.svg"),
                          tr("ID_UploadAgain"));
}

void ClusterNoticAttachImageItem::drawTransitioning(QPainter *painter, const QRect &tile)
{
    // The icon stands still here; the turning angle animated by the base is not used.
    drawProcessStatusFunc(painter, tile, QStringLiteral(":/chat/images/chat/cluster_notic_transitioning.svg"),
                          tr("ID_Online_Converting") + QStringLiteral("..."));
}

void ClusterNoticAttachImageItem::drawTransitionFail(QPainter *painter, const QRect &tile)
{
    drawProcessStatusFunc(painter, tile, QStringLiteral(":/chat/images/chat/cluster_notic_transition_fail.svg"),
                          tr("ID_kivconvertkivpptwidget_ConvertFail"));
}

void ClusterNoticAttachImageItem::drawProcessStatusFunc(QPainter *painter, const QRect &tile, const QString &icon,
                                                        const QString &text)
{
    painter->save();
    painter->setOpacity(VeilOpacity);
    painter->fillRect(tile, Veil);
    const QRect square(tile.x() + (tile.width() - IconSide) / 2, IconTop, IconSide, IconSide);
    KivChat::renderSvg(painter, icon, square);
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(Qt::white);
    // The text gets what is left below the icon: from y 57, 102 - 55 - 2 = 45 pixels high. Word
    // wrap lets longer translations use a second line.
    const QRect area(tile.left(), square.bottom() + 2, tile.width(), tile.bottom() - square.bottom() - 2);
    painter->drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    painter->restore();
}

void ClusterNoticAttachImageItem::drawMark(QPainter *painter, const QRect &tile, const QString &resource)
{
    painter->save();
    // Centres the mark: x is (96 - 32) / 2 = 32 and y is 7 + 32 = 39.
    const QRect mark(tile.x() + (tile.width() - MarkSide) / 2, tile.y() + (tile.height() - MarkSide) / 2, MarkSide,
                     MarkSide);
    KivChat::renderSvg(painter, resource, mark);
    painter->restore();
}

void ClusterNoticAttachImageItem::drawVideoPlayIcon(QPainter *painter, const QRect &tile)
{
    if (fileData->isVideo)
        drawMark(painter, tile, QStringLiteral(":/chat/images/chat/cluster_notic_video_successed.svg"));
}

void ClusterNoticAttachImageItem::drawModeration(QPainter *painter, const QRect &tile)
{
    drawMark(painter, tile, QStringLiteral(":/chat/images/chat/cluster_notic_attach_image_moderation.svg"));
}

void ClusterNoticAttachImageItem::drawFileDelIcon(QPainter *painter, const QRect &tile)
{
    drawMark(painter, tile, QStringLiteral(":/chat/images/chat/cluster_notic_attach_image_filenotexit.svg"));
}

void ClusterNoticAttachImageItem::drawNoAliasImage(QPainter *painter, const QRect &tile)
{
    painter->save();
    // A pixmap's size is in device pixels. Dividing by the ratio gives the size on the widget, so
    // 96 pixels at ratio 2 are drawn 48 wide.
    const QSize size = fileData->icon.size() / fileData->icon.devicePixelRatio();
    QRect target(QPoint(), size);
    target.moveCenter(tile.center());
    painter->drawPixmap(target, fileData->icon);
    painter->restore();
}
