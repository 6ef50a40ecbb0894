/*
 * Turns the service's raw answer into checked values. read() fills the common frame, then
 * readDetails() and createdNoticeId() pick fields out of its data object; both rely on readId(),
 * for which 0 means no id.
 */
#include "notices/ClusterNoticeReply.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

ClusterNoticeReply ClusterNoticeReply::read(const HandlerParam &reply)
{
    ClusterNoticeReply answer;
    if (!reply)
        return answer;
    answer.networkError = reply->networkError();
    answer.error = reply->errorString();
    if (answer.networkError != 0)
        return answer;
    // Text that is no JSON object gives an empty object here, so the lookups below find nothing
    // and errorNo stays -1.
    const QJsonObject body = QJsonDocument::fromJson(reply->responseData()).object();
    const QJsonObject info = body.value(QStringLiteral("error_info")).toObject();
    const QJsonValue errorNo = info.value(QStringLiteral("errno"));
    // A fraction such as 1.5, or the text "1", is not taken as an errno, so isSuccess() stays
    // false.
    if (errorNo.isDouble() && std::trunc(errorNo.toDouble()) == errorNo.toDouble()
        && std::abs(errorNo.toDouble()) < 2147483647.0)
        answer.errorNo = errorNo.toInt();
    if (info.contains(QStringLiteral("error")))
        answer.error = info.value(QStringLiteral("error")).toString();
    answer.data = body.value(QStringLiteral("data")).toObject();
    return answer;
}

quint64 ClusterNoticeReply::readId(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Past 2^53 a double no longer holds every whole number.
        if (number >= 1 && number <= 9007199254740992.0 && std::trunc(number) == number)
            return quint64(number);
        return 0;
    }
    // A decimal text as the service writes one: digits only, no leading zero.
    const QString text = value.toString();
    // The largest quint64, 18446744073709551615, has 20 digits. A larger number of 20 digits
    // passes this test and is refused by toULongLong() through ok.
    if (text.isEmpty() || text.size() > 20 || text.startsWith(QLatin1Char('0')))
        return 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const quint64 id = text.toULongLong(&ok);
    return ok ? id : 0;
}

bool ClusterNoticeReply::readDetails(const QJsonObject &data, Details *details)
{
    const quint64 classId = readId(data.value(QStringLiteral("group_id")));
    if (classId == 0)
        return false;
    details->classId = classId;
    details->content = data.value(QStringLiteral("content")).toString();
    const QJsonValue confirm = data.value(QStringLiteral("is_confim"));
    const QJsonValue top = data.value(QStringLiteral("is_top"));
    // The flags are inverted: 0 means on. The type is tested too, since a missing value would also
    // convert to 0.
    details->confirm = confirm.isDouble() && confirm.toDouble() == 0;
    details->top = top.isDouble() && top.toDouble() == 0;
    details->files = data.value(QStringLiteral("files")).toString();
    return true;
}

quint64 ClusterNoticeReply::createdNoticeId(const QJsonObject &data, quint64 classId)
{
    // The reply is keyed by class id: for class 12 the notice id stands under "12".
    return readId(data.value(QString::number(classId)));
}
