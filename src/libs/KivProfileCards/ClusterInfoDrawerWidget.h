#pragma once

#include "kivprofilecards_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QPointer>
#include <QRect>
#include <QWidget>

// The host's cluster-information drawer, which slides out beside (or over) a chat window. The
// stand-in does not animate: a drawer request places it on the rectangle at once (beside its
// target, the target grows by the drawer's width, as it does while the real one slides), and
// it keeps what it was given for the callers and tests to read.
class KIVPROFILECARDS_EXPORT ClusterInfoDrawerWidget : public QWidget
{
    Q_OBJECT
public:
    enum DrawerDirection : int {
        // Slides in over the target from its right edge.
        Inward = 0,
        // Slides out to the right of the target.
        Outward = 1
    };

    explicit ClusterInfoDrawerWidget(QWidget *parent = nullptr);

    void chatWith(const KivEngine::ClusterID &id, bool detached);
    void setTargetWidget(QWidget *target);
    void setAutoOpenClassManagement(bool autoOpen);
    // Opens on rect (global coordinates) in that direction.
    void drawer(const QRect &rect, DrawerDirection direction);
    // Closed at once.
    void forceClose();
    // Whether it is sliding now: here only while it widens its target.
    bool isRuning() const { return m_running; }
    // 0 closes it.
    void setWidth(int width);

    KivEngine::ClusterID clusterId() const { return m_clusterId; }
    QWidget *targetWidget() const { return m_target; }
    bool autoOpenClassManagement() const { return m_autoOpen; }
    QRect lastRect() const { return m_lastRect; }
    DrawerDirection lastDirection() const { return m_lastDirection; }
    int drawerRequests() const { return m_requests; }

private:
    KivEngine::ClusterID m_clusterId;
    QPointer<QWidget> m_target;
    bool m_autoOpen = false;
    QRect m_lastRect;
    DrawerDirection m_lastDirection = Outward;
    int m_requests = 0;
    bool m_running = false;
};
