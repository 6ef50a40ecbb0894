#pragma once

#include "kivcourseengine_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QObject>
#include <QString>

// Checks a school's state (arrears, closed service) for a course page: kind 1 the LMS course
// tab, 2 the class files. The host answers with its own pop-up; the stand-in records the asks.
class KIVCOURSEENGINE_EXPORT SchoolInfoAbnormalManager : public QObject
{
    Q_OBJECT
public:
    static SchoolInfoAbnormalManager *instance();

    void updateSchoolAbnormalInfo(quint64 schoolId, int kind, bool force);
    // The user closed the school's banner at the server time given; recorded.
    void updateClosePopupWidgetTime(quint64 schoolId, uint time);

    // Feeding: the host found the school abnormal and asks pages to show their banner
    // (showSchoolInfoAbnormalPopup), or no longer (hideSchoolInfoAbnormalPopup).
    struct Abnormal
    {
        int abnormalType = 0;
        int serviceType = 0;
        QString text;
        QString linkText;
        QString tipText;
        QString iconPath;
        QString borderColor;
        QString backgroundColor;
        QString animationColor;
        bool animate = false;
    };
    void reportAbnormal(quint64 schoolId, const Abnormal &abnormal);
    void clearAbnormal(quint64 schoolId);

    CallRecorder &recorder() { return m_recorder; }

signals:
    void showSchoolInfoAbnormalPopup(quint64 schoolId, int abnormalType, int serviceType, const QString &text,
                                     const QString &linkText, const QString &tipText, const QString &iconPath,
                                     const QString &borderColor, const QString &backgroundColor,
                                     const QString &animationColor, bool animate);
    void hideSchoolInfoAbnormalPopup(quint64 schoolId);

private:
    explicit SchoolInfoAbnormalManager(QObject *parent = nullptr);

    CallRecorder m_recorder;
};
