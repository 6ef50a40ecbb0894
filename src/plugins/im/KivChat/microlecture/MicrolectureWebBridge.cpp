/*
 * Passes a web page's request for a window on to the MicrolectureWidget that is the bridge's Qt
 * parent; with any other parent the request is logged and dropped.
 */
#include "microlecture/MicrolectureWebBridge.h"

#include "microlecture/MicrolectureWidget.h"

#include <QtDebug>

MicrolectureWebBridge::MicrolectureWebBridge(KivWebView *view, QObject *parent)
    : MicrolectureBaseWebBridge(view, parent)
{
}

void MicrolectureWebBridge::openSubWidget(int widgetType, QString url, QString size)
{
    auto *page = qobject_cast<MicrolectureWidget *>(parent());
    if (!page) {
        qWarning() << "micro-lecture bridge without its page: openSubWidget";
        return;
    }
    page->openSubWidget(widgetType, url, size);
}
