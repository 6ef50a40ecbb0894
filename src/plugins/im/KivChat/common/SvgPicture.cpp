#include "SvgPicture.h"

#include <QSvgRenderer>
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

} // namespace KivChat
