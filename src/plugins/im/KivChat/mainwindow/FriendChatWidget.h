#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"
#include "mainwindow/ConversationPage.h"

#include <KivCommonEngine/ClusterID.h>

// The page of one-to-one conversations, sessions with a teacher of the school and the
// questionnaire: the conversation's name over the chat page body. The header's labels, the
// person card on a title click and the updates of the peer's name are not built yet.
class KIVCHAT_EXPORT FriendChatWidget : public ConversationPage
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit FriendChatWidget(QWidget *parent = nullptr);

    // Shows the conversation; an empty id leaves the one shown.
    void chatWith(const KivEngine::ClusterID &id, bool bCreateTempClassroom);
    // The conversation shown is opened again.
    void reChatWith(const KivEngine::ClusterID &id, bool bCreateTempClassroom);
};
