#include "GlobalWebBridge.h"

#include "KivWebView.h"

#include <QJsonDocument>

GlobalWebBridge::GlobalWebBridge(KivWebView *view)
    : KivWebBridge(view, view)
{
}

GlobalWebBridge::GlobalWebBridge(KivWebView *view, QObject *parent)
    : KivWebBridge(view, parent)
{
}

void GlobalWebBridge::updateStorageState(const QJsonObject &state)
{
    callJs(QStringLiteral("updateStorageState"), QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
}
