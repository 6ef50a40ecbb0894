/*
 * Walks the document block by block and hands its pieces to the chat engine in their order. Text,
 * emoji codes and mentions gather in shared buffers, which flush sends as one message before
 * another kind of object is handled and once more at the end. The quote id is shared too: it falls
 * to 0 with the first message sent, so no later one refers to it.
 */
#include "ChatDocumentSender.h"

#include "common/ChatObjects.h"
#include "composer/ChatSendDocument.h"
#include "composer/MentionsModel.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWidgets/ChatObjectProperty.h>

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QtDebug>

using namespace KivEngine;

int ChatDocumentSender::send(const QTextDocument &document, const ClusterID &id)
{
    auto *chat = ChatEngine::instance();
    // A quoted message recalled or blocked since is not referred to.
    quint64 quote = ChatSendDocument::quotedMsgID(document);
    // Only a message that is found and proves undone or shielded drops the quote; one the engine
    // cannot find keeps it.
    if (quote != 0) {
        ChatMsgPtr quoted;
        if (chat->getChatMsg(id, quote, quoted) && quoted
            && (quoted->isUndone() || quoted->type() == ChatMsgType::Shielded))
            quote = 0;
    }
    // Everyone may be mentioned only by those the mention picker offers it to.
    const bool everyone = MentionsModel::canMentionEveryone(id);
    QString text;
    std::vector<quint64> mentions;
    int filesSent = 0;
    // The text so far goes as one message, with its mentions and, if first, the quote.
    const auto flush = [&]() {
        if (text.isEmpty())
            return;
        ChatSendDocument::normaliseText(text);
        static const QRegularExpression spaces(QStringLiteral("[\\t ]"));
        // Spaces and tabs alone make no message, and the quote then waits for the next one. The
        // test strips a copy, so the spaces of a real message stay. Line breaks are not in the
        // pattern: those that normaliseText leaves count as content.
        if (!QString(text).remove(spaces).isEmpty()) {
            text.remove(QLatin1Char('\t'));
            chat->sendText(id, text, mentions, quote, QString(), 0);
            quote = 0;
        }
        // Emptied even when nothing was sent, or the mentions of a blank text would go out with
        // the next message.
        mentions.clear();
        text.clear();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        KivChat::readBlock(block, [&](const KivChat::DocumentPiece &piece) {
            if (piece.what == KivChat::DocumentPiece::Text) {
                text += piece.text;
                return;
            }
            if (piece.what == KivChat::DocumentPiece::Emoji) {
                text += piece.emojiCode;
                return;
            }
            const QTextImageFormat &image = piece.image;
            if (piece.kind == ChatObjectKind::Mention) {
                const quint64 uid = image.property(ChatObjectProperty::MentionUidProperty).toULongLong();
                // The uid 0 means everyone, so it is kept only when the user may mention everyone;
                // any other uid is kept as it is.
                if (uid != 0 || everyone)
                    mentions.push_back(uid);
                else
                    qInfo() << "mention of everyone sent as text only: the user may not mention everyone in"
                            << id.toString();
                // Added whether or not the uid was kept, so the sentence reads the same to those
                // who receive it.
                text += image.stringProperty(ChatObjectProperty::MentionTextProperty);
                return;
            }
            // Text waiting goes first to keep the order: ab, a picture, cd leave as three
            // messages. This runs before the kind is looked at, so an object that is not sent also
            // splits the text around it.
            flush();
            switch (piece.kind) {
            case ChatObjectKind::Image:
                chat->sendImage(id, QUrl(image.name(), QUrl::TolerantMode), quote);
                ++filesSent;
                quote = 0;
                break;
            case ChatObjectKind::File:
                chat->sendFile(id, -1, image.stringProperty(ChatObjectProperty::FilePathProperty), quote, 0);
                ++filesSent;
                quote = 0;
                break;
            case ChatObjectKind::MsgContent:
                chat->sendMsgContent(
                    image.intProperty(ChatObjectProperty::ContentTypeProperty), id,
                    CoreEngine::instance()->serverTime(), image.stringProperty(ChatObjectProperty::ContentProperty),
                    image.stringProperty(ChatObjectProperty::ContentExtraProperty), quote, QString(), 0);
                // Content and object images use up the quote like pictures and files do, but are
                // left out of the count.
                quote = 0;
                break;
            case ChatObjectKind::ObjectImage:
                chat->sendObjectImage(id, QUrl(image.name(), QUrl::TolerantMode),
                                      image.property(ChatObjectProperty::ObjectValue1Property).toULongLong(),
                                      image.property(ChatObjectProperty::ObjectValue2Property).toULongLong(), quote);
                quote = 0;
                break;
            // The quote id is untouched here, so the quote object at the head of a document does
            // not spend it.
            default:
                break; // the quote itself, and objects that are not sent
            }
        });
        // A block's end adds a line break only to text that is waiting: an empty block at the
        // start, or one that ends in a picture, adds none. The last block gets one as well, before
        // normaliseText sees the text.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
    }
    // Text after the last object has nothing behind it to trigger the flush.
    flush();
    // Counts what was handed to the engine, not what arrived.
    return filesSent;
}
