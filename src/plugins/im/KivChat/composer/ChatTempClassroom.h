#pragma once

#include "kivchat_export.h"

#include "composer/TmpClassroomModeInfo.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;

// The composer's temporary classroom: whether the user's role may start one here (the
// button's forbidden look), then, once the composer's own tests have passed, the service's
// settings, the form in course conversations, the creation and what is posted after it: the
// classroom's message and the text that invites everyone or the members chosen.
//
// The button is disabled while a request it started is outstanding. A reply for a
// conversation the composer no longer shows is dropped. Whom the release text invites lasts
// from a confirmed form to the creation it leads to; a switch forgets it.
class KIVCHAT_EXPORT ChatTempClassroom : public QObject
{
    Q_OBJECT
public:
    ChatTempClassroom(QWidget *composer, QPushButton *button);

    // The composer shows another conversation (or the same one again).
    void setCluster(const KivEngine::ClusterID &cid);
    // The forbidden flag and look from the user's role and the course's attributes.
    void updateTempClassForbidden();
    bool isForbidden() const { return m_forbidTempClass; }
    // The press, after the composer's gate, stranger and mute tests.
    void start();

    static const QString ModeSettingKey; // "Classroom/TMPCLASSROOM_MODE"

public slots:
    void onCreateCheckTemporaryClassroomNextTime(QString data, QVariant extra, int networkError, int errorNo,
                                                 QString errorString);
    void onGetTemporaryClassroomSettingNew(QString data, QVariant extra, int networkError, int errorNo,
                                           QString errorString);
    void onCreateTemporaryClassroomFinished(QString data, QVariant extra, int networkError, int errorNo,
                                            QString errorString);
    void onGetTemporaryClassroomSettingFinished(QString data, QVariant extra, int networkError, int errorNo,
                                                QString errorString);
    void onTmpClassroomCreateClicked();
    void onTmpClassroomCancelClicked();

private:
    // Whom the release text after a creation invites.
    struct Release
    {
        bool toAll = false;
        std::vector<quint64> members;
    };

    void requestGetTemporaryClassroomSettingNew(quint64 sid, quint64 clientCourseId, int type, quint64 teacherUid,
                                                const QString &membersJson, const QVariant &extra);
    void selectTemporaryClassroomMode();
    void createTemporaryClassroom();
    void requestCreateTemporaryClassroom(quint64 sid, quint64 courseId, int classroomType, quint64 teacherUid,
                                         int onStageCount, const QString &membersJson, const QVariant &extra,
                                         QString name, const QVariant &mode, const QVariant &timeLength);
    // Runs next unless students may not start classrooms here and the user is no teacher.
    void checkStudentPermission(const KivEngine::ClusterInfoPtr &info, std::function<void()> next);
    void checkedStudentPermission(const KivEngine::ClusterInfoPtr &info, bool disabled,
                                  const std::function<void()> &next);
    // The members JSON: every member with a user record, or the user alone.
    static QString membersJsonOfAll(const KivEngine::ClusterInfo &info, const char *logPrefix);
    static QString membersJsonOfMe();
    void postRelease(const KivEngine::ClusterID &cid, const Release &release);
    // The conversation shown, its record when the user is still a member.
    KivEngine::ClusterInfoPtr memberRecord() const;
    void warn(const QString &text);
    void enableButton(bool enabled);

    QWidget *m_composer = nullptr;
    QPushButton *m_button = nullptr;
    KivEngine::ClusterID m_clusterID;
    TmpClassroomModeInfo m_onlineModeInfo;
    TmpClassroomModeInfo m_wisdomModeInfo;
    QPointer<QWidget> m_tmpClassroomPopup;
    bool m_isReleaseToAll = false;
    std::vector<quint64> m_releaseMembers;
    int m_tmpClassroomMode = TmpClassroomModeInfo::None;
    QString m_tmpClassroomName;
    bool m_forbidTempClass = false;
    // The release of each creation sent, by conversation, until its reply.
    QHash<KivEngine::ClusterID, Release> m_pendingReleases;
};
