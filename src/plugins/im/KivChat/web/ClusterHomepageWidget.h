#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

class QLabel;

// A class's homepage (the board the class writes together): embedded in the group page, or as
// a pop-up of its own. There is no embedded browser here yet: the page names what it would load.
class KIVCHAT_EXPORT ClusterHomepageWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    enum HomepageDisplayType : int {
        Popup = 0,
        Embedded = 1
    };

    explicit ClusterHomepageWidget(HomepageDisplayType type, QWidget *parent = nullptr);

    // Binds the page to the class and loads url (the class's own homepage when empty).
    void reset(const KivEngine::ClusterID &id, const QString &url);
    void setTitle(const QString &title);
    KivEngine::ClusterID getClusterId() const { return m_clusterId; }

signals:
    void clusterHomepageCreated();

private:
    HomepageDisplayType m_type;
    QLabel *m_label = nullptr;
    KivEngine::ClusterID m_clusterId;
};
