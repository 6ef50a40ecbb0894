#pragma once

#include "kivchatengine_export.h"

#include <QObject>

#include <vector>

// Whether the homework and exam records of the user's courses have been synchronised.
class KIVCHATENGINE_EXPORT TaskSyncManager : public QObject
{
    Q_OBJECT
public:
    static TaskSyncManager *instance();

    bool isSynced() const { return m_synced; }

    // Feeding the stand-in: the synchronisation of these courses has ended.
    void completeSync(const std::vector<quint64> &courseIds);
    void reset();

signals:
    void syncComplete(const std::vector<quint64> &courseIds);

private:
    explicit TaskSyncManager(QObject *parent = nullptr);

    bool m_synced = false;
};
