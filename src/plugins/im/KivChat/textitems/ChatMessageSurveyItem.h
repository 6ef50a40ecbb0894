#pragma once

#include "messagelist/ChatMessageItem.h"

// The questionnaire card.
class KIVCHAT_EXPORT ChatMessageSurveyItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageSurveyItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
