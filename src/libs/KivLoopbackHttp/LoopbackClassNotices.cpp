/*
 * Plays the notice service in memory: the constructor binds five paths to handlers, which read
 * form fields and reply in one JSON envelope of "error_info" and "data". Notices live in m_notices
 * under their content id, put there by create and addNotice. confirm moves a recipient between a
 * notice's two lists, and remove takes the notice out but keeps its id in m_deleted, so that later
 * requests can tell a deleted notice from an unknown one. A refusal set beforehand is answered
 * before any notice is touched.
 */
#include "LoopbackClassNotices.h"

#include "LoopbackHttpServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QString LoopbackClassNotices::CreatePath = QStringLiteral("/kivbase/api/class/notice/multiCreate");
const QString LoopbackClassNotices::DetailPath = QStringLiteral("/kivbase/api/class/notice/detail");
const QString LoopbackClassNotices::ConfirmPath = QStringLiteral("/kivbase/api/class/notice/confim");
const QString LoopbackClassNotices::RemindPath = QStringLiteral("/kivbase/api/class/notice/remind");
const QString LoopbackClassNotices::DeletePath = QStringLiteral("/kivbase/api/class/notice/delete");

namespace {

// Success is errno 1 (Done), not 0. "data" is present in refusals too, as an empty object.
QByteArray answer(int errorNo, const QString &error, const QJsonObject &data = {})
{
    const QJsonObject body{{QStringLiteral("error_info"),
                            QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), error}}},
                           {QStringLiteral("data"), data}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QJsonArray uidArray(const QList<quint64> &uids)
{
    QJsonArray array;
    // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53.
    for (quint64 uid : uids)
        array.append(double(uid));
    return array;
}

// Comma-joined decimal uids; anything else in the list is dropped.
QList<quint64> uidList(const QString &joined)
{
    QList<quint64> uids;
    for (const QString &part : joined.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // "12, 0,x,34" gives 12 and 34: blanks around a number are trimmed, and 0 counts as no
        // user. A repeated uid is kept twice.
        bool ok = false;
        const quint64 uid = part.trimmed().toULongLong(&ok);
        if (ok && uid != 0)
            uids.append(uid);
    }
    return uids;
}

} // namespace

LoopbackClassNotices::LoopbackClassNotices(LoopbackHttpServer *server)
{
    // The answerers capture this and call the handlers at request time, so refusals and notices
    // set after construction take effect at once.
    server->setAnswerer(CreatePath, [this](const LoopbackHttpRequest &request) { return create(request); });
    server->setAnswerer(DetailPath, [this](const LoopbackHttpRequest &request) { return detail(request); });
    server->setAnswerer(ConfirmPath, [this](const LoopbackHttpRequest &request) { return confirm(request); });
    server->setAnswerer(RemindPath, [this](const LoopbackHttpRequest &request) { return remind(request); });
    server->setAnswerer(DeletePath, [this](const LoopbackHttpRequest &request) { return remove(request); });
}

void LoopbackClassNotices::addNotice(const Notice &notice)
{
    m_notices.insert(notice.contentId, notice);
    // Keeps generated ids clear of added ones: adding notice 90005 makes the next created one
    // 90006, while adding notice 5 leaves the counter at 90001.
    m_nextId = qMax(m_nextId, notice.contentId + 1);
}

QByteArray LoopbackClassNotices::create(const LoopbackHttpRequest &request)
{
    // Create has a refusal of its own; one set through setAnswer for CreatePath is not consulted
    // here.
    if (m_createAnswer != Done)
        return answer(m_createAnswer, QStringLiteral("refused"));
    const QJsonDocument classes = QJsonDocument::fromJson(request.form.value(QStringLiteral("sub_form")).toUtf8());
    if (!classes.isArray() || classes.array().isEmpty())
        return answer(BadRequest, QStringLiteral("no classes"));
    // Notices are gathered here first and stored only when every class entry has passed. A bad
    // second entry therefore leaves the first class without a notice too, and no content id is
    // used up.
    QList<Notice> created;
    for (const QJsonValue &entry : classes.array()) {
        const QJsonObject object = entry.toObject();
        // "group_id" has to be a JSON number: a missing one or a string falls back to -1 and is
        // refused, as is 0.
        const double classId = object.value(QStringLiteral("group_id")).toDouble(-1);
        if (classId <= 0 || !object.value(QStringLiteral("to_uid")).isString())
            return answer(BadRequest, QStringLiteral("bad class entry"));
        Notice notice;
        notice.classId = quint64(classId);
        notice.content = request.form.value(QStringLiteral("content"));
        notice.isConfirm = request.form.value(QStringLiteral("is_confim")).toInt();
        notice.isTop = request.form.value(QStringLiteral("is_top")).toInt();
        notice.files = request.form.value(QStringLiteral("files"));
        notice.toUids = object.value(QStringLiteral("to_uid")).toString();
        notice.title = request.form.value(QStringLiteral("title"));
        notice.creatorUid = request.form.value(QStringLiteral("uid")).toULongLong();
        notice.createTime = quint32(QDateTime::currentSecsSinceEpoch());
        // All recipients start out unconfirmed. toUids keeps the text as it was sent, while this
        // list holds just the uids that could be parsed.
        notice.unconfirmedUids = uidList(notice.toUids);
        created.append(notice);
    }
    QJsonObject data;
    for (Notice &notice : created) {
        // Ids follow the order of the entries: a first request for two classes gets 90001 and
        // 90002.
        notice.contentId = m_nextId++;
        m_notices.insert(notice.contentId, notice);
        // A dropped class still has its notice stored and its id spent; only the answer stays
        // silent about it. When a class is named twice, both notices are stored but the answer
        // carries the later id.
        if (!m_dropped.contains(notice.classId))
            data.insert(QString::number(notice.classId), QString::number(notice.contentId));
    }
    return answer(Done, QString(), data);
}

QByteArray LoopbackClassNotices::detail(const LoopbackHttpRequest &request) const
{
    if (answerFor(DetailPath) != Done)
        return answer(answerFor(DetailPath), QStringLiteral("refused"));
    const quint64 contentId = request.form.value(QStringLiteral("cid")).toULongLong();
    // Has to come before the lookup: a removed notice is no longer in m_notices and would
    // otherwise be answered as NoSuchNotice.
    if (m_deleted.contains(contentId))
        return answer(Deleted, QStringLiteral("notice deleted"));
    const auto found = m_notices.find(contentId);
    if (found == m_notices.end())
        return answer(NoSuchNotice, QStringLiteral("no such notice"));
    // The totals are derived from the two lists, so they cannot drift apart: with three
    // recipients, one of them confirmed, "total" is 3 and "confim_total" is 1.
    const QJsonObject data{{QStringLiteral("group_id"), QString::number(found->classId)},
                           {QStringLiteral("content"), found->content},
                           {QStringLiteral("title"), found->title},
                           {QStringLiteral("uid"), double(found->creatorUid)},
                           {QStringLiteral("create_at"), double(found->createTime)},
                           {QStringLiteral("is_confim"), found->isConfirm},
                           {QStringLiteral("is_top"), found->isTop},
                           {QStringLiteral("files"), found->files},
                           {QStringLiteral("total"), found->confirmedUids.size() + found->unconfirmedUids.size()},
                           {QStringLiteral("confim_total"), found->confirmedUids.size()},
                           {QStringLiteral("confim_list"), uidArray(found->confirmedUids)},
                           {QStringLiteral("unconfim_list"), uidArray(found->unconfirmedUids)}};
    return answer(Done, QString(), data);
}

QByteArray LoopbackClassNotices::confirm(const LoopbackHttpRequest &request)
{
    QMap<QString, QString> fields;
    for (auto it = request.form.cbegin(); it != request.form.cend(); ++it)
        fields.insert(it.key(), it.value());
    // Logged ahead of every check, so confirmations() also holds the requests that are then
    // refused.
    m_confirmations.append(fields);
    if (answerFor(ConfirmPath) != Done)
        return answer(answerFor(ConfirmPath), QStringLiteral("refused"));
    const quint64 contentId = request.form.value(QStringLiteral("cid")).toULongLong();
    const auto found = m_notices.find(contentId);
    if (m_deleted.contains(contentId))
        return answer(Deleted, QStringLiteral("notice deleted"));
    if (found == m_notices.end())
        return answer(NoSuchNotice, QStringLiteral("no such notice"));
    const quint64 uid = request.form.value(QStringLiteral("uid")).toULongLong();
    // Checked before the removal below, since a confirmed user has left the unconfirmed list and
    // would be answered as not a recipient.
    if (found->confirmedUids.contains(uid))
        return answer(AlreadyConfirmed, QStringLiteral("confirmed already"));
    // removeOne both tests and removes: false means the user was never sent this notice, and
    // nothing has changed. found points into m_notices, so the move takes effect in the stored
    // notice.
    if (!found->unconfirmedUids.removeOne(uid))
        return answer(BadRequest, QStringLiteral("not a recipient"));
    found->confirmedUids.append(uid);
    return answer(Done, QString());
}

QByteArray LoopbackClassNotices::remind(const LoopbackHttpRequest &request)
{
    if (answerFor(RemindPath) != Done)
        return answer(answerFor(RemindPath), QStringLiteral("refused"));
    const quint64 contentId = request.form.value(QStringLiteral("cid")).toULongLong();
    if (m_deleted.contains(contentId))
        return answer(Deleted, QStringLiteral("notice deleted"));
    if (!m_notices.contains(contentId))
        return answer(NoSuchNotice, QStringLiteral("no such notice"));
    // The reminder is kept as the request gave it, with unreadable uids dropped; the notice itself
    // stays as it was.
    Remind remind;
    remind.contentId = contentId;
    remind.classId = request.form.value(QStringLiteral("group_id")).toULongLong();
    remind.className = request.form.value(QStringLiteral("group_name"));
    remind.uids = uidList(request.form.value(QStringLiteral("uids")));
    m_reminds.append(remind);
    return answer(Done, QString());
}

QByteArray LoopbackClassNotices::remove(const LoopbackHttpRequest &request)
{
    if (answerFor(DeletePath) != Done)
        return answer(answerFor(DeletePath), QStringLiteral("refused"));
    const quint64 contentId = request.form.value(QStringLiteral("cid")).toULongLong();
    const auto found = m_notices.find(contentId);
    // A second delete of the same notice is answered Deleted, an id that was never held
    // NoSuchNotice; the error text is the same for both.
    if (found == m_notices.end())
        return answer(m_deleted.contains(contentId) ? Deleted : NoSuchNotice, QStringLiteral("no such notice"));
    if (request.form.value(QStringLiteral("uid")).toULongLong() != found->creatorUid)
        return answer(BadRequest, QStringLiteral("not the publisher"));
    // Erasing invalidates found, so the creator has to be compared before this. The id comes from
    // the request and stays usable.
    m_notices.erase(found);
    m_deleted.append(contentId);
    return answer(Done, QString());
}
