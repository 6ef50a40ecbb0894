#pragma once

#include "kivwidgets_export.h"

#include <QTextEdit>
#include <QTextFormat>

class QTextDocument;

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

    explicit ChatTextEdit(QWidget *parent = nullptr);

    // Lets the document draw emoji objects: the picture at EmojiPathProperty, at the size in
    // EmojiSizeProperty, sitting on the bottom of the line. Calling it again is harmless.
    static void setupSvgTextObject(QTextDocument *document);
};
