#pragma once

#include "kivchat_export.h"
#include "mainwindow/ConversationPage.h"

#include <KivCommonEngine/ClusterID.h>

#include <vector>

// The page of assistant (official-account) conversations: the account's name and tag over the
// chat page body, which shows the account's menu bar in place of the composer. The title follows
// renames of the account; a click on it opens the account's card.
class KIVCHAT_EXPORT AssistantChatWidget : public ConversationPage
{
    Q_OBJECT
public:
    explicit AssistantChatWidget(QWidget *parent = nullptr);

    // Shows the conversation; the title is the account's name, empty when the engine holds no
    // record of it.
    void chatWith(const KivEngine::ClusterID &id);

private slots:
    void onClickTitle();
    void onUpdateContactsInfo(const std::vector<KivEngine::ClusterID> &clusters);
};
