#pragma once

#include "kivchat_export.h"
#include "mainwindow/ConversationPage.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>
#include <KivCommonEngine/Session.h>

#include <QList>
#include <QPointer>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class BallonTipWidget;
class ChatUnreadNumberLabel;
class ClusterCloudDiskWidget;
class ClusterGroupImageViewer;
class ClusterHomepageWidget;
class CourseDetailWidget;
class GroupClusterUpdates;
class GroupMemberJoin;
class GroupHomepage;
class GroupTeachPlan;
class GroupWebTabs;
class KivHoverButton;
class KivTabButton;
class LMSCourseWidget;
class LMSWebWidget;
class NewFeatureRedDotLabel;
class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// The page of courses and groups. A course shows the class head-image panel and a tab bar
// (chat, teaching plan, LMS course, course detail, score, homepage, class files) over a stack
// of pages made on first use; each conversation opens on the tab it was left on. A group shows
// its chat only, and a course without a conversation its course detail. The pages behind the
// LMS, score and teaching-plan tabs are the host's.
class KIVCHAT_EXPORT GroupChatWidget : public ConversationPage
{
    Q_OBJECT
public:
    // The new-feature guidances of the page: the homepage tab, its rights guidance, the member
    // entry.
    enum Guidance : int {
        HomepageGuidance = 0,
        HomepageRightsGuidance = 1,
        MemberGuidance = 3
    };

    // A detached copy lives in the stack that detached windows take their pages from.
    explicit GroupChatWidget(QWidget *parent = nullptr, bool isDetachCopy = false);
    ~GroupChatWidget() override;

    // Shows the conversation on its stored tab; an empty id clears the page.
    void chatWith(const KivEngine::ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom);
    // The conversation shown is opened again: back to its chat.
    void reChatWith(const KivEngine::ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom);
    void setDetached(bool detached) override;
    bool isDetachCopy() const { return m_isDetachCopy; }
    bool isDetached() const { return m_isDetached; }

    // Makes the page (GroupChatPageIndex) on first use, shows it when show is true, remembers it
    // as the conversation's tab when store is true.
    void setActiveItem(int page, bool show, bool store);
    // The stack index of a page made, -1 otherwise.
    int stackIndexOf(int page) const;

    // The window dialogs of a group page go over: the first detached window when detached,
    // else the first main window; null when there is none.
    static QWidget *dialogParent(bool detached);
    // The tip on the class-files tab belongs to versions 4.2.6 and 4.2.7.
    static bool isClassFileTipVersion();

    // The usage events of the page.
    void trackClickInChatTab(int tab);
    void trackCourseImportExport(int kind);
    void trackClassManagement(const QString &operation, const QString &imageType, const QString &imageDetails);

public slots:
    void onClickTitle();
    void onUpdateSessions(KivEngine::Sessions sessions);
    void onDeleteSessions(KivEngine::Sessions sessions);
    void onAddSessions(KivEngine::Sessions sessions);

    void onClickBtnChat(bool bChecked);
    void onClickBtnTeachPlan(bool bChecked);
    void onClickBtnHomework(bool bChecked);
    void onClickExam(bool bChecked);
    void onClickBtnCourse(bool bChecked);
    void onClickBtnHomepage(bool bChecked);
    void onClickBtnFile(bool bChecked);
    void onClickBtnLMS(bool bChecked, bool forceReload);
    void onClickBtnLMS(bool bChecked);
    void onClickBtnScore(bool bChecked);
    void onClickBtnMember();
    void adjustBtnsPos();
    void onCurrentIndexChanged(int index);

    // ---- The web tabs (GroupWebTabs) ----
    // "manager", "teacher", "student" or "unknown", as the web pages take it.
    QString getCourseRole();
    // Shows the class-files page and reloads it.
    void loadFile();
    // Shows the LMS (score) page (on the tab bar with changeTab) and loads it when something
    // changed or forceLoad says so.
    void loadLMS(bool forceLoad, bool changeTab, QString extraQuery);
    void loadLMS(bool forceLoad, bool changeTab);
    void loadLMS(bool forceLoad);
    void loadLMS();
    void loadScore(bool forceLoad, bool changeTab, QString extraQuery);
    void loadScore(bool forceLoad, bool changeTab);
    void loadScore(bool forceLoad);
    void loadScore();
    void loadUrlForLms(bool forceLoad, QString extraQuery);
    void loadUrlForLms(bool forceLoad);
    void loadUrlForLms();
    void loadUrlForScore(bool forceLoad, QString extraQuery);
    void loadUrlForScore(bool forceLoad);
    void loadUrlForScore();
    void onReloadBtnClick();

    // ---- Following the contacts engine (GroupClusterUpdates) ----
    void onUpdateClusterInfo(std::vector<KivEngine::ClusterID> clusters);
    void onChangedCluster(std::vector<KivEngine::ClusterID> clusters);
    void onUpdateClusterInformation(std::vector<KivEngine::ClusterID> clusters);
    void onClusterMemberChanged(KivEngine::ClusterID id, std::vector<quint64> members);

    // ---- Adding members and class management (GroupMemberJoin) ----
    void onAddCluterMemberClick();
    void onOpenClusterJoinWidget(KivEngine::ClusterID id, int index, bool autoAction, bool isAccess);
    void onAddCourseStudentFinished(int networkError, int errorNo, QString errorJsonString);
    void onOpenClassManagement(KivEngine::ClusterID id);
    // ---- The head image and the homepage tab (GroupHomepage) ----
    void onClickedChangedImageButton();
    void onEditCourseFinished(int networkError, int errorNo, QString errorString);
    void onClusterHomepageCreated();
    void onClusterAvatarHeadChanged(std::vector<KivEngine::ClusterID> clusters);

    // ---- The teaching plan (GroupTeachPlan) ----
    void onSetTeachPlanVisible(KivEngine::ClusterID id, int permision);
    void onTeachPlanOpBtnClick();
    void onTeachPlanOpBtnHover(bool isHover);
    void onImportFromQuorvelinActionTriggered();
    void onExportToQuorvelinActionTriggered();

public:
    void updateClusterHeadImage(const KivEngine::ClusterID &id);
    // Whether the class has the homepage tab.
    void processClusterHomepageGrayUpgrade();
    void updateHomepageRedDot();
    // Asks the service for the course's collection; the rights guidance shows once given.
    void requestCollectionId();
    // Shows the homepage rights guidance, or with onlyIfShown only moves it when it shows.
    void showHomepageRightsGuidance(bool onlyIfShown);
    // The rights guidance while it exists.
    QWidget *homepageRightsGuidance() const;

    void showReloadButton();
    // Empties the LMS and score views, when made.
    void resetWebTabsToBlank();
    void adjustHomepageRedDotPos();
    void updateMemberRedDot();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The web tabs and the engine updates reach into the page's tabs and views.
    friend class GroupWebTabs;
    friend class GroupClusterUpdates;
    friend class GroupHomepage;
    friend class GroupTeachPlan;

    QWidget *initNavigationBar();
    void openHomeworkTab(quint64 a, quint64 b, quint64 c, const QString &query);
    void openScoreTab(quint64 a, quint64 b, quint64 c, const QString &query);
    void openExamTab(bool flag, quint64 a, quint64 b);
    void adjustFileTipPos();
    void adjustChatUnreadNumberLabelPos();
    // The school of the class shown, and whether the engine knows the class.
    std::pair<quint64, bool> getSchoolId() const;
    void sessionsChanged(const KivEngine::Sessions &sessions);

    // The parts of chatWith: the title (the conversation's, or the course's when there is no
    // conversation yet), the tabs by the user's role, the pages reset to the conversation.
    QString conversationTitle(const KivEngine::ClusterID &id, const KivEngine::ClusterInfoPtr &info);
    QString courseTitle(const KivEngine::ClusterID &id, const KivEngine::ClusterInfoPtr &info) const;
    void showTitle(const KivEngine::ClusterID &id, const KivEngine::ClusterInfoPtr &info, const QString &title);
    void showTabsByRole(const KivEngine::ClusterID &id, const KivEngine::ClusterInfoPtr &info,
                        const KivEngine::ClusterMemberInfoPtr &me);
    void showCourseDetailOnly(const KivEngine::ClusterID &id);
    void resetPages(const KivEngine::ClusterID &id, const KivEngine::ClusterInfoPtr &info,
                    const KivEngine::ClusterMemberInfoPtr &me, bool createTempClassroom);

    // The tab buttons by object name, in tab-bar order.
    QAbstractButton *tab(const char *name) const;
    // Checks one tab and unchecks the others, or (mirror) sets it to checked and the others to
    // the opposite.
    void checkOnly(QAbstractButton *button);
    void mirror(QAbstractButton *button, bool checked);
    // The separator beside the member button, by whether the reload button shows.
    void updateLabelLine(bool teachPlanTab = false);
    void adjustBox();
    void storeTab(int page);
    // The walk every tab click shares: the reload button, the separator, the checked tab
    // (mirror), the page shown, the right-hand box.
    void switchTab(QAbstractButton *button, int page, bool reloadShown, bool checked = true,
                   bool teachPlanTab = false);
    // The tab shown (chat, course or files) clicked again: it stays checked and nothing else
    // happens.
    bool clickedAgain(QAbstractButton *button, bool checked);
    // The course key of the page's cluster, whatever kind of key it was opened with.
    KivEngine::ClusterID courseKey() const;

    QWidget *m_navigationWidget = nullptr;
    LMSCourseWidget *m_lmsCourseWidget = nullptr;
    LMSWebWidget *m_lmsWebWidget = nullptr;
    LMSWebWidget *m_scoreWebWidget = nullptr;
    ClusterCloudDiskWidget *m_cloudDiskWidget = nullptr;
    ClusterHomepageWidget *m_homepageWidget = nullptr;
    LMSCourseWidget *m_teachPlanCourseWidget = nullptr;
    LMSWebWidget *m_teachPlanWebWidget = nullptr;
    QPushButton *m_btnMember = nullptr;
    ClusterGroupImageViewer *m_imageViewer = nullptr;
    CourseDetailWidget *m_courseDetailWidget = nullptr;
    KivTabButton *m_btnChat = nullptr;
    KivTabButton *m_btnTeachPlan = nullptr;
    KivTabButton *m_btnCourse = nullptr;
    KivTabButton *m_btnLMS = nullptr;
    KivTabButton *m_btnScore = nullptr;
    KivTabButton *m_btnHomepage = nullptr;
    KivTabButton *m_btnFile = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QList<QAbstractButton *> m_tabButtons;
    QPointer<ChatUnreadNumberLabel> m_chatUnreadLabel;
    KivHoverButton *m_btnTeachPlanOp = nullptr;
    QPushButton *m_btnReload = nullptr;
    QPushButton *m_btnAddMember = nullptr;
    QLabel *m_labelLine = nullptr;
    QWidget *m_rightButtonBox = nullptr;
    QFrame *m_line = nullptr;
    bool m_isDetachCopy = false;
    std::map<int, int> m_pageIndexes;
    bool m_isDetached = false;
    BallonTipWidget *m_fileTip = nullptr;
    NewFeatureRedDotLabel *m_homepageRedDot = nullptr;
    NewFeatureRedDotLabel *m_memberRedDot = nullptr;
    QTimer *m_lmsAbnormalTimer = nullptr;
    GroupWebTabs *m_webTabs = nullptr;
    GroupClusterUpdates *m_clusterUpdates = nullptr;
    GroupMemberJoin *m_memberJoin = nullptr;
    GroupHomepage *m_homepage = nullptr;
    GroupTeachPlan *m_teachPlan = nullptr;
};
