#pragma once

#include "kivchat_export.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>
#include <KivCommonEngine/Session.h>

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <map>

class AssistantChatWidget;
class ChatListWidget;
class ClusterHomepageWidget;
class DetachWindow;
class FriendChatWidget;
class GroupChatWidget;
class HelpWidget;
class MicrolectureTabWidget;
class QSplitter;
class QStackedWidget;
class RightBlankWidget;
class SearchClassWidget;
class SearchPublicCourseWidget;

// The messages page that the host creates: the conversation list on the left and, on the
// right, a stack of pages of which one shows at a time, each made the first time it is needed.
// Every request to open a conversation (from the list, the host or another plug-in) comes over
// the host bus and lands on the page for its kind, with the draft of the conversation left
// stored in the list model and the draft of the one entered put back. Conversations can be
// taken out into windows of their own. GUI thread only.
class KIVCHAT_EXPORT MessageMainWidget : public QWidget
{
    Q_OBJECT
public:
    // The kinds of page of the right-hand stack.
    enum ActiveItem : int {
        Help = 0,
        Blank = 1,
        FriendChat = 2,
        GroupChat = 3,
        SearchPublicCourse = 4,
        SearchClass = 5,
        Microlecture = 6,
        AssistantChat = 7
    };
    Q_ENUM(ActiveItem)

    explicit MessageMainWidget(QWidget *parent = nullptr);
    // Closes the windows the page opened (detached conversations, notice windows, pop-ups).
    ~MessageMainWidget() override;

    // Makes the page of that kind on first use; shows it when show is true.
    void setActiveItem(ActiveItem item, bool show);
    // The kind of page the stack shows now; Blank before any page is shown.
    ActiveItem getCurrentActiveItem() const { return m_currentActiveItem; }
    std::map<KivEngine::ClusterID, DetachWindow *> detachWindowMap() const { return m_detachWindowMap; }

    // The page that shows conversations of that kind: assistant, one-to-one (with the
    // questionnaire and sessions with a teacher of the school) or group.
    static ActiveItem pageOf(const KivEngine::ClusterID &id);

public slots:
    void onChatWith(KivEngine::ClusterID id, bool bScroll, bool bOpenHomework, bool bCreateTempClassroom);
    void onResetRight(KivEngine::ClusterID oldId, KivEngine::ClusterID newId);
    void onDeleteSessions(KivEngine::Sessions sessions);
    void onHelpWidgetClose();
    void onHelpWidgetShow();
    void onShowMicrolecture(QString url, int tabType);
    void onShowSingleChat(KivEngine::ClusterID id);
    void onOpenNoticeSubWidget(QWidget *fromWidget, qulonglong contentId);
    void onViewClusterNoticeDetails(int fromPage, qulonglong contentId);
    void onCreateClusterNotice(bool isEdit = false, qulonglong contentId = 0,
                               KivEngine::ClusterID id = KivEngine::ClusterID(), QWidget *parent = nullptr);
    void onShowAssistantHelpWidget(HelpWidgetType widgetType, bool isByLink, QString webParam, QString title);
    void onSendAssistantText(QString text, QString id);
    void onStackWidgetCurrentChanged(int index);
    void onPopupClusterHomepage(KivEngine::ClusterID id, QString url);
    void onClusterHomepageTitleChanged(KivEngine::ClusterID id, QString title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The homepage pop-up open for the class, or null.
    ClusterHomepageWidget *homepagePopup(const KivEngine::ClusterID &id) const;
    void initLeft();
    void initRight();
    void initDetachWidget();
    // A detached window is gone: its entry leaves the map and the host is told, once.
    void onDetachWindowDestroyed(const KivEngine::ClusterID &id, const QObject *window);
    void connectBus();
    QWidget *makePage(ActiveItem item);
    // Makes the group page in advance, without showing it; on a page shown but not painted yet,
    // after its first frame.
    void prepareGroupPage();
    // The kind of the page the stack shows; false when the stack shows none of the pages made.
    bool shownPage(ActiveItem &item) const;
    // Calls f with the conversation page of that kind, when it has been made.
    template<typename F>
    void withConversationPage(ActiveItem page, F &&f);

    // Conversation switching.
    void chatWith(const KivEngine::ClusterID &id, bool bScroll, bool bOpenHomework, bool bCreateTempClassroom);
    void reChatWith(const KivEngine::ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom);
    // "EnterChatPageView" and "QuitChatPageView".
    void trackEvent(const QString &eventName, const KivEngine::ClusterID &id, int tab);

    // Search entries of the host bus.
    void onSearchClass(const QString &text);
    void onSearchOpenClass(const QString &text, bool flag);
    void onMenuSearchOpenCourseForUrlInvoke(const QString &courseId);
    void onSearchLmsCourse(const QString &url, quint64 courseId, QSharedPointer<QVariant> data);
    // The search pages' default text and focus (their search boxes come with their pages).
    void presetClassSearch(const QString &text, const QString &url, quint64 courseId, QSharedPointer<QVariant> data);
    void presetPublicCourseSearch(const QString &text, bool flag);
    // The course's cluster information when the user belongs to it, else null.
    static KivEngine::ClusterInfoPtr courseOfMine(quint64 courseId);

    // Notice windows: whether one more may open (else the user is told), and keeping one listed
    // until it is destroyed.
    bool roomForNoticeWindow(QList<QPointer<QWidget>> &windows);
    void keepNoticeWindow(QList<QPointer<QWidget>> &windows, QWidget *window);

    KivEngine::ClusterID m_currentClusterId;
    ActiveItem m_lastActiveItem = Blank;
    ActiveItem m_currentActiveItem = Blank;
    bool m_painted = false;
    bool m_groupPageAfterPaint = false;
    QStackedWidget *m_leftStack = nullptr;
    QStackedWidget *m_rightStack = nullptr;
    ChatListWidget *m_chatListWidget = nullptr;
    HelpWidget *m_helpWidget = nullptr;
    RightBlankWidget *m_blankWidget = nullptr;
    FriendChatWidget *m_friendChatWidget = nullptr;
    GroupChatWidget *m_groupChatWidget = nullptr;
    AssistantChatWidget *m_assistantChatWidget = nullptr;
    SearchClassWidget *m_searchClassWidget = nullptr;
    SearchPublicCourseWidget *m_searchPublicCourseWidget = nullptr;
    MicrolectureTabWidget *m_microlectureWidget = nullptr;
    QSplitter *m_splitter = nullptr;
    QList<QPointer<QWidget>> m_noticeEditors;
    QList<QPointer<QWidget>> m_noticeDetailsWindows;
    std::map<KivEngine::ClusterID, DetachWindow *> m_detachWindowMap;
    // The prepared pages for the next detached window, not the window's children: until a
    // window takes the stack, this page deletes it.
    QPointer<QStackedWidget> m_detachStack;
    FriendChatWidget *m_detachFriendWidget = nullptr;
    GroupChatWidget *m_detachGroupWidget = nullptr;
    AssistantChatWidget *m_detachAssistantWidget = nullptr;
    QPointer<QWidget> m_assistantHelpWidget;
    QList<QPointer<QWidget>> m_homepagePopups;
    std::map<ActiveItem, int> m_pageIndexes;
};
