#include "SvgPicture.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtMath>
#include <QtDebug>

namespace KivChat {

void renderSvg(QPainter *painter, const QString &path, const QRectF &rect)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qWarning() << "cannot render the picture" << path;
        return;
    }
    renderer.render(painter, rect);
}

void drawCachedSvg(QPainter *painter, const QString &path, const QRect &rect)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QString key =
        QStringLiteral("kivchat/svg/%1/%2x%3@%4").arg(path).arg(rect.width()).arg(rect.height()).arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(QSize(qCeil(rect.width() * ratio), qCeil(rect.height() * ratio)));
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter on(&picture);
        renderSvg(&on, path, QRectF(QPointF(0, 0), QSizeF(rect.size())));
        on.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(rect.topLeft(), picture);
}

} // namespace KivChat
