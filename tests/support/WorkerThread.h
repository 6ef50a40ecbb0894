#pragma once

#include <QObject>
#include <QSemaphore>
#include <QThread>

// A QObject living in a thread of its own, with a running event loop: the context of work that
// must run in another thread.
struct WorkerThread
{
    WorkerThread()
    {
        object = new QObject;
        object->moveToThread(&thread);
        thread.start();
    }
    ~WorkerThread()
    {
        release();
        thread.quit();
        thread.wait();
        delete object;
    }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Keeps the worker's event loop busy until release(), so nothing queued to it runs.
    void block()
    {
        blocked = true;
        QMetaObject::invokeMethod(
            object, [this] { gate.acquire(); }, Qt::QueuedConnection);
    }
    void release()
    {
        if (blocked)
            gate.release();
        blocked = false;
    }

    QThread thread;
    QObject *object = nullptr;
    QSemaphore gate;
    bool blocked = false;
};
