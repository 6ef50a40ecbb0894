/*
 * Remembers which school and course an LMS page belongs to and records its sub-window requests
 * together with them.
 */
#include "LMSBridge.h"

#include <QtDebug>

LMSBridge::LMSBridge(const QString &schoolId, const QString &courseId, KivWebView *view, QObject *parent,
                     bool embedded, QWidget *parentWidget)
    : KivWebBridge(view, parent)
    , m_schoolId(schoolId)
    , m_courseId(courseId)
{
    Q_UNUSED(embedded)
    Q_UNUSED(parentWidget)
}

void LMSBridge::openSubWindow(const QString &options, const QString &name)
{
    // The log gets only the length of the options; their full text goes to the recorder.
    qInfo() << "LMS sub-window" << name << "options length" << options.size() << "course" << m_courseId;
    m_recorder.record(QStringLiteral("openSubWindow"), {options, name, m_schoolId, m_courseId});
}
