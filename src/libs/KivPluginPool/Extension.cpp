/*
 * Keeps a process-wide list of borrowed object pointers, each tied to one connection to its
 * destroyed signal, which takes a dying object out again. List changes happen under the write
 * lock; the connections are made and cut after it is released.
 */
#include "Extension.h"

#include <KivCommonEngine/StandIn.h>

#include <QWriteLocker>

Extension *Extension::instance()
{
    static Extension *pool = new Extension;
    return pool;
}

Extension::Extension(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void Extension::addObject(QObject *object)
{
    if (!object)
        return;
    {
        QWriteLocker locker(&m_lock);
        // A second add stops here, so an object never gets two connections.
        if (m_objects.contains(object))
            return;
        m_objects << object;
    }
    connect(object, &QObject::destroyed, this, [this](QObject *gone) { removeObject(gone); });
}

void Extension::removeObject(QObject *object)
{
    if (!object)
        return;
    {
        QWriteLocker locker(&m_lock);
        if (!m_objects.removeAll(object))
            return;
    }
    disconnect(object, &QObject::destroyed, this, nullptr);
}

void Extension::reset()
{
    QList<QObject *> objects;
    {
        QWriteLocker locker(&m_lock);
        objects.swap(m_objects);
    }
    for (QObject *object : objects)
        disconnect(object, &QObject::destroyed, this, nullptr);
}
