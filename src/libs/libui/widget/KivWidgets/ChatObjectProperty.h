#pragma once

#include <QTextFormat>

// Objects inside chat rich-text documents (the editor ChatTextEdit and the plug-ins' composer,
// text rows, quoted-message block, pinned-message bar, draft summaries): one U+FFFC whose
// character format carries these user properties. Each number is named here alone.

// Character formats of this object type are emoji pictures (not image formats).
constexpr int EmojiObjectType = QTextFormat::UserObject + 1;

namespace ChatObjectProperty {
enum Property : int {
    KindProperty = QTextFormat::UserProperty + 1,          // int, a ChatObjectKind
    EmojiCodeProperty = QTextFormat::UserProperty + 2,     // QString: "[smile]"
    FilePathProperty = QTextFormat::UserProperty + 3,      // QString: the attached file
    MentionUidProperty = QTextFormat::UserProperty + 4,    // qulonglong; 0 is everyone
    MentionTextProperty = QTextFormat::UserProperty + 5,   // QString: "@name  "
    EmojiPathProperty = QTextFormat::UserProperty + 6,     // QString: the emoji picture
    EmojiSizeProperty = QTextFormat::UserProperty + 7,     // QSize: its draw size
    EmojiFlagProperty = QTextFormat::UserProperty + 8,     // int, for the host's emoji handler
    ContentTypeProperty = QTextFormat::UserProperty + 10,  // int: type of a re-inserted message
    ContentProperty = QTextFormat::UserProperty + 11,      // QString: its content
    ContentExtraProperty = QTextFormat::UserProperty + 12, // QString: its extra
    ObjectValue1Property = QTextFormat::UserProperty + 13, // qulonglong, for sendObjectImage
    ObjectValue2Property = QTextFormat::UserProperty + 14, // qulonglong, for sendObjectImage
    QuotedMsgIdProperty = QTextFormat::UserProperty + 15   // qulonglong: msgID of the quote
};
} // namespace ChatObjectProperty

// The value of ChatObjectProperty::KindProperty. 5 is not used.
namespace ChatObjectKind {
enum Kind : int {
    Text = 0,          // the ordinary text of a text row
    Image = 1,         // image named by the URL of a local file
    Emoji = 2,         // emoji object
    File = 3,          // image with FilePathProperty
    TranslateLine = 4, // the rule above a translation
    Mention = 6,
    MsgContent = 7,
    ObjectImage = 8,
    Quote = 9
};
} // namespace ChatObjectKind
