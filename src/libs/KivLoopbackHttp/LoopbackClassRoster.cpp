/*
 * Plays the service's class membership requests in memory: removing students, auditors or
 * teachers, adding students and editing a class's fields. Classes are set up through addClass and
 * addMember, and the constructor binds each path to a handler. The handlers judge rights by
 * m_signedIn, where 0 means nobody, and not by a field of the request. Removing is for the owner,
 * adding for the owner or a member, editing for the owner or a teacher. Members and edits change
 * only after all checks have passed.
 */
#include "LoopbackClassRoster.h"

#include "LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

const QString LoopbackClassRoster::StudentPath = QStringLiteral("/kivbase/api/course/student/delete");
const QString LoopbackClassRoster::AuditPath = QStringLiteral("/kivbase/api/course/audit/delete");
const QString LoopbackClassRoster::TeacherPath = QStringLiteral("/kivbase/api/course/teacher/delete");
const QString LoopbackClassRoster::AddStudentPath = QStringLiteral("/kivbase/api/course/student/add");
const QString LoopbackClassRoster::EditPath = QStringLiteral("/kivbase/api/course/edit");

namespace {

// A member with this identity cannot be removed on any of the paths, whatever the lesson identity.
constexpr int Privileged = 255;

QByteArray answer(int errorNo, const QString &error)
{
    const QJsonObject body{{QStringLiteral("error_info"),
                            QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), error}}},
                           {QStringLiteral("data"), QJsonObject()}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

LoopbackClassRoster::LoopbackClassRoster(LoopbackHttpServer *server)
{
    // The two numbers are the lesson identities a path may remove: 1 and 129 for students, 2 and
    // 130 for auditors, 3 and 4 for teachers. The teacher path reads "uid" where the others read
    // "uids". The lambdas hold this, so the roster must outlive its use on the server.
    server->setAnswerer(StudentPath,
                        [this](const LoopbackHttpRequest &request) { return remove(request, "uids", 1, 129); });
    server->setAnswerer(AuditPath,
                        [this](const LoopbackHttpRequest &request) { return remove(request, "uids", 2, 130); });
    server->setAnswerer(TeacherPath,
                        [this](const LoopbackHttpRequest &request) { return remove(request, "uid", 3, 4); });
    server->setAnswerer(AddStudentPath, [this](const LoopbackHttpRequest &request) { return add(request); });
    server->setAnswerer(EditPath, [this](const LoopbackHttpRequest &request) { return edit(request); });
}

void LoopbackClassRoster::addClass(quint64 courseId, quint64 ownerUid)
{
    // The subscript creates a class not known yet, so addClass and addMember can come in either
    // order; for a known class only the owner is replaced.
    m_classes[courseId].owner = ownerUid;
}

void LoopbackClassRoster::addMember(quint64 courseId, quint64 uid, int lessonIdentity, int identity)
{
    m_classes[courseId].members.insert(uid, Member{lessonIdentity, identity});
}

bool LoopbackClassRoster::hasMember(quint64 courseId, quint64 uid) const
{
    // An unknown course reads as an empty class and gives false without being created. The owner
    // counts only if added as a member too.
    return m_classes.value(courseId).members.contains(uid);
}

QByteArray LoopbackClassRoster::remove(const LoopbackHttpRequest &request, const QString &uidsField, int role,
                                       int otherRole)
{
    const quint64 courseId = request.form.value(QStringLiteral("course_id")).toULongLong();
    const auto found = m_classes.find(courseId);
    // The test for 0 keeps a class whose owner is 0 from being managed while nobody is signed in.
    if (found == m_classes.end() || found->owner != m_signedIn || m_signedIn == 0)
        return answer(NotOwner, QStringLiteral("only the class owner may remove members"));
    QList<quint64> uids;
    for (const QString &text : request.form.value(uidsField).split(QLatin1Char(','), Qt::SkipEmptyParts))
        uids << text.toULongLong();
    if (uids.isEmpty())
        return answer(NoSuchMember, QStringLiteral("no member named"));
    // All uids are checked before the first is removed: for "5,9" with 9 not in the class, 5 stays
    // as well.
    for (quint64 uid : uids) {
        const auto member = found->members.constFind(uid);
        if (member == found->members.constEnd())
            return answer(NoSuchMember, QStringLiteral("not a member"));
        if (member->identity == Privileged || (member->lessonIdentity != role && member->lessonIdentity != otherRole))
            return answer(WrongRole, QStringLiteral("the member cannot be removed this way"));
    }
    for (quint64 uid : uids)
        found->members.remove(uid);
    return answer(Removed, QString());
}

QByteArray LoopbackClassRoster::add(const LoopbackHttpRequest &request)
{
    const quint64 courseId = request.form.value(QStringLiteral("course_id")).toULongLong();
    const auto found = m_classes.find(courseId);
    if (found == m_classes.end() || m_signedIn == 0
        || (found->owner != m_signedIn && !found->members.contains(m_signedIn)))
        return answer(NotMember, QStringLiteral("only members of the class may add students"));
    const QJsonDocument students = QJsonDocument::fromJson(request.form.value(QStringLiteral("students")).toUtf8());
    if (!students.isArray() || students.array().isEmpty())
        return answer(BadStudents, QStringLiteral("no students"));
    QList<quint64> uids;
    for (const QJsonValue &student : students.array()) {
        // The uid has to be a JSON string: a plain number reads as an empty string, becomes 0 and
        // has the whole request refused.
        const quint64 uid = student.toObject().value(QStringLiteral("uid")).toString().toULongLong();
        if (uid == 0)
            return answer(BadStudents, QStringLiteral("a student without a user"));
        uids << uid;
    }
    for (quint64 uid : uids) {
        // Someone already in the class keeps the present role, so a teacher named here is not
        // turned into a student. New members get lesson identity 1 and identity 0.
        if (!found->members.contains(uid))
            found->members.insert(uid, Member{1, 0});
    }
    return answer(Added, QString());
}

QByteArray LoopbackClassRoster::edit(const LoopbackHttpRequest &request)
{
    const quint64 courseId = request.form.value(QStringLiteral("course_id")).toULongLong();
    const auto found = m_classes.constFind(courseId);
    if (found == m_classes.constEnd() || m_signedIn == 0)
        return answer(NotTeacher, QStringLiteral("only the class's teachers may change it"));
    // Lesson identities 3 and 4 count as teachers; the owner may edit without being in the member
    // list.
    const auto member = found->members.constFind(m_signedIn);
    const bool teacher = member != found->members.constEnd()
                         && (member->lessonIdentity == 3 || member->lessonIdentity == 4);
    if (found->owner != m_signedIn && !teacher)
        return answer(NotTeacher, QStringLiteral("only the class's teachers may change it"));
    // Tells a missing or non-numeric "field" apart from a real field 0. Any whole number that fits
    // an int is accepted.
    bool isNumber = false;
    const int field = request.form.value(QStringLiteral("field")).toInt(&isNumber);
    if (!isNumber)
        return answer(NoSuchField, QStringLiteral("no field named"));
    const QString value = request.form.value(QStringLiteral("value"));
    // A later edit of the same field replaces the value. It is stored before the observer runs, so
    // editedField already returns the new value there.
    m_edits.insert(qMakePair(courseId, field), value);
    if (m_editObserver)
        m_editObserver(courseId, field, value);
    return answer(Accepted, QString());
}

QString LoopbackClassRoster::editedField(quint64 courseId, int field) const
{
    // A field that was never edited gives an empty string, just as one edited to empty does.
    return m_edits.value(qMakePair(courseId, field));
}
