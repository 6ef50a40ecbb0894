#include "ChatMessageShieldingItem.h"

#include "common/MemberNames.h"
#include "common/OncePerPeriod.h"
#include "common/Translate.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

using namespace KivEngine;
using namespace KivChat;

namespace {

// The block time: the clock today, "yesterday", a weekday within the week, else the date.
QString formatOperTime(uint seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds);
    const QDateTime now = CoreEngine::instance()->currentDateTime();
    const qint64 d = t.date().daysTo(now.date());
    const QString clock = KivUtils::toString(t, QStringLiteral("hh:mm"));
    if (d == 0)
        return clock;
    if (d == 1)
        return trId("ID_yesterday") + QLatin1Char(' ') + clock;
    if (d >= 2 && d <= 7) {
        const QString lang = KivSettings::instance()->getUiLang().left(2);
        if (lang == QLatin1String("zh"))
            return KivUtils::toString(t, QStringLiteral("dddd ")) + clock;
        if (lang == QLatin1String("en") && t.date().dayOfWeek() == Qt::Tuesday)
            return QStringLiteral("Tues ") + clock;
        if (lang == QLatin1String("en") && t.date().dayOfWeek() == Qt::Thursday)
            return QStringLiteral("Thur ") + clock;
        return KivUtils::toString(t, QStringLiteral("ddd ")) + clock;
    }
    if (t.date().year() == now.date().year())
        return KivUtils::toString(t, QStringLiteral("MM/dd hh:mm"));
    if (KivSettings::instance()->getUiLocaleLang().language() == QLocale::Chinese)
        return KivUtils::toString(t, QStringLiteral("yyyy/MM/dd hh:mm"));
    return KivUtils::toString(t, QStringLiteral("MM/dd/yyyy hh:mm"));
}

} // namespace

ChatMessageShieldingItem::ChatMessageShieldingItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageShieldingItem::analyzeMessage()
{
    m_text = m_chatMessage ? generateDisplay(m_chatMessage->extra(), m_chatMessage->clusterID()) : QString();
}

ChatMessageItem::ItemType ChatMessageShieldingItem::type() const
{
    return ItemType::Shielding;
}

QString ChatMessageShieldingItem::generateDisplay(const QString &extra, const ClusterID &cid)
{
    const QJsonDocument doc = QJsonDocument::fromJson(extra.toUtf8());
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("opUID"))) {
        // Also called while the conversation list paints: say it once in a while.
        const QString warning = QStringLiteral("blocked message without its operator, cid %1").arg(cid.toString());
        KIV_WARNING_ONCE_PER(300, warning) << warning;
        return QString();
    }
    const QJsonObject object = doc.object();
    const quint64 opUid = object.value(QStringLiteral("opUID")).toVariant().toULongLong();
    const uint opTime = object.value(QStringLiteral("opTime")).toVariant().toUInt();
    if (opUid == CoreEngine::instance()->myUid())
        return trId("ID_ChatMessageShielding_BlockedMessage").arg(formatOperTime(opTime));
    // The name and the time at once: a name holding "%2" must not take the time's place.
    return trId("ID_ChatMessageShielding_SomeBodyBlockedMessage").arg(getOperName(opUid, cid), formatOperTime(opTime));
}

QString ChatMessageShieldingItem::getOperName(quint64 uid, const ClusterID &cid)
{
    const QString yours = trId("ID_yours");
    if (uid == CoreEngine::instance()->myUid())
        return yours;
    if (cid.type() == ClusterType::Private)
        return ContactsEngine::instance()->displayName(cid, true);
    return memberName(cid, uid, MemberNameOptions::nickname().logged()).value_or(yours);
}
