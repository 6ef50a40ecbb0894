/*
 * Reads a notice's confirmation state from two sources, a details reply and a push, and reduces it
 * to numbers and uid lists. readInt() is the base of the number checks, and readCount() narrows it
 * to counts. listedPeople() works on what readDetails() returned, whose lists may still hold
 * duplicates.
 */
#include "notices/ClusterNoticeStateReply.h"

#include "notices/ClusterNoticeReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A value that is no array gives an empty list, and bad entries are skipped one by one, so a
// single broken uid does not cost the others.
std::vector<quint64> uidsOf(const QJsonValue &list)
{
    std::vector<quint64> uids;
    const QJsonArray array = list.toArray();
    uids.reserve(std::size_t(array.size()));
    int dropped = 0;
    for (const QJsonValue &entry : array) {
        const quint64 uid = ClusterNoticeReply::readId(entry);
        if (uid != 0)
            uids.push_back(uid);
        else
            ++dropped;
    }
    if (dropped != 0)
        qWarning() << "notice state: entries that are no uid left out:" << dropped;
    return uids;
}

} // namespace

int ClusterNoticeStateReply::readInt(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double outside int's range is
    // undefined behaviour in C++.
    if (std::trunc(number) != number || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return fallback;
    return int(number);
}

int ClusterNoticeStateReply::readCount(const QJsonValue &value)
{
    const int count = readInt(value, -1);
    return count >= 0 ? count : -1;
}

ClusterNoticeStateReply::Details ClusterNoticeStateReply::readDetails(const QJsonObject &data)
{
    Details details;
    const int isConfirm = readInt(data.value(QStringLiteral("is_confim")), -1);
    details.isConfirm = isConfirm == 0 || isConfirm == 1 ? isConfirm : -1;
    details.confirmTotal = readCount(data.value(QStringLiteral("confim_total")));
    details.total = readCount(data.value(QStringLiteral("total")));
    const QJsonValue confirmed = data.value(QStringLiteral("confim_list"));
    const QJsonValue unconfirmed = data.value(QStringLiteral("unconfim_list"));
    details.confirmUids = uidsOf(confirmed);
    details.unconfirmUids = uidsOf(unconfirmed);
    // Tells a reply with empty lists from one with no lists at all, which the two vectors alone
    // cannot show.
    details.listed = confirmed.isArray() || unconfirmed.isArray();
    return details;
}

ClusterNoticeStateReply::People ClusterNoticeStateReply::listedPeople(const Details &details)
{
    People people;
    const auto has = [](const std::vector<quint64> &uids, quint64 uid) {
        return std::find(uids.begin(), uids.end(), uid) != uids.end();
    };
    // The confirmed list goes first, since the second loop tests against it. Confirmed 5, 5, 7 and
    // unconfirmed 7, 9, 9 give confirmed 5, 7 and unconfirmed 9.
    for (const quint64 uid : details.confirmUids) {
        if (!has(people.confirmed, uid))
            people.confirmed.push_back(uid);
    }
    for (const quint64 uid : details.unconfirmUids) {
        if (!has(people.confirmed, uid) && !has(people.unconfirmed, uid))
            people.unconfirmed.push_back(uid);
    }
    return people;
}

ClusterNoticeStateReply::Push ClusterNoticeStateReply::readPush(const QByteArray &appendix)
{
    Push push;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(appendix, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return push;
    push.isObject = true;
    const QJsonObject body = document.object();
    push.option = readInt(body.value(QStringLiteral("option")), -1);
    const QJsonObject data = body.value(QStringLiteral("data")).toObject();
    push.contentId = ClusterNoticeReply::readId(data.value(QStringLiteral("contentId")));
    const int confirmNum = readCount(data.value(QStringLiteral("confirmNum")));
    const int total = readCount(data.value(QStringLiteral("total")));
    // One count without the other is not used: confirmNum and total then both stay 0 and hasCounts
    // stays false.
    push.hasCounts = confirmNum >= 0 && total >= 0;
    if (push.hasCounts) {
        push.confirmNum = confirmNum;
        push.total = total;
    }
    return push;
}
