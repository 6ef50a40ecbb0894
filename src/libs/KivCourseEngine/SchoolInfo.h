#pragma once

#include <QSharedPointer>
#include <QString>

#include <QtGlobal>

namespace KivEngine {

// A school as the course engine knows it; jsonText is the service's record as it came (its
// "storage_info" tells how full the school's cloud storage is).
struct SchoolInfo
{
    quint64 schoolId = 0;
    QString name;
    QString jsonText;
    // The school's brief: a JSON text whose "features" object holds the switches of its features.
    QString brief;
};
using SchoolInfoPtr = QSharedPointer<SchoolInfo>;

} // namespace KivEngine
