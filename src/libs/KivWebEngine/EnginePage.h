#pragma once

#include <QWebEnginePage>

// The engine's page of a view: its script console goes to the log, the errors whole (what the
// script failed at), other lines by their length only, since they may carry what people wrote.
class EnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    EnginePage(QWebEngineProfile *profile, QObject *parent);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
};
