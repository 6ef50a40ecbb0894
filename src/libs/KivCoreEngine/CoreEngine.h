#pragma once

#include "kivcoreengine_export.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace KivEngine {

// The signed-in user, the service's addresses and the server clock.
class KIVCOREENGINE_EXPORT CoreEngine : public QObject
{
    Q_OBJECT
public:
    static CoreEngine *instance();

    quint64 myUid() const { return m_myUid; }
    QString myNickname() const { return m_myNickname; }
    QString myDisplayName() const { return m_myNickname; }
    QString myTelephone() const { return m_myTelephone; }
    QString webBaseUrl() const { return m_webBaseUrl; }
    QString apiBaseUrl() const { return m_apiBaseUrl; }
    bool isActionBlocked() const { return m_actionBlocked; }
    // A per-user setting kept by the engine, or the default.
    QVariant userConfig(const QString &key, const QVariant &defaultValue = QVariant()) const
    {
        return m_userConfig.value(key, defaultValue);
    }

    // Seconds since the epoch on the server's clock.
    uint serverTime() const;
    QDateTime currentDateTime() const;

    // Feeding the stand-in (host start-up, tests, demo).
    void setMe(quint64 uid, const QString &nickname, const QString &telephone = QString());
    // signalWebDataChanged when the web address changes.
    void setBaseUrls(const QString &webBaseUrl, const QString &apiBaseUrl);
    void setActionBlocked(bool blocked) { m_actionBlocked = blocked; }
    void setUserConfig(const QString &key, const QVariant &value) { m_userConfig.insert(key, value); }
    // Freezes the clock at a time; advanceClock moves a frozen clock on. Each announces the
    // move with clockMoved, which the course engine's lesson timers follow.
    void setClock(const QDateTime &now);
    void advanceClock(qint64 seconds);
    // Back to the wall clock.
    void useSystemClock();
    bool isClockFrozen() const { return m_frozenNow.isValid(); }
    // The connection to the server came back: signalBasicReconnected.
    void reconnect();
    // The host's web data (a JSON text the service handed down): signalWebDataChanged.
    void setWebData(const QString &data);
    void reset();

signals:
    void signalBasicReconnected();
    // The host's web data changed (a JSON text; the web address moved: empty).
    void signalWebDataChanged(const QString &data);
    // Stand-in only: the clock was set or moved.
    void clockMoved();

private:
    explicit CoreEngine(QObject *parent = nullptr);

    quint64 m_myUid = 0;
    QString m_myNickname;
    QString m_myTelephone;
    QString m_webBaseUrl;
    QString m_apiBaseUrl;
    bool m_actionBlocked = false;
    QDateTime m_frozenNow; // invalid: wall clock
    QVariantMap m_userConfig;
};

} // namespace KivEngine
