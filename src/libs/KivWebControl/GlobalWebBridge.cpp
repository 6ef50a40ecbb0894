#include "GlobalWebBridge.h"

#include "KivWebView.h"

#include <QJsonDocument>

GlobalWebBridge::GlobalWebBridge(KivWebView *view)
    : KivWebBridge(view, view)
{
}

void GlobalWebBridge::updateStorageState(const QJsonObject &state)
{
    callJs(QStringLiteral("updateStorageState"), QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
}
