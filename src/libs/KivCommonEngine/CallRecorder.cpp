/*
 * Appends calls to one list under a mutex and hands out copies, so a caller can walk a result
 * while other threads record.
 */
#include "CallRecorder.h"

#include <QMutexLocker>

void CallRecorder::record(const QString &name, const QVariantList &args)
{
    QMutexLocker locker(&m_mutex);
    m_calls.append(EngineCall{name, args});
}

QList<EngineCall> CallRecorder::calls(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    if (name.isEmpty())
        return m_calls;
    QList<EngineCall> result;
    for (const EngineCall &call : m_calls) {
        if (call.name == name)
            result.append(call);
    }
    return result;
}

int CallRecorder::count(const QString &name) const
{
    // Takes no lock itself: calls() locks the non-recursive mutex, and locking twice would
    // deadlock.
    return calls(name).size();
}

void CallRecorder::clear()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}
