/*
 * Holds the session state other code reads: the user's identity, the two base addresses, per-user
 * settings and a clock. The clock follows the system until m_frozenNow holds a valid time, and
 * serverTime is derived from currentDateTime, so both agree. Setters store first and emit
 * afterwards.
 */
#include "CoreEngine.h"

#include <KivCommonEngine/StandIn.h>
#include <KivUtils/KivNetworkUtil.h>

#include <QUrl>

namespace KivEngine {

CoreEngine *CoreEngine::instance()
{
    static CoreEngine *engine = new CoreEngine;
    return engine;
}

CoreEngine::CoreEngine(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

uint CoreEngine::serverTime() const
{
    return uint(currentDateTime().toSecsSinceEpoch());
}

QDateTime CoreEngine::currentDateTime() const
{
    return m_frozenNow.isValid() ? m_frozenNow : QDateTime::currentDateTime();
}

void CoreEngine::setMe(quint64 uid, const QString &nickname, const QString &telephone)
{
    m_myUid = uid;
    m_myNickname = nickname;
    m_myTelephone = telephone;
}

void CoreEngine::setBaseUrls(const QString &webBaseUrl, const QString &apiBaseUrl)
{
    // The first address set after start or reset is not a change: going from empty to "a" is
    // silent, from "a" to "b" signals.
    const bool webChanged = !m_webBaseUrl.isEmpty() && m_webBaseUrl != webBaseUrl;
    m_webBaseUrl = webBaseUrl;
    m_apiBaseUrl = apiBaseUrl;
    // The host's network layer addresses the service here.
    KivNetworkUtil::instance()->setBaseUrl(QUrl(apiBaseUrl));
    if (webChanged)
        emit signalWebDataChanged(QString());
}

void CoreEngine::setWebData(const QString &data)
{
    emit signalWebDataChanged(data);
}

void CoreEngine::reconnect()
{
    emit signalBasicReconnected();
}

void CoreEngine::setClock(const QDateTime &now)
{
    m_frozenNow = now;
    emit clockMoved();
}

void CoreEngine::advanceClock(qint64 seconds)
{
    // A running clock is first frozen at the present moment. From a clock set to 12:00:00, 90
    // seconds lead to 12:01:30, and it stays there.
    if (!m_frozenNow.isValid())
        m_frozenNow = QDateTime::currentDateTime();
    m_frozenNow = m_frozenNow.addSecs(seconds);
    emit clockMoved();
}

void CoreEngine::useSystemClock()
{
    m_frozenNow = QDateTime();
    emit clockMoved();
}

void CoreEngine::reset()
{
    // No signal is emitted here, not even clockMoved, and the base URL given to KivNetworkUtil is
    // left as it was.
    m_myUid = 0;
    m_myNickname.clear();
    m_myTelephone.clear();
    m_webBaseUrl.clear();
    m_apiBaseUrl.clear();
    m_actionBlocked = false;
    m_frozenNow = QDateTime();
    m_userConfig.clear();
}

} // namespace KivEngine
