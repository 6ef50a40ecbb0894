#pragma once

#include "kivcourseengine_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QObject>

// Checks a school's state (arrears, closed service) for a course page: kind 1 the LMS course
// tab, 2 the class files. The host answers with its own pop-up; the stand-in records the asks.
class KIVCOURSEENGINE_EXPORT SchoolInfoAbnormalManager : public QObject
{
    Q_OBJECT
public:
    static SchoolInfoAbnormalManager *instance();

    void updateSchoolAbnormalInfo(quint64 schoolId, int kind, bool force);

    CallRecorder &recorder() { return m_recorder; }

private:
    explicit SchoolInfoAbnormalManager(QObject *parent = nullptr);

    CallRecorder m_recorder;
};
