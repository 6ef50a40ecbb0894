#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>

class ChatMessageItem;
class QAbstractListModel;
class QWidget;

// The one place that knows every kind of row: a new row item for a message or for the list's
// own rows, owned by the caller, asking model for repaints and actions.
class KIVCHAT_EXPORT ChatMessageItemFactory
{
public:
    // The row of a message's kind (recalled, unknown and missing messages have rows of their
    // own). dialogParent: the page that notices open their dialogs over, or null.
    static ChatMessageItem *messageRow(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model,
                                       QWidget *dialogParent);
    static ChatMessageItem *timeRow(uint time, QAbstractListModel *model);
    static ChatMessageItem *moreRow(QAbstractListModel *model);
    static ChatMessageItem *separatorRow(QAbstractListModel *model);
    static ChatMessageItem *blockRow(uint errorCode, QAbstractListModel *model);
};
