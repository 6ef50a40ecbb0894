#pragma once

#include "kivserverproxy_export.h"

#include "CustomMessageInformResponse.h"

#include <QList>
#include <QObject>

// The host's server proxy as the plug-in hears it: the inform messages the service pushes.
// Stand-in: a test or the demo hands it a push (deliverNoticeInform), which it keeps and
// announces on a later turn of the event loop, as the real proxy's network thread would.
class KIVSERVERPROXY_EXPORT ServerProxySignals : public QObject
{
    Q_OBJECT
public:
    static ServerProxySignals *instance();

    // ---- Feeding (tests and the demo) ----
    // The service pushed a reminder or confirmation inform message: kept, then announced by
    // responseNoticeRemindAndConfirmInform on a later turn.
    void deliverNoticeInform(const CustomMessageInformResponse &inform);
    // Every push delivered so far, oldest first.
    QList<CustomMessageInformResponse> delivered() const { return m_delivered; }

signals:
    // A reminder or confirmation inform message of the service (class notices' counts).
    void responseNoticeRemindAndConfirmInform(CustomMessageInformResponse inform);

private:
    explicit ServerProxySignals(QObject *parent = nullptr);
    void reset();

    QList<CustomMessageInformResponse> m_delivered;
    quint64 m_generation = 0; // pushes announced after a reset are dropped
};
