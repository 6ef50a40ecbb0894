#pragma once

#include "messagelist/ChatMessageItem.h"

// A message of a type this client does not show.
class KIVCHAT_EXPORT ChatMessageUnsupportedItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageUnsupportedItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // "[%1]" with the translation current when the library was loaded.
    static QString unsupportedText();

    KIV_UNFINISHED_ROW
};
