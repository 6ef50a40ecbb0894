#pragma once

#include <QString>
#include <QTextFormat>

#include <optional>

class QTextDocument;

// What the composer's document holds, read without its editor: the quote, whether there is
// anything to send, pictures and files, and its text as it is sent.
class ChatSendDocument
{
public:
    // msgID of the quoted message, 0 without a quote.
    static quint64 quotedMsgID(const QTextDocument &document);
    // Takes every quote block out of the document, each with the line break after it; the
    // first one's object, if there was one.
    static std::optional<QTextImageFormat> takeQuote(QTextDocument &document);
    // Nothing but spaces, tabs and line breaks once emoji and mentions count as their text; a
    // picture, a file, a message or an object is never blank, the quote alone always is.
    static bool isContentBlank(const QTextDocument &document);
    static bool hasImageOrFileObject(const QTextDocument &document);
    // Text of the editor as it is sent: line separators as line breaks, no-break spaces as
    // spaces, no line breaks at the end.
    static void normaliseText(QString &text);
};
