// The emoji text walk with its width budget, as the quoted-message preview lays a text: every
// text and budget, measured only and laid into a document, which must agree. The unnamed body
// is the text; "@text budget=<pixels> size=<font pixel size>" sets the walk.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/common/EmojiText.h>
#include <KivChat/messagelist/MessageQuote.h>

#include <QFont>
#include <QFontMetrics>
#include <QTextCursor>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"text"});
    const FuzzInput::Section &section = input.section("text");
    const QString text = section.present ? section.text() : input.unnamed().text();
    const int budget = int(qBound<qint64>(-10, section.number("budget", 319), 100000));

    QFont font;
    font.setPixelSize(int(qBound<qint64>(1, section.number("size", 12), 200)));
    const QFontMetrics fm(font);

    const KivChat::EmojiLine measured = KivChat::layEmojiLine(text, fm, budget, &MessageQuote::normalizeText);
    QTextDocument document;
    QTextCursor cursor(&document);
    const KivChat::EmojiLine laid =
        KivChat::layEmojiLine(text, fm, budget, &MessageQuote::normalizeText, &cursor, QTextCharFormat());

    KIV_FUZZ_CHECK(measured.used == laid.used && measured.reached == laid.reached);
    // A walk that never reached the budget stayed below it.
    KIV_FUZZ_CHECK(measured.reached || measured.used < budget || budget <= 0);
    return 0;
}
