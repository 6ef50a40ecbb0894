#pragma once

#include "kivchat_export.h"

#include <KivChatEngine/ExamInfo.h>
#include <KivChatEngine/HomeworkInfo.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>
#include <KivCommonEngine/Session.h>

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class ChatListModel;
class ContactsSortFilterModel;
class KivListView;
class MessageMainWidget;
class QMovie;
class QStackedWidget;
class SearchWidget;
class StartWidget;

// The left-hand column of the messages page: the contact search box, the quick-start bar, a
// loading strip while the host synchronises its data, and a stack with the conversation list
// and a blank welcome page. Clicks, the context menu and the Up and Down keys become host-bus
// requests and engine calls; the list model's requests select and scroll to the open
// conversation. GUI thread only.
class KIVCHAT_EXPORT ChatListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ChatListWidget(QWidget *parent = nullptr);
    ~ChatListWidget() override;

    // The messages page has opened the conversation.
    void chatWith(const KivEngine::ClusterID &id, bool bScroll);
    void setMainWidget(MessageMainWidget *mainWidget);
    void clearSelection();
    // Opens the row's conversation, unless its data is still being synchronised.
    void triggerChatWith(const QModelIndex &index, bool bScroll, bool bOpenHomework);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void onClickedItem(QModelIndex index);
    void onCustomContextMenu(QPoint point);
    void onDeleteChat();
    void onStickChat();
    void onMsgFreeChat();
    void onChatWith(QModelIndex index, bool bScroll);
    void onItemCountChanged();
    void onEnterClassRoom(qulonglong schoolId, qulonglong classId, qulonglong courseId);
    void onEnterHomework(HomeworkInfoPtr hwInfo);
    void onEnterExam(ExamInfoPtr examInfo);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void initUI();
    void initListView();
    void initLoadingWidget();
    QWidget *initBlankWidget();
    void onContactsInitComplete();
    void onContactsSyncComplete();
    // A click one turn later, on the row the clicked conversation holds by then.
    void onClickedConversation(const KivEngine::ClusterID &id, KivEngine::FakeSessionType fake);
    KivEngine::ClusterID menuClusterId() const;
    // The cluster information of the menu's row when it has the user's configuration, else null.
    KivEngine::ClusterInfoPtr menuClusterConfig() const;

    // Persistent: the list may change while the menu runs.
    QPersistentModelIndex m_menuIndex;
    ChatListModel *m_model = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    KivListView *m_listView = nullptr;
    SearchWidget *m_searchWidget = nullptr;
    QMovie *m_loadingMovie = nullptr;
    QWidget *m_loadingWidget = nullptr;
    ContactsSortFilterModel *m_contactsFilter = nullptr;
    StartWidget *m_startWidget = nullptr;
    QPointer<MessageMainWidget> m_mainWidget;
};
