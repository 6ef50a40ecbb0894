#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

#include <vector>

class ClusterInfoDrawerWidget;
class QHBoxLayout;
class QPushButton;

// A conversation taken out of the messages page into a frameless window of its own. It holds
// the page stack the messages page prepared for it, whose shown page carries the conversation,
// with its own minimise, maximise and close buttons in the top right corner. Its task-bar
// entry shows the conversation's avatar and name and flashes for messages of others while the
// window is not in front; a group conversation can open the cluster's drawer beside it (or over
// its right edge near the screen's edge). It hides from the composer's screenshots on request.
// It deletes itself when closed; the close button tells the host. GUI thread only.
class KIVCHAT_EXPORT DetachWindow : public QWidget
{
    Q_OBJECT
public:
    // Width of the cluster drawer.
    static constexpr int DrawerWidth = 308;
    // A press this high at the top of the window, outside its buttons, moves the window.
    static constexpr int MoveStripHeight = 60;

    DetachWindow(const KivEngine::ClusterID &id, QWidget *chatStack, QWidget *parent = nullptr);

    // Brought to the front, restored from minimised.
    void showWindow();
    // The conversation was asked for again: a course's page goes back to its chat first.
    void showWindow(bool bOpenHomework, bool bCreateTempClassroom);
    // The conversation took a new key; the page follows it.
    void resetChatWith(const KivEngine::ClusterID &id);
    // The composer of the page shown takes the keyboard.
    void activeDetachWindow();
    // For the host: the conversation has nothing unread.
    void clearUnreadCount();

    KivEngine::ClusterID clusterId() const { return m_clusterId; }
    ClusterInfoDrawerWidget *drawerWidget() const { return m_drawer; }

public slots:
    void onShowMaximized();
    void onShowMinimized();
    // The close button: the host hears of it, then the window closes.
    void closeWidget();
    void updatePersonInfo(std::vector<quint64> users);
    void updateClusterInfo(qulonglong schoolId, qulonglong courseId);
    void updateTaskBar();
    void chatMessageNotice(KivEngine::ChatMsgPtr msg);
    void onDrawerClusterInfoWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initToolbar();
    void updateMaxButtonStyle(bool maximized);
    void closeOpenDrawer();
    void onDrawerRequest(const KivEngine::ClusterID &id, bool autoOpen);
    void onScreenshotRequest(const KivEngine::ClusterID &id, bool hide);
    // The course's name from the course engine, for a course without cluster information.
    void requestCourseTitle();
    QWidget *shownPage() const;

    KivEngine::ClusterID m_clusterId;
    QWidget *m_toolbarWidget = nullptr;
    QPushButton *m_maxButton = nullptr;
    ClusterInfoDrawerWidget *m_drawer = nullptr;
    QHBoxLayout *m_centralLayout = nullptr;
    QWidget *m_centralWidget = nullptr;
    QWidget *m_chatStack = nullptr;
};
