/*
 * Passes a page's calls on to the window that owns the bridge. The slots look the window up
 * through windowOf() at the time of the call, so the bridge must be created with a
 * MicrolectureSubWidget as parent; with another parent the call is logged and dropped.
 */
#include "microlecture/MicrolectureSubWebBridge.h"

#include "microlecture/MicrolectureSubWidget.h"

#include <QtDebug>

namespace {

MicrolectureSubWidget *windowOf(QObject *bridge, const char *slot)
{
    auto *window = qobject_cast<MicrolectureSubWidget *>(bridge->parent());
    if (!window)
        qWarning() << "micro-lecture window bridge without its window:" << slot;
    return window;
}

} // namespace

MicrolectureSubWebBridge::MicrolectureSubWebBridge(KivWebView *view, QObject *parent)
    : MicrolectureBaseWebBridge(view, parent)
{
}

void MicrolectureSubWebBridge::reloadMainWidget()
{
    if (auto *window = windowOf(this, "reloadMainWidget"))
        window->reloadMainWidget();
}

void MicrolectureSubWebBridge::closeWidget(bool isClose)
{
    if (auto *window = windowOf(this, "closeWidget"))
        window->closeWidget(isClose);
}

void MicrolectureSubWebBridge::setSelectedCollection(QString requestData, QString cbkey)
{
    if (auto *window = windowOf(this, "setSelectedCollection"))
        window->setSelectedCollection(requestData, cbkey);
}
