#pragma once

#include "kivchat_export.h"

#include "chatpage/MessageMenuRules.h"

#include <KivCommonEngine/ClusterID.h>

#include <QModelIndex>
#include <QString>

class ChatMessageItem;

// Reads, for the message menu, what its rules judge: the row's item and files, the
// conversation's records and the pin. GUI thread only.
class KIVCHAT_EXPORT MessageMenuReader
{
public:
    // The row under the menu; item is the index's. fullImagePath receives the cached picture's
    // path of an image row (empty for any other row).
    static MessageMenuRules::Row readRow(const QModelIndex &index, ChatMessageItem *item, QString *fullImagePath);
    static MessageMenuRules::Context readContext(const KivEngine::ClusterID &page, const KivEngine::ChatMsg &msg);
    // Whether msg is its conversation's pinned message.
    static bool isPinned(const KivEngine::ChatMsg &msg);
    // The text of the QR code in the picture at path (empty without one). The answer is kept
    // under the picture's bytes: reading a photo's code costs several frames.
    static QString qrCodeText(const QString &path);
    // The text without the emoji codes of the host's three tables (English, Chinese, Taiwanese).
    static QString withoutEmojiCodes(QString text);
};
