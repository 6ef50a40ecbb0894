#pragma once

#include <QFontMetrics>
#include <QString>
#include <QTextCharFormat>

#include "kivchat_export.h"

class QTextCursor;

namespace KivChat {

// What a message text took of its width budget.
struct EmojiLine
{
    int used = 0;         // pixels, each emoji at its picture width
    bool reached = false; // the budget was reached: the last piece was cut and the walk stopped
};

// Lays a message text with emoji codes ("[smile]", looked up in English whatever the user's
// language) into one line of budget pixels: line feeds become blanks, U+0000 goes, every plain
// run goes through singleLine and is measured with fm, a known code becomes one emoji object. The
// piece that reaches the budget ends the walk: a text piece is elided to the room that was
// left before it, an emoji is kept and followed by "...". With a cursor the pieces are
// inserted (plain runs in textFormat, "..." in the cursor's own format); without one the text
// is only measured.
KIVCHAT_EXPORT EmojiLine layEmojiLine(const QString &text, const QFontMetrics &fm, int budget, void (*singleLine)(QString &),
                       QTextCursor *cursor = nullptr, const QTextCharFormat &textFormat = QTextCharFormat());

} // namespace KivChat
