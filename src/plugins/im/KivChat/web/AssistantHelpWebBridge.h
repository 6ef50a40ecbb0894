#pragma once

#include "kivchat_export.h"

#include <KivWebControl/KivWebBridge.h>

// The help centre's script bridge ("myAssistant"); it finds its window as its Qt parent.
class KIVCHAT_EXPORT AssistantHelpWebBridge : public KivWebBridge
{
    Q_OBJECT
public:
    AssistantHelpWebBridge(KivWebView *view, QObject *parent);

public slots:
    // A link of the help page to another document: it comes back through the host bus.
    void openHelpDocDetails(QString id, QString title);
};
