#pragma once

#include "kivcommonengine_export.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantList>

// One call that the plug-in made on a stand-in engine.
struct KIVCOMMONENGINE_EXPORT EngineCall
{
    QString name;
    QVariantList args;
};

// Keeps the calls made on a stand-in so that tests can check what the plug-in asked for.
// Safe from any thread: some engine calls come from worker threads.
class KIVCOMMONENGINE_EXPORT CallRecorder
{
public:
    void record(const QString &name, const QVariantList &args = {});
    // Every call, or only those of one name, oldest first.
    QList<EngineCall> calls(const QString &name = QString()) const;
    int count(const QString &name) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<EngineCall> m_calls;
};
