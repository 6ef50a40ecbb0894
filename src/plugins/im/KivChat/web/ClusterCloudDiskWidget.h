#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

class QLabel;

// The class-files page of a course. There is no embedded browser here yet: the page names the
// class it would show.
class KIVCHAT_EXPORT ClusterCloudDiskWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit ClusterCloudDiskWidget(QWidget *parent = nullptr);

    // Binds the page to the class; nothing for an id of 0 or a class without a conversation.
    void reset(const KivEngine::ClusterID &id);
    void reload();
    void setAbnormalWidgetVisible(bool visible) { m_abnormal = visible; }

    KivEngine::ClusterID clusterId() const { return m_clusterId; }
    bool isAbnormalWidgetVisible() const { return m_abnormal; }

private:
    QLabel *m_label = nullptr;
    KivEngine::ClusterID m_clusterId;
    bool m_abnormal = false;
};
