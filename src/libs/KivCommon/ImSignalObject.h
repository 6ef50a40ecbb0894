#pragma once

#include "OpaqueCommonPod.h"
#include "RoomType.h"
#include "kivcommon_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>
#include <KivCourseEngine/SnapshotLesson.h>

#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVariant>

class QWidget;

// Pages of the assistant's help centre; the plug-in opens its first page only.
enum class HelpWidgetType : int {
    Home = 0
};
Q_DECLARE_METATYPE(HelpWidgetType)
// The free-form data some requests carry.
Q_DECLARE_METATYPE(QSharedPointer<QVariant>)

// The host's process-wide signal bus: requests between the host, its plug-ins and this one.
// It keeps no state of its own beyond a few flags: the host and the plug-ins emit its signals.
// Every argument type of its signals is registered, so queued connections deliver them.
class KIVCOMMON_EXPORT ImSignalObject : public QObject
{
    Q_OBJECT
public:
    static ImSignalObject *instance();

    bool isMultiSelecting() const { return m_multiSelecting; }
    void setMultiSelectingState(bool selecting);

    // Whether a callback for the LMS page of a course is waiting (set by the host).
    bool testWeChatCallBackForLmsFlags(quint64 courseId) const;
    void setWeChatCallBackForLmsFlag(quint64 courseId, bool waiting);

    // Time (ms since the epoch) and key of the class the user created last.
    void getCreatedCourseInfo(quint64 &timeMs, KivEngine::ClusterID &id) const;
    void setCreatedCourseInfo(quint64 timeMs, const KivEngine::ClusterID &id);

    // The host shows a learning-management tip for a course: kept as the course whose tip is
    // shown, then announced with signalLMSShowTip.
    void showLmsTip(quint64 schoolId, quint64 courseId);
    // The course whose learning-management tip the host showed last; 0 for none.
    quint64 lmsTipCourse() const { return m_lmsTipCourse; }

    void reset();

signals:
    // Conversations.
    void chatWith(const KivEngine::ClusterID &id, bool bScroll, bool flag1, bool flag2, bool flag3);
    void chatWithAndActive(const KivEngine::ClusterID &id, int tab, bool active);
    void showSingleChat(const KivEngine::ClusterID &id);
    void closeSingleChat(const KivEngine::ClusterID &id);
    void chatModuleDoubleClicked();
    void activeSubmodule(int module);
    // The host's main window became the active window.
    void imWindowActivated();
    // The user closed (or, as a teacher, removed) the pinned message of a conversation.
    void signalCloseMessageToTop(const KivEngine::ClusterID &id, quint64 msgID);
    void completeDraftRecord(quint64 id);
    void sigImSyncSessionFinished();
    void signalGetRecentChatList();
    void signalRecentChatList(KivEngine::Sessions &sessions);

    // Pages and windows the host or the plug-in opens.
    void signalHelpWidgetShow();
    // The host opens its test bank.
    void showTestBank();
    void showMicrolecture(const QString &param, int type);
    void menuSearchOpenClass(const QString &key, bool flag);
    void menuSearchOpenCourse(const QString &key);
    void menuSearchOpenCourseForUrlInvoke(const QString &url);
    void menuSearchLmsCourse(const QString &key, quint64 id, QSharedPointer<QVariant> data);
    void menuAddContacts(const QString &a, const QString &b);
    // The quick-start bar: create a public class, create a class.
    void menuCreateOpenClass();
    void menuCreateCourse();
    // Start or join a classroom: the lesson (class) of a course of a school.
    void signalStartupClassroom(quint64 schoolId, quint64 classId, quint64 courseId, RoomType type, bool flag1,
                                const QString &name, QSharedPointer<OpaqueCommonPod> pod, bool flag2);
    // The meeting notes of an ended lesson are asked for.
    void signalNoteClicked(const KivEngine::SnapshotLessonPtr &lesson);
    void menuSearchUserBySecretKey(const QString &key);
    // The host starts its local recording classroom (always 0, 0, 0, an empty name,
    // RoomType::LocalRecording, no options), then records what setMicrolectureInfo names: a new
    // micro-lecture of a collection (draft 0, no files) or the continuation of a local draft.
    void signalStartupLocalClassroom(quint64 schoolId, quint64 classId, quint64 courseId, const QString &name,
                                     RoomType type, QSharedPointer<OpaqueCommonPod> pod);
    void setMicrolectureInfo(int draftId, int duration, int collectionId, QString collectionName, QString videoPath,
                             QString kivdbPath);
    // A link shared from an LMS activity was clicked in a conversation of that school.
    void signalSharedLinkClicked(const QString &url, quint64 schoolId, quint64 clusterId);
    // An LMS activity card was clicked: its (expanded) link, in a conversation of that school.
    void signalSharedCardClicked(const QString &url, quint64 schoolId, quint64 clusterId);
    // A micro-lecture page (detail, collection picker, ...) in a window of the given size.
    void openMicrolectureSubWidget(int type, const QString &url, const QSize &size, quint64 id, QWidget *parent);
    void openNoticeSubWidget(QWidget *widget, quint64 id);
    void signalCreateClusterNotice(bool edit, quint64 noticeId, const KivEngine::ClusterID &id, QWidget *parent);
    void signalViewClusterNoticeDetails(int tab, quint64 noticeId);
    void signalShowAssistantHelpWidget(HelpWidgetType type, bool isByLink, const QString &webParam,
                                       const QString &title);
    void signalSendAssistantText(const QString &text, const QString &param);
    void signalPopupClusterHomepage(const KivEngine::ClusterID &id, const QString &param);
    void signalClusterHomepageTitleChanged(const KivEngine::ClusterID &id, const QString &title);
    // A screenshot of the composer hides (true) the detached window of that conversation, or
    // the host's main window, and shows it again (false) when the capture ends.
    void hideDetachWindowOnScreenshot(const KivEngine::ClusterID &id, bool hide);
    void hideImOnScreenshot(bool hide);
    void signalDrawerDetachClusterInfoWidget(const KivEngine::ClusterID &id, bool show);
    void signalDrawerClusterInfoWidget(bool show, const KivEngine::ClusterID &id, bool flag);
    // The homework or exam page of a course conversation (its cluster id first).
    void openHomework(quint64 clusterId, quint64 a, quint64 b, const QString &query);
    void openScore(quint64 a, quint64 b, quint64 c, const QString &param);
    void openExam(quint64 a, quint64 b, quint64 c);
    void openClusterJoinWidget(const KivEngine::ClusterID &id, int type, bool a, bool b);
    void signalOpenClassManagement(const KivEngine::ClusterID &id);
    void signalSetTeachPlanVisible(const KivEngine::ClusterID &id, int state);
    void signalWebCallback(const QString &name, const QString &data);
    void signalSchoolInfoAbnormalPopup(quint64 a, quint64 b, int type, bool flag);
    void signalWeChatCallBackForLms(const QString &param, quint64 a, quint64 b, QSharedPointer<QVariant> data);
    void signalUpdateTodoItem(quint64 id);
    void signalCallWeChatCallBackForLms(quint64 courseId);
    void signalShowUpgrade(QWidget *parent, bool show, const QString &text);
    // The cloud disk's lists changed (a file was saved or opened).
    void signalRefreshCloudDisk();
    // A teacher asked to upgrade the school's service (from: 2 the class files).
    void signalServiceVersionUpgrade(quint64 schoolId, quint64 courseId, int from, bool flag, QWidget *parent);
    // The user rated an assistant answer (isUseful as the page gives it).
    void signalAssistantRebotEvaluate(const KivEngine::ClusterID &clusterId, quint64 contentId, quint64 msgId,
                                      int isUseful);
    void openHomeworkSubWidget(QWidget *parent, const QString &url, const QSize &size, quint64 id, bool a, bool b);
    void openExamSubWidget(QWidget *parent, const QString &url, const QSize &size, quint64 id, bool a, bool b);
    void gotoClusterManagement(const KivEngine::ClusterID &id);
    void prepareCourseModule();
    // A learning-management tip is shown for a course: other tips of the course give way.
    void signalLMSShowTip(qulonglong schoolId, qulonglong courseId);
    // The micro-lecture pages of the management and favourites tabs reload their lists.
    void refreshMicrolecture();
    // A collection was chosen in the collection picker's window (its id as the host carries it).
    void setCollectionInfo(int collectionId, const QString &collectionName);
    // ---- Class notices' state ----
    // The user confirmed the notice (or reported it read) in its details window: the chat's
    // cards of that notice follow.
    void signalStudentConfirmdNotice(quint64 contentId);

private:
    explicit ImSignalObject(QObject *parent = nullptr);

    bool m_multiSelecting = false;
    QSet<quint64> m_lmsCallbackFlags;
    quint64 m_createdCourseTime = 0;
    KivEngine::ClusterID m_createdCourseId;
    quint64 m_lmsTipCourse = 0;
};
