/*
 * Keeps usage events in memory in the order of their arrival, in one tracker shared through
 * instance(). Its clear() empties the events and the page and chat values together, so one run
 * leaves nothing to the next.
 */
#include "KivTrack.h"

#include <KivCommonEngine/StandIn.h>

KivTrack *KivTrack::instance()
{
    static KivTrack *tracker = new KivTrack;
    return tracker;
}

KivTrack::KivTrack(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { clear(); });
}

void KivTrack::track(const QString &event, const QMap<QString, QVariant> &properties)
{
    m_events.append(TrackEvent{event, properties});
}

QList<TrackEvent> KivTrack::events(const QString &name) const
{
    // An empty name means no filter.
    if (name.isEmpty())
        return m_events;
    QList<TrackEvent> result;
    for (const TrackEvent &event : m_events) {
        if (event.name == name)
            result.append(event);
    }
    return result;
}

void KivTrack::clear()
{
    m_events.clear();
    m_enterClassForwardPage.clear();
    m_enterChatForwardPage.clear();
    m_currentChatInfo.clear();
    m_enterCoursePageForwardPage.clear();
    m_classContactsForwardPage.clear();
}
