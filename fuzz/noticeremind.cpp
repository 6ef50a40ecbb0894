// The service's reply to a class notice's details, as a teacher's reminder reads it: the
// students of "unconfim_list" it reminds (the unnamed body; a line "@class" after it reads the
// reply without the class's information). Only valid students and auditors of the class are
// chosen, each once, joined with ",".
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatpage/ClusterNoticeActions.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"class"});
    const bool withoutClass = input.section("class").present;
    FuzzHost::resetWorld();
    using namespace KivEngine;
    const ClusterInfoPtr info = withoutClass ? nullptr : ContactsEngine::instance()->clusterInfo(FuzzHost::Class, false);
    const QByteArray body = input.unnamed().body;

    int errorNo = -1;
    const QString students = ClusterNoticeActions::studentsToRemind(body, info, &errorNo);
    const QJsonObject parsed = QJsonDocument::fromJson(body).object();
    KIV_FUZZ_CHECK(errorNo == parsed.value(QStringLiteral("error_info")).toObject().value(QStringLiteral("errno")).toInt(0));
    if (!info) {
        KIV_FUZZ_CHECK(students.isEmpty());
        FuzzHost::finishInput();
        return 0;
    }
    KIV_FUZZ_CHECK(!students.startsWith(QLatin1Char(',')) && !students.endsWith(QLatin1Char(',')));
    QSet<quint64> seen;
    const QStringList ids = students.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        bool number = false;
        const quint64 uid = id.toULongLong(&number);
        KIV_FUZZ_CHECK(number && id == QString::number(uid));
        KIV_FUZZ_CHECK(!seen.contains(uid));
        seen.insert(uid);
        const ClusterMemberInfoPtr member = info->getMember(uid);
        KIV_FUZZ_CHECK(member);
        KIV_FUZZ_CHECK(member->lessonIdentity == ClusterMemberInfo::Student
                       || member->lessonIdentity == ClusterMemberInfo::Auditor);
    }
    FuzzHost::finishInput();
    return 0;
}
