#pragma once

#include "kivchat_export.h"

#include <KivWidgets/EmoteManager.h>

#include <QImage>
#include <QMap>
#include <QString>
#include <QTextCharFormat>
#include <QTextImageFormat>
#include <QVariant>

#include <functional>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace KivChat {

// One object or run of text of a document, as every reader of the plug-in's documents sees it.
struct DocumentPiece
{
    enum What {
        Text,  // text: plain characters, U+0000 removed
        Image, // one image object: kind and format
        Emoji  // one emoji object: code
    };
    What what = Text;
    QString text;
    QString emojiCode;
    int kind = 0; // ChatObjectKind of an image; 0 when it carries none
    QTextImageFormat image;
};

// Walks the fragments of a block in order: a run of n equal objects is n pieces.
KIVCHAT_EXPORT void readBlock(const QTextBlock &block, const std::function<void(const DocumentPiece &)> &visit);
// readBlock over every block in order.
KIVCHAT_EXPORT void readDocument(const QTextDocument &document,
                                 const std::function<void(const DocumentPiece &)> &visit);

// The format of an emoji object: one U+FFFC drawn at the size class, on the line's bottom.
KIVCHAT_EXPORT QTextCharFormat emojiObjectFormat(const QString &code, const QString &path,
                                                 EmoteManager::EmojiSize size);
// Inserts the emoji object of a code of the English table; false (nothing inserted) when no
// emoji has that code.
KIVCHAT_EXPORT bool insertEmojiObject(QTextCursor &cursor, const QString &code, EmoteManager::EmojiSize size);

// Inserts a picture the plug-in rendered itself (mention, quote) as an image object: saved as
// PNG under a name of its own into this run's private folder (ChatPictureFolder), registered in
// the document under its file URL and shown at its pixel size divided by ratio, centred on the
// line, with the properties. False, with a warning and nothing inserted, when the file cannot
// be written.
KIVCHAT_EXPORT bool insertRenderedObject(QTextCursor &cursor, const QImage &image, qreal ratio,
                                         const QMap<int, QVariant> &properties);
// Its two steps, for a picture drawn once and inserted again: the file URL the picture was
// saved under (empty, with a warning, when it cannot be written), and the insertion of a saved
// picture.
KIVCHAT_EXPORT QString saveRenderedPicture(const QImage &image);
KIVCHAT_EXPORT void insertPictureObject(QTextCursor &cursor, const QString &url, const QImage &image, qreal ratio,
                                        const QMap<int, QVariant> &properties);

} // namespace KivChat
