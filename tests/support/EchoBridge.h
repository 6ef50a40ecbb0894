#pragma once

#include <KivWebControl/KivWebBridge.h>

#include <QString>
#include <QStringList>

// A page's bridge for the browser view's tests: echo answers with the request in capitals and,
// through callJs, calls the page's function named by the callback with the request; it
// publishes one property, level (3 until written).
class EchoBridge : public KivWebBridge
{
    Q_OBJECT
    Q_PROPERTY(int level MEMBER level)
public:
    using KivWebBridge::KivWebBridge;

    int level = 3;
    // The requests echo heard, oldest first.
    QStringList heard;

public slots:
    QString echo(const QString &requestData, const QString &callback);
    int heardCount() const { return heard.size(); }
};
