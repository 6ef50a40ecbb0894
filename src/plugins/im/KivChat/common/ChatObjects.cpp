/*
 * Writes objects into chat documents and reads them back. An emoji is a single replacement
 * character with a custom object format; a picture is a saved PNG whose URL names both the image
 * format and a resource of the document. readDocument() walks the blocks and readBlock() their
 * fragments, handing the visitor one piece at a time and finding kinds and emoji codes under the
 * same ChatObjectProperty keys that the inserting side uses. For pictures, saveRenderedPicture()
 * has to come before insertPictureObject(), which needs its URL.
 */
#include "ChatObjects.h"

#include "common/ChatPictureFolder.h"

#include <KivWidgets/ChatObjectProperty.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QDateTime>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

namespace KivChat {

void readBlock(const QTextBlock &block, const std::function<void(const DocumentPiece &)> &visit)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        DocumentPiece piece;
        if (format.isImageFormat()) {
            piece.what = DocumentPiece::Image;
            piece.image = format.toImageFormat();
            piece.kind = piece.image.intProperty(ChatObjectProperty::KindProperty);
            // Qt joins neighbouring characters of equal format into one fragment, so the same
            // picture inserted three times in a row can arrive as one fragment of length 3 and has
            // to be visited three times.
            for (int i = 0; i < fragment.length(); ++i)
                visit(piece);
        } else if (format.objectType() == EmojiObjectType) {
            piece.what = DocumentPiece::Emoji;
            piece.emojiCode = format.stringProperty(ChatObjectProperty::EmojiCodeProperty);
            for (int i = 0; i < fragment.length(); ++i)
                visit(piece);
        } else {
            // A fragment of nothing but U+0000 still gets its visit, with an empty text.
            piece.text = fragment.text().remove(QChar(0));
            visit(piece);
        }
    }
}

void readDocument(const QTextDocument &document, const std::function<void(const DocumentPiece &)> &visit)
{
    // Nothing tells the visitor where one block ends and the next begins; a reader that needs the
    // line breaks has to walk the blocks itself and call readBlock() for each.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        readBlock(block, visit);
}

QTextCharFormat emojiObjectFormat(const QString &code, const QString &path, EmoteManager::EmojiSize size)
{
    QTextCharFormat format;
    // readBlock() knows an emoji by this type alone and takes its code from EmojiCodeProperty;
    // without the type the character would be read as plain text.
    format.setObjectType(EmojiObjectType);
    format.setProperty(ChatObjectProperty::EmojiSizeProperty, EmoteManager::emojiSize(size));
    format.setProperty(ChatObjectProperty::EmojiPathProperty, path);
    format.setProperty(ChatObjectProperty::KindProperty, ChatObjectKind::Emoji);
    format.setProperty(ChatObjectProperty::EmojiCodeProperty, code);
    format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    return format;
}

bool insertEmojiObject(QTextCursor &cursor, const QString &code, EmoteManager::EmojiSize size)
{
    const QString path = EmoteManager::instance()->getPathByShort(code, QLocale(QLocale::English, QLocale::AnyCountry));
    if (path.isEmpty())
        return false;
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), emojiObjectFormat(code, path, size));
    return true;
}

bool insertRenderedObject(QTextCursor &cursor, const QImage &image, qreal ratio, const QMap<int, QVariant> &properties)
{
    const QString url = saveRenderedPicture(image);
    if (url.isEmpty())
        return false;
    insertPictureObject(cursor, url, image, ratio, properties);
    return true;
}

QString saveRenderedPicture(const QImage &image)
{
    // A fresh name per picture: two pictures under one name would show as one in the document.
    const QString folder = ChatPictureFolder::path();
    // The seconds alone would repeat for two pictures made within one second; the UUID, 32 hex
    // digits in this form, keeps them apart.
    const QString path = QStringLiteral("%1/%2-%3.png")
                             .arg(folder)
                             .arg(QDateTime::currentSecsSinceEpoch())
                             .arg(QUuid::createUuid().toString(QUuid::Id128));
    // Without its folder the name would point at the file system's root.
    if (folder.isEmpty() || !image.save(path, "PNG", 100)) {
        qWarning() << "save mask img failed:" << path;
        return QString();
    }
    return QUrl::fromLocalFile(path).toString();
}

void insertPictureObject(QTextCursor &cursor, const QString &url, const QImage &image, qreal ratio,
                         const QMap<int, QVariant> &properties)
{
    // Gives the document the image in memory under the URL the format names, so that drawing it
    // need not load the file.
    if (QTextDocument *document = cursor.document())
        document->addResource(QTextDocument::ImageResource, QUrl(url), image);
    // A ratio of 0 or less counts as 1. At ratio 2 an image of 200 by 80 pixels takes up 100 by 40
    // in the text and keeps its full resolution.
    const qreal r = ratio > 0 ? ratio : 1.0;
    QTextImageFormat format;
    format.setName(url);
    format.setWidth(image.width() / r);
    format.setHeight(image.height() / r);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    // Applied last, so a caller's property with the key of a width, height or alignment replaces
    // the value set above.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        format.setProperty(it.key(), it.value());
    cursor.insertImage(format);
}

} // namespace KivChat
