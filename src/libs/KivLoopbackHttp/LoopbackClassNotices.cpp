#include "LoopbackClassNotices.h"

#include "LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QString LoopbackClassNotices::CreatePath = QStringLiteral("/kivbase/api/class/notice/multiCreate");
const QString LoopbackClassNotices::DetailPath = QStringLiteral("/kivbase/api/class/notice/detail");

namespace {

QByteArray answer(int errorNo, const QString &error, const QJsonObject &data = {})
{
    const QJsonObject body{{QStringLiteral("error_info"),
                            QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), error}}},
                           {QStringLiteral("data"), data}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

LoopbackClassNotices::LoopbackClassNotices(LoopbackHttpServer *server)
{
    server->setAnswerer(CreatePath, [this](const LoopbackHttpRequest &request) { return create(request); });
    server->setAnswerer(DetailPath, [this](const LoopbackHttpRequest &request) { return detail(request); });
}

void LoopbackClassNotices::addNotice(const Notice &notice)
{
    m_notices.insert(notice.contentId, notice);
    m_nextId = qMax(m_nextId, notice.contentId + 1);
}

QByteArray LoopbackClassNotices::create(const LoopbackHttpRequest &request)
{
    if (m_createAnswer != Done)
        return answer(m_createAnswer, QStringLiteral("refused"));
    const QJsonDocument classes = QJsonDocument::fromJson(request.form.value(QStringLiteral("sub_form")).toUtf8());
    if (!classes.isArray() || classes.array().isEmpty())
        return answer(BadRequest, QStringLiteral("no classes"));
    QList<Notice> created;
    for (const QJsonValue &entry : classes.array()) {
        const QJsonObject object = entry.toObject();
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
        created.append(notice);
    }
    QJsonObject data;
    for (Notice &notice : created) {
        notice.contentId = m_nextId++;
        m_notices.insert(notice.contentId, notice);
        if (!m_dropped.contains(notice.classId))
            data.insert(QString::number(notice.classId), QString::number(notice.contentId));
    }
    return answer(Done, QString(), data);
}

QByteArray LoopbackClassNotices::detail(const LoopbackHttpRequest &request) const
{
    const auto found = m_notices.find(request.form.value(QStringLiteral("cid")).toULongLong());
    if (found == m_notices.end())
        return answer(NoSuchNotice, QStringLiteral("no such notice"));
    const QJsonObject data{{QStringLiteral("group_id"), QString::number(found->classId)},
                           {QStringLiteral("content"), found->content},
                           {QStringLiteral("is_confim"), found->isConfirm},
                           {QStringLiteral("is_top"), found->isTop},
                           {QStringLiteral("files"), found->files}};
    return answer(Done, QString(), data);
}
