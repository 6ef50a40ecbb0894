#pragma once

#include "kivwebcontrol_export.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KivWebView;

// The base of a page's script bridge. The page calls its subclass's public slots and invokable
// methods and reads its properties (KivWebView::callBridge); the bridge answers into the page
// with callJs. Nothing of this class itself is reachable from the page.
class KIVWEBCONTROL_EXPORT KivWebBridge : public QObject
{
    Q_OBJECT
public:
    KivWebBridge(KivWebView *view, QObject *parent = nullptr);

    KivWebView *view() const;

    // Calls the page function (or callback key) with one text argument, recorded on the view
    // as "callJs"; over the engine, the function of that name of the page's window. Dropped,
    // and logged, while the view shows a page outside the web base.
    void callJs(const QString &name, const QString &argument = QString());

private:
    QPointer<KivWebView> m_view;
};
