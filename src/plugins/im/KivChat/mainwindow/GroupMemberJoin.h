#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QObject>
#include <QString>

#include <vector>

class GroupChatWidget;

// Adding members to the cluster a group page shows, and its class management. Every request
// to open the member picker comes through the host bus, from the page's own add-member button,
// the chat's invitation links or the host; only the page showing that cluster acts, and only
// while the user is a valid member of it. The picker runs in a modal dialog; the users picked
// become course students over HTTP (a course) or group members through the contacts engine (a
// group). Lives as long as its page. GUI thread only.
class KIVCHAT_EXPORT GroupMemberJoin : public QObject
{
    Q_OBJECT
public:
    // The picker's tab used last when it opens by itself.
    static const QString LastTabKey;

    explicit GroupMemberJoin(GroupChatWidget *page);

    // The picker's role of the user: 0 the owner, 1 a teacher (lesson identity 3 or 4), 2 anyone
    // else.
    static int pickerRole(const KivEngine::ClusterInfo &info, quint64 uid);

    // The add-member button: for a member of a class with course attributes, the picker is
    // asked for on the host bus on the next turn.
    void addMemberClicked();
    // The picker for the cluster id (nothing for another cluster, an unknown one, or a user who
    // is not a member of it); with autoAction it opens on the tab used last and keeps the tab
    // shown when it closes.
    void openPicker(const KivEngine::ClusterID &id, int index, bool autoAction, bool isAccess);
    // The answer to the students' addition: a warning unless it succeeded.
    void addCourseStudentFinished(int networkError, int errorNo, const QString &errorJson);
    // The member drawer of the cluster id, when the page shows it, with class management open.
    void openClassManagement(const KivEngine::ClusterID &id);

private:
    void addPicked(const KivEngine::ClusterInfo &info, const std::vector<quint64> &uids);

    GroupChatWidget *m_page;
};
