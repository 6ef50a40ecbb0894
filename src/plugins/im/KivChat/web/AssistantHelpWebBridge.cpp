/*
 * Hands the page's request for another document to the help window that owns this bridge, and only
 * logs a warning when the parent is something else.
 */
#include "web/AssistantHelpWebBridge.h"

#include "web/AssistantHelpWidget.h"

#include <QtDebug>

AssistantHelpWebBridge::AssistantHelpWebBridge(KivWebView *view, QObject *parent)
    : KivWebBridge(view, parent)
{
}

void AssistantHelpWebBridge::openHelpDocDetails(QString id, QString title)
{
    if (auto *window = qobject_cast<AssistantHelpWidget *>(parent()))
        window->openHelpDocDetails(id, title);
    else
        qWarning() << "help centre bridge without its window: openHelpDocDetails";
}
