/*
 * Walks a message text from left to right, cutting it at bracketed codes, and keeps a running
 * width that decides where the line ends. The same walk serves measuring and inserting, so a
 * measured width and the inserted line agree. Every step adds its width first and then compares it
 * with the budget.
 */
#include "EmojiText.h"

#include "common/ChatObjects.h"

#include <KivWidgets/EmoteManager.h>

#include <QLocale>
#include <QRegularExpression>
#include <QTextCursor>

namespace KivChat {

EmojiLine layEmojiLine(const QString &text, const QFontMetrics &fm, int budget, void (*singleLine)(QString &),
                       QTextCursor *cursor, const QTextCharFormat &textFormat)
{
    QString content = text;
    content.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A NUL is no text: the documents drop it, and its width depends on the fonts loaded so far.
    content.remove(QChar(0));

    // Inner brackets win: in "[[smile]" the match is "[smile]" and the first "[" stays plain text.
    static const QRegularExpression codePattern(QStringLiteral("\\[[^\\[\\]]*\\]"));
    const QLocale english(QLocale::English, QLocale::AnyCountry);
    const int emojiWidth = EmoteManager::emojiSize(EmoteManager::Small).width();
    EmojiLine line;

    // One plain piece; true when it reached the budget (it is then cut and the walk ends).
    const auto addText = [&](QString piece) {
        singleLine(piece);
        const int advance = fm.horizontalAdvance(piece);
        line.used += advance;
        // Reaching the budget exactly also ends the line. With budget 100 and 80 used, a piece 30
        // wide makes used 110 and is elided to 100 - (110 - 30) = 20.
        if (line.used >= budget) {
            if (cursor)
                cursor->insertText(fm.elidedText(piece, Qt::ElideRight, budget - (line.used - advance)), textFormat);
            line.reached = true;
            return true;
        }
        if (cursor)
            cursor->insertText(piece, textFormat);
        return false;
    };

    int end = 0;
    auto matches = codePattern.globalMatch(content);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int pos = match.capturedStart();
        if (pos > end && addText(content.mid(end, pos - end)))
            return line;
        const QString code = match.captured();
        const QString path = EmoteManager::instance()->getPathByShort(code, english);
        // Bracketed text without a picture is ordinary text and keeps its brackets.
        if (path.isEmpty()) {
            if (addText(code))
                return line;
        } else {
            if (cursor)
                cursor->insertText(QString(QChar::ObjectReplacementCharacter),
                                   emojiObjectFormat(code, path, EmoteManager::Small));
            line.used += emojiWidth;
            if (line.used >= budget) {
                if (cursor)
                    cursor->insertText(QStringLiteral("..."));
                line.reached = true;
                return line;
            }
        }
        end = match.capturedEnd();
    }
    QString tail = content.mid(end);
    singleLine(tail);
    // An empty tail is skipped, so an empty text never reports a reached budget, even with budget
    // 0.
    if (!tail.isEmpty())
        addText(tail);
    return line;
}

} // namespace KivChat
