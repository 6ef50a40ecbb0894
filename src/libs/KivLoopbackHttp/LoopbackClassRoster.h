#pragma once

#include "kivloopbackhttp_export.h"

#include <QMap>
#include <QPair>
#include <QString>

#include <functional>

class LoopbackHttpServer;
struct LoopbackHttpRequest;

// The service's class rosters on the loopback service: it answers the requests that remove a
// student ("/kivbase/api/course/student/delete"), an auditor (".../audit/delete") or a teacher
// (".../teacher/delete") from the class of a course. Only the class's owner may remove, never a
// privileged member (identity 255), and each request only the roles it names; anything else is
// refused with an error and changes nothing. It also answers the request that adds students
// (".../student/add"): only the owner or a member of the class may add, and every record must
// name a user. The requests come from the signed-in user.
class KIVLOOPBACKHTTP_EXPORT LoopbackClassRoster
{
public:
    // The service's error numbers ("errno"; 1 is success).
    enum Error : int {
        Removed = 1,
        Accepted = 1,
        NotOwner = 30403,
        NoSuchMember = 30404,
        WrongRole = 30400,
        Added = 1,
        NotMember = 30401,
        BadStudents = 30422,
        NotTeacher = 30401,
        NoSuchField = 30402
    };

    // Answers the three paths on server from now on; the roster must outlive its use there.
    explicit LoopbackClassRoster(LoopbackHttpServer *server);

    void setSignedIn(quint64 uid) { m_signedIn = uid; }
    void addClass(quint64 courseId, quint64 ownerUid);
    void addMember(quint64 courseId, quint64 uid, int lessonIdentity, int identity = 0);
    bool hasMember(quint64 courseId, quint64 uid) const;

    static const QString StudentPath;
    static const QString AuditPath;
    static const QString TeacherPath;
    static const QString AddStudentPath;

    // ---- Course fields ----
    // The change of a course's field ("/kivbase/api/course/edit": "course_id", "field",
    // "value") is taken from the class's owner or a teacher (lesson identity 3 or 4) and refused
    // (NotTeacher) from anyone else; what was taken is kept, the last value of each field, and
    // handed to the observer (the demo puts a new head image into the avatar cache with it).
    using EditObserver = std::function<void(quint64 courseId, int field, const QString &value)>;
    void setEditObserver(EditObserver observer) { m_editObserver = std::move(observer); }
    QString editedField(quint64 courseId, int field) const;
    static const QString EditPath;

private:
    struct Member
    {
        int lessonIdentity = 0;
        int identity = 0;
    };
    struct Class
    {
        quint64 owner = 0;
        QMap<quint64, Member> members;
    };

    // The answer of a removal of the request's members whose lesson identity is one of the two.
    QByteArray remove(const LoopbackHttpRequest &request, const QString &uidsField, int role, int otherRole);

    // The answer of an addition of the request's students, as students (lesson identity 1).
    QByteArray add(const LoopbackHttpRequest &request);

    quint64 m_signedIn = 0;
    QByteArray edit(const LoopbackHttpRequest &request);

    QMap<quint64, Class> m_classes;
    QMap<QPair<quint64, int>, QString> m_edits;
    EditObserver m_editObserver;
};
