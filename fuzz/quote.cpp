// The quoted-message block for any quoted message: its size under a message, its painting
// there for either side, and the composer's picture of it, with its preview text, thumbnail
// and file icon. Header fields besides the message's: "width" (the composer's editor, 336)
// and "scale" (the composer screen's ratio in hundredths, 100).
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/messagelist/MessageQuote.h>

#include <QImage>
#include <QPainter>

using namespace KivEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, FuzzInput::messageSections() + FuzzInput::mediaSections());
    const FuzzInput::Section &header = input.section("msg");
    const ChatMsgPtr quoted = FuzzInput::message(input);
    FuzzInput::storeMedia(input, *quoted);

    // Under a message: the width the rows give, on both sides.
    const QSize underMessage = MessageQuote::calcSize(quoted, 336);
    for (const bool alignLeft : {true, false}) {
        QImage image(QSize(qBound(1, underMessage.width(), 2000), qBound(1, underMessage.height(), 2000)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        MessageQuote::draw(quoted, &painter, QRect(QPoint(0, 0), underMessage), alignLeft, 336);
    }

    // In the composer: an editor of some width on a screen of some ratio.
    const int width = int(qBound<qint64>(1, header.number("width", 336), 1500));
    const double scale = double(qBound<qint64>(100, header.number("scale", 100), 300)) / 100.0;
    const QImage composer = MessageQuote::createImage(quoted, width, scale);
    KIV_FUZZ_CHECK(composer.width() == int(width * scale));

    const MessageQuote block(quoted, 336, 1.0);
    KIV_FUZZ_CHECK(block.fileIconPath().startsWith(QStringLiteral(":/chat/images/chat/file_")));

    FuzzHost::finishInput();
    return 0;
}
