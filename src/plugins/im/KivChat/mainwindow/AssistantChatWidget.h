#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"
#include "mainwindow/ConversationPage.h"

#include <KivCommonEngine/ClusterID.h>

// The page of assistant (official-account) conversations: the account's name over the chat
// page body, which shows the account's menu bar in place of the composer. The account card on
// a title click and the updates of its name are not built yet.
class KIVCHAT_EXPORT AssistantChatWidget : public ConversationPage
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit AssistantChatWidget(QWidget *parent = nullptr);

    // Shows the conversation; an empty id leaves the one shown.
    void chatWith(const KivEngine::ClusterID &id);
};
