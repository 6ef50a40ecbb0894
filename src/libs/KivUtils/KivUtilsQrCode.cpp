// QR codes drawn with libqrencode.
#include "KivUtils.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtDebug>

#include <qrencode.h>

#include <memory>

namespace KivUtils {

namespace {

constexpr int QuietModules = 4; // the standard margin around a code
constexpr int PngModulePx = 8;  // sharp after the halving or doubling a poster may apply

using Code = std::unique_ptr<QRcode, void (*)(QRcode *)>;

bool dark(const QRcode &code, int x, int y)
{
    return code.data[y * code.width + x] & 1;
}

QByteArray png(const QRcode &code, const QColor &foreground, const QColor &background)
{
    const int side = (code.width + 2 * QuietModules) * PngModulePx;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    for (int y = 0; y < code.width; ++y) {
        for (int x = 0; x < code.width; ++x) {
            if (dark(code, x, y))
                painter.fillRect((QuietModules + x) * PngModulePx, (QuietModules + y) * PngModulePx, PngModulePx,
                                 PngModulePx, foreground);
        }
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray svg(const QRcode &code, const QColor &foreground, const QColor &background)
{
    const int side = code.width + 2 * QuietModules;
    QByteArray path;
    for (int y = 0; y < code.width; ++y) {
        for (int x = 0; x < code.width; ++x) {
            if (dark(code, x, y))
                path += "M" + QByteArray::number(QuietModules + x) + " " + QByteArray::number(QuietModules + y)
                    + "h1v1h-1z";
        }
    }
    const QByteArray sideText = QByteArray::number(side);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + sideText + " " + sideText
        + "\" shape-rendering=\"crispEdges\"><rect width=\"" + sideText + "\" height=\"" + sideText + "\" fill=\""
        + background.name().toLatin1() + "\"/><path fill=\"" + foreground.name().toLatin1() + "\" d=\"" + path
        + "\"/></svg>";
}

} // namespace

QByteArray genQrCode(const QString &text, int kind, const QColor &foreground, const QString &background)
{
    if (kind != 0 && kind != 1) {
        qWarning() << "QR code of an unknown kind" << kind;
        return QByteArray();
    }
    const QByteArray utf8 = text.toUtf8();
    Code code(QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code) {
        qWarning() << "no QR code for a text of length" << utf8.size();
        return QByteArray();
    }
    QColor paper(background);
    if (!paper.isValid())
        paper = Qt::white;
    return kind == 1 ? png(*code, foreground, paper) : svg(*code, foreground, paper);
}

} // namespace KivUtils
