#pragma once

#include "kivpluginpool_export.h"

#include <QList>
#include <QObject>
#include <QReadLocker>
#include <QReadWriteLock>

// The host's object pool: the objects that plug-ins publish for one another.
class KIVPLUGINPOOL_EXPORT Extension : public QObject
{
    Q_OBJECT
public:
    static Extension *instance();

    // Read under listLock() (for reading).
    const QList<QObject *> &allObjects() const { return m_objects; }
    QReadWriteLock *listLock() const { return &m_lock; }

    // Publishing; an object leaves the pool by itself when it is destroyed.
    void addObject(QObject *object);
    void removeObject(QObject *object);
    // Empties the pool (tests).
    void reset();

private:
    explicit Extension(QObject *parent = nullptr);

    mutable QReadWriteLock m_lock;
    QList<QObject *> m_objects;
};

// The first object of the host's pool that is a T, or null.
template<typename T>
T *findPoolObject()
{
    Extension *pool = Extension::instance();
    QReadLocker locker(pool->listLock());
    for (QObject *object : pool->allObjects()) {
        if (T *found = qobject_cast<T *>(object))
            return found;
    }
    return nullptr;
}
