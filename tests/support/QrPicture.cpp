/*
 * Encodes the text as UTF-8 with libqrencode, then fills a black square for each dark module on a
 * white square picture.
 */
#include "QrPicture.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace QrPicture {

QImage draw(const QString &text, int modulePx, int minSide)
{
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code)
        return QImage();
    constexpr int QuietModules = 4;
    const int codeSide = (code->width + 2 * QuietModules) * modulePx;
    const int side = std::max(codeSide, minSide);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // With 21 modules of 6 pixels the code side is (21 + 8) * 6 = 174; at minSide 200 the first
    // module starts at 13 + 24 = 37.
    const int origin = (side - codeSide) / 2 + QuietModules * modulePx;
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of a module's byte tells dark from light.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect(origin + x * modulePx, origin + y * modulePx, modulePx, modulePx, Qt::black);
        }
    }
    return image;
}

} // namespace QrPicture
