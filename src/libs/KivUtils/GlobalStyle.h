#pragma once

#include "kivutils_export.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The host's themes: named styles that widgets following the application's look take on. The
// stand-in knows the light theme's styles the plug-in asks for and keeps, per widget, the style
// it was given last.
class KIVUTILS_EXPORT GlobalStyle : public QObject
{
    Q_OBJECT
public:
    static GlobalStyle *getInstance();

    // Gives the widget the named style of the current theme (an unknown name leaves its style
    // sheet alone); withChildren reaches its children's style too.
    void applyCurrentStyle(QWidget *widget, const QString &styleName, bool withChildren);
    // The style the widget was given last; empty when none.
    QString appliedStyle(const QWidget *widget) const;
    // The style sheet of a named style; empty for an unknown name.
    static QString styleSheet(const QString &styleName);

private:
    explicit GlobalStyle(QObject *parent = nullptr);

    QHash<const QWidget *, QString> m_applied;
};
