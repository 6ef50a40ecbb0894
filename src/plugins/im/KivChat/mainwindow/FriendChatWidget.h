#pragma once

#include "kivchat_export.h"
#include "mainwindow/ConversationPage.h"

#include <KivCommonEngine/ClusterID.h>

#include <vector>

// The page of one-to-one conversations, sessions with a teacher of the school and the
// questionnaire: the title bar (with the temporary-session label for someone who is no friend)
// over the chat page body. A click on the name opens the person's card.
class KIVCHAT_EXPORT FriendChatWidget : public ConversationPage
{
    Q_OBJECT
public:
    explicit FriendChatWidget(QWidget *parent = nullptr);

    // Shows the conversation; an empty id leaves the one shown.
    void chatWith(const KivEngine::ClusterID &id, bool bCreateTempClassroom);
    // The conversation shown is opened again.
    void reChatWith(const KivEngine::ClusterID &id, bool bCreateTempClassroom);

public slots:
    void onClickTitle();
    void onUpdateClusterInfo(std::vector<KivEngine::ClusterID> clusters);

private:
    // A valid member of a conversation that is not friendly: a temporary session.
    static bool isTemporary(const KivEngine::ClusterID &id);
};
