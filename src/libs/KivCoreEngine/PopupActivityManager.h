#pragma once

#include "kivcoreengine_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QObject>

namespace KivEngine {

// The host's pop-up activities (offers and announcements shown over the main window). A click
// anywhere in the application delays them; the stand-in records what it is told.
class KIVCOREENGINE_EXPORT PopupActivityManager : public QObject
{
    Q_OBJECT
public:
    static PopupActivityManager *instance();

    // The user acted (a click was released) before an activity was due.
    void setActivedBeforeTriggered();

    CallRecorder &recorder() { return m_recorder; }

private:
    explicit PopupActivityManager(QObject *parent = nullptr);

    CallRecorder m_recorder;
};

} // namespace KivEngine
