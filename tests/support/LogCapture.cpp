/*
 * Routes Qt's one process-wide message handler to the innermost live capture. Each capture stores
 * a record, then passes it outward to the enclosing capture or, at the outermost, to the handler
 * installed before, unless told not to chain. A recursive lock guards the pointer to the innermost
 * capture and the records.
 */
#include "LogCapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Records may come from worker threads.
QRecursiveMutex &lock()
{
    static QRecursiveMutex mutex;
    return mutex;
}

LogCapture *current = nullptr;

} // namespace

LogCapture::LogCapture(bool chainToPrevious)
    : m_chain(chainToPrevious)
{
    QMutexLocker locker(&lock());
    m_previous = qInstallMessageHandler(&LogCapture::handle);
    // Calling the shared handler from deliver would come back to the current capture and recurse
    // without end.
    if (m_previous == &LogCapture::handle) {
        // Nested: chain to the outer capture directly, not through the shared handler.
        m_outer = current;
        m_previous = nullptr;
    }
    current = this;
}

LogCapture::~LogCapture()
{
    QMutexLocker locker(&lock());
    current = m_outer;
    // An outer capture still needs the shared handler; only the outermost puts the earlier one
    // back.
    qInstallMessageHandler(m_outer ? &LogCapture::handle : m_previous);
}

QList<LogCapture::Record> LogCapture::records() const
{
    QMutexLocker locker(&lock());
    return m_records;
}

QList<LogCapture::Record> LogCapture::records(QtMsgType type) const
{
    QList<Record> result;
    for (const Record &r : records()) {
        if (r.type == type)
            result << r;
    }
    return result;
}

QList<LogCapture::Record> LogCapture::containing(const QString &text) const
{
    QList<Record> result;
    for (const Record &r : records()) {
        if (r.message.contains(text))
            result << r;
    }
    return result;
}

void LogCapture::clear()
{
    QMutexLocker locker(&lock());
    m_records.clear();
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker locker(&lock());
    // Null when a thread waited for the lock while the last capture was being destroyed.
    if (current)
        current->deliver(type, context, message);
}

void LogCapture::deliver(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Record r;
    r.type = type;
    r.message = message;
    r.file = QString::fromUtf8(context.file);
    r.line = context.line;
    r.function = QString::fromUtf8(context.function);
    r.category = QString::fromUtf8(context.category);
    m_records << r;
    // Without chaining, outer captures miss the record too.
    if (!m_chain)
        return;
    if (m_outer)
        m_outer->deliver(type, context, message);
    else if (m_previous)
        m_previous(type, context, message);
}
