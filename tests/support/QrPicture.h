#pragma once

#include <QImage>
#include <QString>

// Pictures of QR codes, drawn with libqrencode, for the code reader's tests.
namespace QrPicture {

// The code of text, modulePx pixels a module, with the standard quiet zone, on a white picture
// of at least minSide pixels a side (the code centred); a null picture when text cannot be
// encoded.
QImage draw(const QString &text, int modulePx = 6, int minSide = 0);

} // namespace QrPicture
