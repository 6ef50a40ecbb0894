/*
 * Writes the script console of a page to the Qt log, where the level decides whether the message
 * text or just its size is logged.
 */
#include "EnginePage.h"

#include <QUrl>
#include <QtDebug>

EnginePage::EnginePage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                          int lineNumber, const QString &sourceID)
{
    // The parts of an address that can carry personal data are cut before either branch logs it.
    const QString source = QUrl(sourceID).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (level == ErrorMessageLevel)
        qWarning().noquote() << "web page script error:" << source << "line" << lineNumber << message;
    else
        qInfo() << "web page console: level" << int(level) << source << "line" << lineNumber << "length"
                << message.size();
}
