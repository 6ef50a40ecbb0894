#pragma once

#include "kivhomework_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivWebControl/KivWebBridge.h>

#include <QString>

class KivWebView;
class QWidget;

// The host's script bridge of its LMS pages; it also opens the LMS's sub-windows (a page in a
// window of its own, described by a JSON text of options). The stand-in keeps the school and
// course it was told and records the sub-windows asked for ("openSubWindow": options, name,
// school, course); nothing opens.
class KIVHOMEWORK_EXPORT LMSBridge : public KivWebBridge
{
    Q_OBJECT
public:
    LMSBridge(const QString &schoolId, const QString &courseId, KivWebView *view, QObject *parent, bool embedded,
              QWidget *parentWidget);

    void setSchoolId(const QString &schoolId) { m_schoolId = schoolId; }
    void setCourseId(const QString &courseId) { m_courseId = courseId; }
    QString schoolId() const { return m_schoolId; }
    QString courseId() const { return m_courseId; }

    void openSubWindow(const QString &options, const QString &name);

    CallRecorder &recorder() { return m_recorder; }

private:
    QString m_schoolId;
    QString m_courseId;
    CallRecorder m_recorder;
};
