#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

// A conversation taken out of the messages page into a window of its own. It holds the page
// stack the messages page prepared for it, whose shown page carries the conversation. Its own
// tool bar, task-bar entry, cluster drawer and screenshot hiding are not built yet. It deletes
// itself when closed.
class KIVCHAT_EXPORT DetachWindow : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    DetachWindow(const KivEngine::ClusterID &id, QWidget *chatStack, QWidget *parent = nullptr);

    // Brought to the front, restored from minimised.
    void showWindow();
    // The conversation was asked for again: a course's page goes back to its chat first.
    void showWindow(bool bOpenHomework, bool bCreateTempClassroom);
    // The conversation took a new key; the page follows it.
    void resetChatWith(const KivEngine::ClusterID &id);

    KivEngine::ClusterID clusterId() const { return m_clusterId; }

private:
    QWidget *shownPage() const;

    KivEngine::ClusterID m_clusterId;
    QWidget *m_chatStack = nullptr;
};
