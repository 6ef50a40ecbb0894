#pragma once

#include <KivCoreEngine/CoreEngine.h>

#include <QDateTime>
#include <QTimer>

// What the invitation rows share of time: the end read on the core engine's clock, and the
// status timer that checks it every 5 s until the row has ended.
namespace InvitationClock {

constexpr int CheckIntervalMs = 5000;

// Seconds since the start on the engine's clock (negative before it).
inline qint64 secondsSince(qint64 start)
{
    return QDateTime::fromSecsSinceEpoch(start).secsTo(KivEngine::CoreEngine::instance()->currentDateTime());
}

inline bool hasEnded(qint64 start, qint64 duration)
{
    return secondsSince(start) >= duration;
}

// A timer without parent (the row hands it to deleteLater), running check every 5 s.
template<class Row>
QTimer *startStatusTimer(Row *row, void (Row::*check)())
{
    auto *timer = new QTimer;
    timer->setInterval(CheckIntervalMs);
    QObject::connect(timer, &QTimer::timeout, row, check);
    timer->start();
    return timer;
}

} // namespace InvitationClock
