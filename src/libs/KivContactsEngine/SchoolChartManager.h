#pragma once

#include "kivcontactsengine_export.h"

#include <QHash>
#include <QObject>
#include <QSet>

// The organisation charts of the user's schools: who works for which school.
class KIVCONTACTSENGINE_EXPORT SchoolChartManager : public QObject
{
    Q_OBJECT
public:
    static SchoolChartManager *instance();

    // Whether the user is on the staff of the school; school 0 asks about any of the schools.
    bool isEmployee(quint64 uid, quint64 schoolId) const;

    // Feeding the stand-in: the user is (or is no longer) on the staff of the school.
    void setEmployee(quint64 uid, quint64 schoolId, bool employee);
    void reset();

private:
    explicit SchoolChartManager(QObject *parent = nullptr);

    QHash<quint64, QSet<quint64>> m_staff; // school -> users
};
