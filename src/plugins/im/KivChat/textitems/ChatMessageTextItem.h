#pragma once

#include "messagelist/ChatMessageItem.h"

// A text message.
class KIVCHAT_EXPORT ChatMessageTextItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageTextItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // Selection and translation state; the selection comes with the rich-text layout.
    virtual void updateTranslateStatus(KivEngine::TranslateState state);
    virtual bool clearSelection();
    virtual bool hasSelection() const;
    virtual void clearSelectingState();

private:
    KivEngine::TranslateState m_translateState = KivEngine::TranslateState::NotTranslated;

    KIV_UNFINISHED_ROW_WITH_QUOTE
};
