#pragma once

#include "kivutils_export.h"

#include "CommonPostParamPod.h"
#include "HttpPartPod.h"
#include "ResponsePod.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>

class KivNetworkTask;
class QHttpMultiPart;

// The host's HTTP manager: form posts to paths of the service (KivNetworkUtil's base address).
class KIVUTILS_EXPORT KivHttpManager
{
public:
    using Done = std::function<void(HandlerParam)>;
    using Progress = std::function<void(quint64, QMap<QString, QVariant>)>;

    // Posts the fields as a form to the path; done is called once, on the receiver's thread, and
    // not at all once the receiver is gone. Without a receiver the reply goes to the application
    // object's thread.
    static void noSetHeaderCommonPost(const QMap<QString, QVariant> &params, Done done, const QString &path,
                                      QSharedPointer<CommonPostParamPod> pod, Progress progress = {});

    // The details of a micro-lecture or a collection, by id or by shared key: what to include
    // and how the id is read are the four numbers and the flag, passed to the service as they are.
    static void requestMicroLectureDetail(const QString &id, int type, int withLectures, int withMembers,
                                          int withDrafts, bool byShareKey, Done done,
                                          QSharedPointer<CommonPostParamPod> pod);

    // Where requestMicroLectureDetail posts, under the service's base address.
    static const QString MicroLectureDetailPath;

    // Tells the cloud disk that the user opened (or saved) one of its files, so that it lists
    // the file among the recent ones: a post to "/api/user/addRecentOpen".
    static void requestAddRecntOpen(bool isFolder, quint64 referenceId, int referenceType, int spaceType,
                                    quint64 groupId, int groupType, quint64 parentId, int source, Done done,
                                    QSharedPointer<CommonPostParamPod> pod, Progress progress = {});

    // ---- Multipart posts and the named requests of the pages ----

    // A multipart/form-data post of the parts added by appendTextPart and appendImagePart, in
    // the order they were added; done as for the form post.
    static void noSetHeaderCommonPost(QSharedPointer<QHttpMultiPart> multiPart, HttpParts parts, Done done,
                                      const QString &path, QSharedPointer<CommonPostParamPod> pod,
                                      Progress progress = {});
    // A new multipart body for noSetHeaderCommonPost.
    static QSharedPointer<QHttpMultiPart> createMultiPart();
    // A text field; false (logged) when the body or the map is missing or the name is taken.
    static bool appendTextPart(QSharedPointer<QHttpMultiPart> multiPart, const QString &name, const QString &value,
                               HttpParts parts);
    // A picture field, sent as the file "<name>" with the type its bytes show
    // (PNG, JPEG, GIF; else application/octet-stream).
    static bool appendImagePart(QSharedPointer<QHttpMultiPart> multiPart, const QString &name,
                                const QByteArray &bytes, HttpParts parts);

    // The school's authentication record (its name among it); KivHttpResponseParser reads it.
    static void requestGetSchoolAuthInfo(quint64 schoolId, Done done, QSharedPointer<CommonPostParamPod> pod);
    static const QString SchoolAuthInfoPath;

    // ---- Class notices ----
    // The details of one class notice: its text, files and the read and confirm state of its
    // students.
    static void requestClusterNoticeDetails(const QString &contentId, Done done,
                                            QSharedPointer<CommonPostParamPod> pod);
    // Reminds the students (comma-joined uids) of a class to read or confirm the notice.
    static void requestRemindStudentConfirm(const QString &contentId, const QString &className,
                                            const QString &clusterId, const QString &studentUids, Done done,
                                            QSharedPointer<CommonPostParamPod> pod);
    // Deletes a published notice.
    static void requestDeleteClusterNotice(quint64 publisherUid, quint64 contentId, quint64 clusterId, Done done,
                                           QSharedPointer<CommonPostParamPod> pod);
    // Where they post, under the service's base address.
    static const QString ClusterNoticeDetailsPath;
    static const QString RemindStudentConfirmPath;
    static const QString DeleteClusterNoticePath;

    // ---- Cloud files of class notices ----
    // Where the infos of cloud files and the state of their conversion for preview are asked
    // ("UID", the comma-joined ids "filesIdStr", "appType"), under the service's base address.
    static const QString CloudFilesInfoPath;
    static const QString CloudFilesTransitionStatePath;

    // ---- Lessons ----
    // Adds members (students) to a lesson of a course: memberJson is the members' list as
    // JSON text. The extra is the caller's mark of the request; the service does not read it.
    static void requestAddClassStudent(const QString &extra, quint64 schoolId, quint64 courseId, quint64 lessonId,
                                       const QString &memberJson, Done done, QSharedPointer<CommonPostParamPod> pod);
    static const QString AddClassStudentPath;
    // Where a user joins a temporary classroom ("SID", "clientCourseId", "clientClassId", "members").
    static const QString AddTemporaryClassStudentPath;
    // Adds members to a trial lesson (a free meeting) of a course; the answer's "data" is an array.
    static void requestAddMeetingClassStudent(quint64 schoolId, quint64 courseId, quint64 lessonId,
                                              const QString &memberJson, Done done,
                                              QSharedPointer<CommonPostParamPod> pod);
    static const QString AddMeetingClassStudentPath;

    // ---- Class members ----
    // Removes students (lesson identity 1 or 129) or auditors (2 or 130) from the class of a
    // course of the school: "sid", "course_id", the comma-joined "mobiles" and "uids"; a teacher
    // (3 or 4) by uid alone. Only the class's owner may; the service answers others with an
    // error.
    static void requestDelCourseStudent(quint64 schoolId, quint64 courseId, const QStringList &telephones,
                                        const QList<quint64> &uids, Done done, QSharedPointer<CommonPostParamPod> pod);
    static void requestDelCourseAudit(quint64 schoolId, quint64 courseId, const QStringList &telephones,
                                      const QList<quint64> &uids, Done done, QSharedPointer<CommonPostParamPod> pod);
    static void requestDelCourseTeacher(quint64 schoolId, quint64 courseId, quint64 uid, Done done,
                                        QSharedPointer<CommonPostParamPod> pod);
    static const QString DelCourseStudentPath;
    static const QString DelCourseAuditPath;
    static const QString DelCourseTeacherPath;

    // ---- Temporary classrooms ----
    // Where a conversation's classroom settings are asked (people on stage and length, per
    // mode), and the older form of one-to-one conversations ("UID").
    static const QString TemporaryClassroomSettingNewPath;
    static const QString TemporaryClassroomSettingPath;
    // Creates a temporary classroom: the school ("SID"), the course (0 for a one-to-one
    // conversation), the kind, the teacher, people on stage, the members as JSON text, the
    // name, mode and length (each sent only when given) and the track JSON. The extra is the
    // caller's mark of the request; the service does not read it.
    static void requestCreateTemporaryClassroom(quint64 sid, quint64 courseId, int classroomType, quint64 teacherUid,
                                                int onStageCount, const QString &membersJson, const QVariant &extra,
                                                const QString &name, const QVariant &mode,
                                                const QVariant &timeLength, const QString &trackJson, Done done,
                                                QSharedPointer<CommonPostParamPod> pod);
    static const QString CreateTemporaryClassroomPath;
    // ---- Adding students ----
    // Adds users as students of the class of a course of the school: "sid", "course_id" and the
    // students' records as JSON text ("students", WebProxyHelper::makeJson). Only a member of
    // the class may; the service answers others with an error.
    static void requestAddCourseStudent(quint64 schoolId, quint64 courseId, const QString &studentsJson, Done done,
                                        QSharedPointer<CommonPostParamPod> pod);
    static const QString AddCourseStudentPath;
    // ---- Course fields ----
    // Changes one field of a course of the school ("sid", "course_id", "field", "value"; a list
    // value goes as a JSON array of texts, any other as its text). Field 12 is the class's head
    // image.
    static void requestEditCourse(quint64 schoolId, quint64 courseId, int field, const QVariant &value, Done done,
                                  QSharedPointer<CommonPostParamPod> pod);
    static const QString EditCoursePath;

    // ---- Class notices' confirmation ----
    // Where a student confirms a notice, or reports a read-only one read ("uid", "cid",
    // "group_id", the comma-joined "teacherList" and "studentList", "pushStudents").
    static const QString ClusterNoticeConfirmPath;

private:
    static void post(const std::shared_ptr<KivNetworkTask> &task, Done done,
                     const QSharedPointer<CommonPostParamPod> &pod);
};
