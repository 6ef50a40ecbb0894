#pragma once

#include "kivwidgets_export.h"

#include <QTextEdit>
#include <QTextFormat>

class QTextDocument;
class QTextDocumentFragment;
class QXmlStreamWriter;

// The host's rich-text editor of chat messages.
class KIVWIDGETS_EXPORT ChatTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    // Character formats of this object type, on one U+FFFC, are emoji pictures.
    static constexpr int EmojiObjectType = QTextFormat::UserObject + 1;
    // Properties of an emoji object read by its handler.
    static constexpr int EmojiPathProperty = QTextFormat::UserProperty + 6;
    static constexpr int EmojiSizeProperty = QTextFormat::UserProperty + 7;
    // The kind of an object, shared with the documents of the plug-ins: the picture of a line
    // (KindLine), such as the rule above a translation, is copied as a line break.
    static constexpr int KindProperty = QTextFormat::UserProperty + 1;
    static constexpr int EmojiCodeProperty = QTextFormat::UserProperty + 2;
    static constexpr int KindLine = 4;

    explicit ChatTextEdit(QWidget *parent = nullptr);

    // Lets the document draw emoji objects: the picture at EmojiPathProperty, at the size in
    // EmojiSizeProperty, sitting on the bottom of the line. Calling it again is harmless.
    static void setupSvgTextObject(QTextDocument *document);

    // The rich-edit clipboard form: text goes as CDATA, an emoji as <emoji code="..."
    // src="..."/>, a picture as <image kind="..." src="..."/>. writeRichText writes a fragment
    // and appends its plain text (emoji as their codes, line pictures and paragraph ends as line
    // feeds) to plainText.
    static void writeCData(QXmlStreamWriter &writer, const QString &text);
    static void writeRichText(QXmlStreamWriter &writer, QString &plainText, const QTextDocumentFragment &fragment);
};
