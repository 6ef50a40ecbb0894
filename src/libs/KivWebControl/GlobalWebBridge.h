#pragma once

#include "KivWebBridge.h"
#include "kivwebcontrol_export.h"

#include <QJsonObject>

// The host's common page services; a child of its view.
class KIVWEBCONTROL_EXPORT GlobalWebBridge : public KivWebBridge
{
    Q_OBJECT
public:
    explicit GlobalWebBridge(KivWebView *view);
    GlobalWebBridge(KivWebView *view, QObject *parent);

    // Tells the page how full the user's cloud storage is.
    void updateStorageState(const QJsonObject &state);
};
