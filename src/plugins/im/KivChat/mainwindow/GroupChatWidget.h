#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"
#include "mainwindow/ConversationPage.h"

#include <KivCommonEngine/ClusterID.h>

// The page of group and course conversations: the conversation's name over its chat. The
// head-image panel, the tab bar with its pages, the badges and the updates of the cluster are
// not built yet: a course shows its chat tab only.
class KIVCHAT_EXPORT GroupChatWidget : public ConversationPage
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    // A detached copy lives in the stack that detached windows take their pages from.
    explicit GroupChatWidget(QWidget *parent = nullptr, bool isDetachCopy = false);

    // Shows the conversation; an empty id leaves the one shown.
    void chatWith(const KivEngine::ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom);
    // The conversation shown is opened again: back to its chat.
    void reChatWith(const KivEngine::ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom);

    bool isDetachCopy() const { return m_isDetachCopy; }

private:
    bool m_isDetachCopy = false;
};
