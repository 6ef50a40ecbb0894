#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QObject>

#include <vector>

class GroupChatWidget;

// Keeps a group page in step with the contacts engine while it shows a cluster: the title with
// its tooltip, the tabs and buttons only valid members see, the mute mark, the school check of
// the open web tab and the two new-feature dots. Only changes of the page's own cluster act,
// except the deletion of clusters and the school's abnormality pop-up. Lives as long as its
// page.
class KIVCHAT_EXPORT GroupClusterUpdates : public QObject
{
    Q_OBJECT
public:
    explicit GroupClusterUpdates(GroupChatWidget *page);

    void updateClusterInfo(const std::vector<KivEngine::ClusterID> &clusters);
    void changedCluster(const std::vector<KivEngine::ClusterID> &clusters);
    void updateClusterInformation(const std::vector<KivEngine::ClusterID> &clusters);
    void adjustHomepageRedDotPos();
    void updateMemberRedDot();
    // The header's mute mark: only a valid member who manages or teaches the cluster sees that
    // it is muted, and never in a one-to-one conversation.
    static bool showsMuteMark(const KivEngine::ClusterInfoPtr &info, const KivEngine::ClusterID &id);

private:
    void connectEngines();
    // Steps of the title shared by both updates; false when there was nothing to show (another
    // cluster, or no information).
    bool refreshTitle(const std::vector<KivEngine::ClusterID> &clusters, KivEngine::ClusterInfoPtr *info);
    void bufferClusterInfoChanged();
    void showAvailability(const KivEngine::ClusterInfoPtr &info);
    void placeHomepageRedDot();
    void addedMembers(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);
    void deletedClusters(const std::vector<KivEngine::ClusterID> &clusters);

    GroupChatWidget *m_page = nullptr;
};
