/*
 * Sends form and multipart posts to the service and hands the outcome to a callback. A named
 * request turns its arguments into a map of fields and gives it to the form overload of
 * noSetHeaderCommonPost, which makes a task and passes it to post. A multipart caller creates a
 * body, appends its parts and then calls the other overload, which ends in the same post. There
 * the task is run and its result is wrapped in a HandlerParam for done. The class keeps no state
 * between calls apart from its constant paths.
 */
#include "KivHttpManager.h"

#include "KivNetworkUtil.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

namespace {

// Transfer failures only: the service's own errors come in the body.
int networkErrorOf(const KivNetworkResult &result)
{
    // The HTTP status decides first, so a 2xx reply counts as transferred even if the result also
    // carries an error number. A 404 or a 302 is returned as that number.
    const int status = result.getHttpStatus();
    if (status >= 200 && status < 300)
        return 0;
    if (status != 0)
        return status;
    // Status 0 means no HTTP answer. A negative error number is kept, so -3 stays -3, while 0 or a
    // positive one becomes NetworkError; a failed transfer can therefore never look like success
    // or be mistaken for an HTTP status.
    return result.getErrorNo() < 0 ? result.getErrorNo() : int(KivNetworkResult::NetworkError);
}

} // namespace

// The map hands out its fields sorted by key, not in the order a caller listed them, and a key can
// occur only once. Being in the parameter list does not make progress work: a callback given here
// is dropped.
void KivHttpManager::noSetHeaderCommonPost(const QMap<QString, QVariant> &params, Done done, const QString &path,
                                           QSharedPointer<CommonPostParamPod> pod, Progress progress)
{
    Q_UNUSED(progress) // form posts report no progress
    post(KivNetworkUtil::instance()->getPostByUrlEncodeTask(path, params), std::move(done), pod);
}

// Both overloads of noSetHeaderCommonPost end here, so the choice of receiver and the shape of the
// reply are settled in one place.
void KivHttpManager::post(const std::shared_ptr<KivNetworkTask> &task, Done done,
                          const QSharedPointer<CommonPostParamPod> &pod)
{
    // Taken before the run so that the reply can name its request without the lambda holding on to
    // the task.
    const QUrl url = task->url();
    // The application object stands in only when there is no pod at all. A pod whose receiver is
    // null is passed on with that null. QPointer turns null when its object is destroyed, so a
    // receiver that dies during the transfer does not leave a dangling pointer here.
    const QPointer<QObject> receiver = pod ? pod->receiver : QPointer<QObject>(QCoreApplication::instance());
    // The lambda can outlive this call, so it owns copies of done and url; capturing either by
    // reference would leave it reading a dead local. An empty done is accepted: the request is
    // still sent and its reply ignored.
    task->run(receiver, [done, url](KivNetworkTask::ResultPtr result) {
        if (!done)
            return;
        // A null result is reported as NetworkError with empty text and bytes, so done gets a
        // HandlerParam in this case too and needs no separate path for it.
        const int networkError = result ? networkErrorOf(*result) : int(KivNetworkResult::NetworkError);
        done(HandlerParam::create(networkError, result ? result->getErrorString() : QString(),
                                  result ? result->getBytesData() : QByteArray(), url));
    });
}

// The action is part of the path's query while the fields travel separately as the form. The path
// constants in this class are built during static initialization, so a static initializer in
// another source file cannot count on them being ready.
const QString KivHttpManager::MicroLectureDetailPath =
    QStringLiteral("/api/microlecture.api.php?action=getMicroLectureDetail");

void KivHttpManager::requestMicroLectureDetail(const QString &id, int type, int withLectures, int withMembers,
                                               int withDrafts, bool byShareKey, Done done,
                                               QSharedPointer<CommonPostParamPod> pod)
{
    // The flag is turned into 1 or 0 because a bool held in a QVariant reads as "true" or "false"
    // when converted to text. The other numbers are not checked or limited here.
    const QMap<QString, QVariant> params{{QStringLiteral("id"), id},
                                         {QStringLiteral("type"), type},
                                         {QStringLiteral("withLectures"), withLectures},
                                         {QStringLiteral("withMembers"), withMembers},
                                         {QStringLiteral("withDrafts"), withDrafts},
                                         {QStringLiteral("byShareKey"), byShareKey ? 1 : 0}};
    noSetHeaderCommonPost(params, std::move(done), MicroLectureDetailPath, std::move(pod));
}

void KivHttpManager::requestAddRecntOpen(bool isFolder, quint64 referenceId, int referenceType, int spaceType,
                                         quint64 groupId, int groupType, quint64 parentId, int source, Done done,
                                         QSharedPointer<CommonPostParamPod> pod, Progress progress)
{
    // Ids go in as unsigned 64-bit values, which keeps large ones exact; a cast to int would cut
    // them. As the map sorts by key, group_id comes first here and not is_folder.
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("is_folder"), isFolder ? 1 : 0);
    params.insert(QStringLiteral("reference_id"), referenceId);
    params.insert(QStringLiteral("reference_type"), referenceType);
    params.insert(QStringLiteral("space_type"), spaceType);
    params.insert(QStringLiteral("group_id"), groupId);
    params.insert(QStringLiteral("group_type"), groupType);
    params.insert(QStringLiteral("parent_id"), parentId);
    params.insert(QStringLiteral("source"), source);
    noSetHeaderCommonPost(params, std::move(done), QStringLiteral("/api/user/addRecentOpen"), std::move(pod),
                          std::move(progress));
}

// ---- Multipart posts and the named requests of the pages ----

namespace {

// Judges the picture by its leading bytes and never by a file name. A PNG needs its full
// eight-byte signature, a JPEG the three bytes FF D8 FF, and a GIF either of its two version
// marks. Empty or shorter data matches none of them and falls through to the general binary type;
// it is not refused.
QByteArray imageType(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "image/gif";
    return "application/octet-stream";
}

// The name goes into a quoted header value: quotes and line breaks would end it.
bool isSafePartName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\r')) &&
           !name.contains(QLatin1Char('\n'));
}

// Checks everything before the body or the map is touched, so a refused field leaves both as they
// were. Names are case-sensitive: after "photo", a second "photo" is refused but "Photo" is taken.
// The warnings give only the length of the name, not the name itself.
bool canAppend(const QSharedPointer<QHttpMultiPart> &multiPart, const QString &name, const HttpParts &parts)
{
    if (!multiPart || !parts) {
        qWarning() << "multipart: no body or no part map for a field of length" << name.size();
        return false;
    }
    if (!isSafePartName(name) || parts->contains(name)) {
        qWarning() << "multipart: field name refused or given twice, length" << name.size();
        return false;
    }
    return true;
}

// One field: its header, its type when it has one, its bytes, and its entry in the map.
bool appendPart(const QSharedPointer<QHttpMultiPart> &multiPart, const QString &name, const QByteArray &disposition,
                const QByteArray &contentType, const QByteArray &bytes, HttpPartPod::Kind kind, const HttpParts &parts)
{
    if (!canAppend(multiPart, name, parts))
        return false;
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    // A text field passes an empty type and so goes out without a Content-Type header, as is usual
    // for plain form fields.
    if (!contentType.isEmpty())
        part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    part.setBody(bytes);
    multiPart->append(part);
    // The map's size before the insertion is the index of this part in the body: the first field
    // gets 0, the second 1. This holds only while the map and the body are filled together from
    // empty, so use one fresh map per body and add parts only through these functions. The last
    // number is the size in bytes, not in characters: "é" counts as 2.
    parts->insert(name, HttpPartPod{int(parts->size()), kind, int(bytes.size())});
    return true;
}

} // namespace

QSharedPointer<QHttpMultiPart> KivHttpManager::createMultiPart()
{
    // The form-data type must be named, since QHttpMultiPart defaults to multipart/mixed, which is
    // not a form. The body has no QObject parent, because the shared pointer owns it and a parent
    // would delete it a second time.
    return QSharedPointer<QHttpMultiPart>::create(QHttpMultiPart::FormDataType);
}

// The header is put together before the name is checked, but appendPart adds nothing if the name
// is refused. Callers must look at the result, since a refused field is merely absent from the
// post.
bool KivHttpManager::appendTextPart(QSharedPointer<QHttpMultiPart> multiPart, const QString &name,
                                    const QString &value, HttpParts parts)
{
    return appendPart(multiPart, name, QStringLiteral("form-data; name=\"%1\"").arg(name).toUtf8(), QByteArray(),
                      value.toUtf8(), HttpPartPod::Text, parts);
}

bool KivHttpManager::appendImagePart(QSharedPointer<QHttpMultiPart> multiPart, const QString &name,
                                     const QByteArray &bytes, HttpParts parts)
{
    // Both places marked %1 are filled by the one arg call: "photo" gives name="photo";
    // filename="photo". The filename is what makes the part a file and not a plain field.
    return appendPart(multiPart, name,
                      QStringLiteral("form-data; name=\"%1\"; filename=\"%1\"").arg(name).toUtf8(), imageType(bytes),
                      bytes, HttpPartPod::Image, parts);
}

void KivHttpManager::noSetHeaderCommonPost(QSharedPointer<QHttpMultiPart> multiPart, HttpParts parts, Done done,
                                           const QString &path, QSharedPointer<CommonPostParamPod> pod,
                                           Progress progress)
{
    // Without a body an empty one is made, so the task still goes out as a multipart post. The map
    // serves only for the count in the log line: what is sent is decided by the body alone, and a
    // missing map does not stop the post.
    Q_UNUSED(progress)
    if (!multiPart)
        multiPart = createMultiPart();
    qInfo() << "multipart post, fields:" << (parts ? parts->size() : 0);
    // The task is built directly because the URL-encoding helper of the form overload takes a map
    // of fields. The path must therefore be resolved against the base address here.
    auto task = std::make_shared<KivNetworkTask>("POST", KivNetworkUtil::instance()->resolveUrl(path));
    task->setMultiPart(multiPart);
    post(task, std::move(done), pod);
}

// ---- Class notices ----

const QString KivHttpManager::ClusterNoticeDetailsPath = QStringLiteral("/kivbase/api/class/notice/detail");
const QString KivHttpManager::RemindStudentConfirmPath = QStringLiteral("/kivbase/api/class/notice/remind");
const QString KivHttpManager::DeleteClusterNoticePath = QStringLiteral("/kivbase/api/class/notice/delete");

void KivHttpManager::requestClusterNoticeDetails(const QString &contentId, Done done,
                                                 QSharedPointer<CommonPostParamPod> pod)
{
    // The outer braces are the map and the inner ones its single entry. Having four arguments
    // selects the form overload, as the multipart one needs at least five.
    noSetHeaderCommonPost({{QStringLiteral("cid"), contentId}}, std::move(done), ClusterNoticeDetailsPath,
                          std::move(pod));
}

void KivHttpManager::requestRemindStudentConfirm(const QString &contentId, const QString &className,
                                                 const QString &clusterId, const QString &studentUids, Done done,
                                                 QSharedPointer<CommonPostParamPod> pod)
{
    // The cluster of the parameters is the group of the service: clusterId goes out as group_id
    // and className as group_name. The uids arrive already joined and are not checked, so an empty
    // text is sent as an empty field.
    const QMap<QString, QVariant> params{{QStringLiteral("cid"), contentId},
                                         {QStringLiteral("group_name"), className},
                                         {QStringLiteral("group_id"), clusterId},
                                         {QStringLiteral("uids"), studentUids}};
    noSetHeaderCommonPost(params, std::move(done), RemindStudentConfirmPath, std::move(pod));
}

void KivHttpManager::requestDeleteClusterNotice(quint64 publisherUid, quint64 contentId, quint64 clusterId, Done done,
                                                QSharedPointer<CommonPostParamPod> pod)
{
    // The three ids are neighbouring parameters of the same type, so the compiler will not notice
    // if a caller swaps them; the order is publisher, notice, class.
    const QMap<QString, QVariant> params{{QStringLiteral("uid"), publisherUid},
                                         {QStringLiteral("cid"), contentId},
                                         {QStringLiteral("group_id"), clusterId}};
    noSetHeaderCommonPost(params, std::move(done), DeleteClusterNoticePath, std::move(pod));
}

const QString KivHttpManager::SchoolAuthInfoPath = QStringLiteral("/kivbase/api/school/getAuthInfo");

void KivHttpManager::requestGetSchoolAuthInfo(quint64 schoolId, Done done, QSharedPointer<CommonPostParamPod> pod)
{
    noSetHeaderCommonPost({{QStringLiteral("sid"), QString::number(schoolId)}}, std::move(done), SchoolAuthInfoPath,
                          std::move(pod));
}

// ---- Lessons ----

const QString KivHttpManager::AddTemporaryClassStudentPath =
    QStringLiteral("/api/nembrix.api.php?action=addTemporaryClassStudent");
const QString KivHttpManager::AddClassStudentPath = QStringLiteral("/kivbase/api/course/lesson/addStudent");

void KivHttpManager::requestAddClassStudent(const QString &extra, quint64 schoolId, quint64 courseId,
                                            quint64 lessonId, const QString &memberJson, Done done,
                                            QSharedPointer<CommonPostParamPod> pod)
{
    // The mark is not sent and not handed to done either. A caller that needs it with the reply
    // must capture it in its callback.
    Q_UNUSED(extra)
    const QMap<QString, QVariant> params{{QStringLiteral("sid"), QString::number(schoolId)},
                                         {QStringLiteral("course_id"), QString::number(courseId)},
                                         {QStringLiteral("class_id"), QString::number(lessonId)},
                                         {QStringLiteral("students"), memberJson}};
    noSetHeaderCommonPost(params, std::move(done), AddClassStudentPath, std::move(pod));
}

const QString KivHttpManager::AddMeetingClassStudentPath = QStringLiteral("/kivbase/api/meeting/addClassStudent");

void KivHttpManager::requestAddMeetingClassStudent(quint64 schoolId, quint64 courseId, quint64 lessonId,
                                                   const QString &memberJson, Done done,
                                                   QSharedPointer<CommonPostParamPod> pod)
{
    // The same kind of JSON text goes under "members" here but under "students" in
    // requestAddClassStudent, so the two field maps are not interchangeable.
    const QMap<QString, QVariant> params{{QStringLiteral("sid"), QString::number(schoolId)},
                                         {QStringLiteral("course_id"), QString::number(courseId)},
                                         {QStringLiteral("class_id"), QString::number(lessonId)},
                                         {QStringLiteral("members"), memberJson}};
    noSetHeaderCommonPost(params, std::move(done), AddMeetingClassStudentPath, std::move(pod));
}

// ---- Cloud files of class notices ----

const QString KivHttpManager::CloudFilesInfoPath = QStringLiteral("/cloudspace/api/appendix/getFiles");
const QString KivHttpManager::CloudFilesTransitionStatePath =
    QStringLiteral("/cloudspace/api/appendix/getFilesTransitionState");

// ---- Class members ----

const QString KivHttpManager::DelCourseStudentPath = QStringLiteral("/kivbase/api/course/student/delete");
const QString KivHttpManager::DelCourseAuditPath = QStringLiteral("/kivbase/api/course/audit/delete");
const QString KivHttpManager::DelCourseTeacherPath = QStringLiteral("/kivbase/api/course/teacher/delete");

namespace {

// Shared by the removal of students and of auditors, which differ only in their path. Uids 7 and 9
// become "7,9". An empty list gives an empty text and its field is still sent, so a removal by uid
// alone carries an empty "mobiles". Entries must hold no comma themselves, as nothing is escaped.
QMap<QString, QVariant> removalFields(quint64 schoolId, quint64 courseId, const QStringList &telephones,
                                      const QList<quint64> &uids)
{
    QStringList uidTexts;
    for (quint64 uid : uids)
        uidTexts << QString::number(uid);
    return {{QStringLiteral("sid"), QString::number(schoolId)},
            {QStringLiteral("course_id"), QString::number(courseId)},
            {QStringLiteral("mobiles"), telephones.join(QLatin1Char(','))},
            {QStringLiteral("uids"), uidTexts.join(QLatin1Char(','))}};
}

} // namespace

void KivHttpManager::requestDelCourseStudent(quint64 schoolId, quint64 courseId, const QStringList &telephones,
                                             const QList<quint64> &uids, Done done,
                                             QSharedPointer<CommonPostParamPod> pod)
{
    noSetHeaderCommonPost(removalFields(schoolId, courseId, telephones, uids), std::move(done), DelCourseStudentPath,
                          std::move(pod));
}

void KivHttpManager::requestDelCourseAudit(quint64 schoolId, quint64 courseId, const QStringList &telephones,
                                           const QList<quint64> &uids, Done done,
                                           QSharedPointer<CommonPostParamPod> pod)
{
    noSetHeaderCommonPost(removalFields(schoolId, courseId, telephones, uids), std::move(done), DelCourseAuditPath,
                          std::move(pod));
}

void KivHttpManager::requestDelCourseTeacher(quint64 schoolId, quint64 courseId, quint64 uid, Done done,
                                             QSharedPointer<CommonPostParamPod> pod)
{
    // The key is the singular "uid" with one number, unlike the joined "uids" of removalFields, so
    // one call removes one teacher.
    const QMap<QString, QVariant> fields{{QStringLiteral("sid"), QString::number(schoolId)},
                                         {QStringLiteral("course_id"), QString::number(courseId)},
                                         {QStringLiteral("uid"), QString::number(uid)}};
    noSetHeaderCommonPost(fields, std::move(done), DelCourseTeacherPath, std::move(pod));
}

// ---- Temporary classrooms ----

const QString KivHttpManager::TemporaryClassroomSettingNewPath =
    QStringLiteral("/api/nembrix.api.php?action=getTemporaryClassroomSettingNew");
const QString KivHttpManager::TemporaryClassroomSettingPath =
    QStringLiteral("/api/nembrix.api.php?action=getTemporaryClassroomSetting");
const QString KivHttpManager::CreateTemporaryClassroomPath =
    QStringLiteral("/api/nembrix.api.php?action=createTemporaryClassroom");

void KivHttpManager::requestCreateTemporaryClassroom(quint64 sid, quint64 courseId, int classroomType,
                                                     quint64 teacherUid, int onStageCount, const QString &membersJson,
                                                     const QVariant &extra, const QString &name,
                                                     const QVariant &mode, const QVariant &timeLength,
                                                     const QString &trackJson, Done done,
                                                     QSharedPointer<CommonPostParamPod> pod)
{
    Q_UNUSED(extra)
    QMap<QString, QVariant> params{{QStringLiteral("SID"), QString::number(sid)},
                                   {QStringLiteral("clientCourseId"), QString::number(courseId)},
                                   {QStringLiteral("temporaryClassroomType"), QString::number(classroomType)},
                                   {QStringLiteral("teacherUID"), QString::number(teacherUid)},
                                   {QStringLiteral("onStageCount"), QString::number(onStageCount)},
                                   {QStringLiteral("members"), membersJson},
                                   {QStringLiteral("track"), trackJson}};
    // These three fields are left out when not given, which is different from sending an empty or
    // zero value. For mode and timeLength the test is whether the QVariant is valid: QVariant(0)
    // is sent as "0", QVariant() is not sent at all. A valid value that is not a number also goes
    // out as "0", because toLongLong returns 0 for it.
    if (!name.isEmpty())
        params.insert(QStringLiteral("tmpClassroomName"), name);
    if (mode.isValid())
        params.insert(QStringLiteral("tmpClassroomMode"), QString::number(mode.toLongLong()));
    if (timeLength.isValid())
        params.insert(QStringLiteral("classroomTimeLength"), QString::number(timeLength.toLongLong()));
    noSetHeaderCommonPost(params, std::move(done), CreateTemporaryClassroomPath, std::move(pod));
}

// ---- Adding students ----

const QString KivHttpManager::AddCourseStudentPath = QStringLiteral("/kivbase/api/course/student/add");

void KivHttpManager::requestAddCourseStudent(quint64 schoolId, quint64 courseId, const QString &studentsJson,
                                             Done done, QSharedPointer<CommonPostParamPod> pod)
{
    const QMap<QString, QVariant> fields{{QStringLiteral("sid"), QString::number(schoolId)},
                                         {QStringLiteral("course_id"), QString::number(courseId)},
                                         {QStringLiteral("students"), studentsJson}};
    noSetHeaderCommonPost(fields, std::move(done), AddCourseStudentPath, std::move(pod));
}

// ---- Course fields ----

const QString KivHttpManager::EditCoursePath = QStringLiteral("/kivbase/api/course/edit");

void KivHttpManager::requestEditCourse(quint64 schoolId, quint64 courseId, int field, const QVariant &value, Done done,
                                       QSharedPointer<CommonPostParamPod> pod)
{
    // QVariant turns a string list into text only if it has exactly one entry, so lists need their
    // own branch. The entries "a" and "b" are sent as ["a","b"], a single "a" as ["a"] and an
    // empty list as []. The list must be a QStringList to be recognised; a number such as 5 is
    // sent as "5".
    QString text = value.toString();
    if (value.type() == QVariant::StringList)
        text = QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(value.toStringList())).toJson(QJsonDocument::Compact));
    const QMap<QString, QVariant> fields{{QStringLiteral("sid"), QString::number(schoolId)},
                                         {QStringLiteral("course_id"), QString::number(courseId)},
                                         {QStringLiteral("field"), QString::number(field)},
                                         {QStringLiteral("value"), text}};
    noSetHeaderCommonPost(fields, std::move(done), EditCoursePath, std::move(pod));
}

// ---- Class notices' confirmation ----

const QString KivHttpManager::ClusterNoticeConfirmPath = QStringLiteral("/kivbase/api/class/notice/confim");
