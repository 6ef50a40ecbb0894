/*
 * Answers questions about a composer document by walking its pieces through the shared reader, and
 * edits it in one place only, where quotes are taken out. The const functions leave the document
 * as it is, so they may be called in any order, but after takeQuote the quoted id reads as 0. Text
 * clean-up works on a separate string and also serves the blank check.
 */
#include "ChatSendDocument.h"

#include "common/ChatObjects.h"

#include <KivWidgets/ChatObjectProperty.h>

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void ChatSendDocument::normaliseText(QString &text)
{
    static const QRegularExpression trailingBreaks(QStringLiteral("[\\n]+$"));
    // Separators are converted before the trailing breaks are cut, so a line separator at the end
    // goes too. Trailing spaces stay, and a break in front of them is kept.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    text.remove(trailingBreaks);
}

quint64 ChatSendDocument::quotedMsgID(const QTextDocument &document)
{
    quint64 quoted = 0;
    // The reader goes through the whole document; the test for 0 makes the first quote with a
    // non-zero id win.
    KivChat::readDocument(document, [&quoted](const KivChat::DocumentPiece &piece) {
        if (quoted == 0 && piece.what == KivChat::DocumentPiece::Image && piece.kind == ChatObjectKind::Quote)
            quoted = piece.image.property(ChatObjectProperty::QuotedMsgIdProperty).toULongLong();
    });
    return quoted;
}

std::optional<QTextImageFormat> ChatSendDocument::takeQuote(QTextDocument &document)
{
    std::optional<QTextImageFormat> first;
    // The last position is the document's closing paragraph end: no character follows it.
    for (int position = document.characterCount() - 2; position >= 0; --position) {
        // Walking backwards means a removal never shifts a position still to be visited, and the
        // last quote stored in first is the earliest one. For a quote, a paragraph end and "hi",
        // the count is 5, so the walk starts at 3 and removes positions 0 and 1 at the end.
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        // charFormat describes the character before the cursor, so the cursor has to stand at
        // position + 1 to give the format of the one examined.
        const QTextCharFormat format = cursor.charFormat();
        if (document.characterAt(position) != QChar::ObjectReplacementCharacter || !format.isImageFormat()
            || format.intProperty(ChatObjectProperty::KindProperty) != ChatObjectKind::Quote)
            continue;
        first = format.toImageFormat();
        // The document's closing paragraph end cannot be removed, so a quote directly before it
        // loses only its object.
        if (document.characterAt(position + 1) == QChar::ParagraphSeparator
            && position + 2 < document.characterCount())
            cursor.setPosition(position + 2, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return first;
}

bool ChatSendDocument::hasImageOrFileObject(const QTextDocument &document)
{
    bool found = false;
    KivChat::readDocument(document, [&found](const KivChat::DocumentPiece &piece) {
        if (piece.what == KivChat::DocumentPiece::Image
            && (piece.kind == ChatObjectKind::Image || piece.kind == ChatObjectKind::File))
            found = true;
    });
    return found;
}

bool ChatSendDocument::isContentBlank(const QTextDocument &document)
{
    QString text;
    bool blank = true;
    for (QTextBlock block = document.begin(); block.isValid() && blank; block = block.next()) {
        // Once a piece has cleared blank, the rest of this block is still read, but the loop stops
        // before the next one.
        KivChat::readBlock(block, [&](const KivChat::DocumentPiece &piece) {
            switch (piece.what) {
            case KivChat::DocumentPiece::Text:
                text += piece.text;
                break;
            case KivChat::DocumentPiece::Emoji:
                text += piece.emojiCode;
                break;
            case KivChat::DocumentPiece::Image:
                if (piece.kind == ChatObjectKind::Mention) {
                    text += piece.image.stringProperty(ChatObjectProperty::MentionTextProperty);
                    break;
                }
                if (!text.isEmpty())
                    normaliseText(text);
                if (piece.kind == ChatObjectKind::Image || piece.kind == ChatObjectKind::File
                    || piece.kind == ChatObjectKind::MsgContent || piece.kind == ChatObjectKind::ObjectImage)
                    blank = false;
                break;
            }
        });
        if (!text.isEmpty())
            text += QLatin1Char('\n');
    }
    if (!blank)
        return false;
    // Whitespace is removed everywhere, not just at the ends: " \t\n" becomes empty and is blank,
    // "a b" becomes "ab" and is not.
    static const QRegularExpression spacing(QStringLiteral("[\\t\\n ]"));
    return text.remove(spacing).isEmpty();
}
