/*
 * Keeps each push and announces it from a zero timer, while a generation counter shared with
 * reset() cancels announcements still waiting.
 */
#include "ServerProxySignals.h"

#include <KivCommonEngine/StandIn.h>

#include <QTimer>
#include <QtDebug>

ServerProxySignals *ServerProxySignals::instance()
{
    static ServerProxySignals *proxy = new ServerProxySignals;
    return proxy;
}

ServerProxySignals::ServerProxySignals(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<CustomMessageInformResponse>();
    StandIn::adopt(this, [this]() { reset(); });
}

void ServerProxySignals::deliverNoticeInform(const CustomMessageInformResponse &inform)
{
    qInfo() << "server push, tag:" << inform.GetTag() << "appendix length:" << inform.GetAppendixData().size();
    m_delivered.append(inform);
    // Copied now and compared when the timer fires: a push taken at generation 0 finds 1 after a
    // reset and is not announced.
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation, inform]() {
        if (generation == m_generation)
            emit responseNoticeRemindAndConfirmInform(inform);
    });
}

void ServerProxySignals::reset()
{
    ++m_generation;
    m_delivered.clear();
}
