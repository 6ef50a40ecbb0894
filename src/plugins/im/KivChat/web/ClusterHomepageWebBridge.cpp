/*
 * Passes the calls of the homepage's script on to the widget that owns the bridge, looking that
 * widget up anew for each call. A call without such a parent is logged and dropped, or answered
 * with an empty string.
 */
#include "web/ClusterHomepageWebBridge.h"

#include "web/ClusterHomepageWidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace {

// Returns null when the parent is missing or of another type, so callers must test the result;
// call only names the slot in the log.
ClusterHomepageWidget *pageOf(const QObject *bridge, const char *call)
{
    auto *page = qobject_cast<ClusterHomepageWidget *>(bridge->parent());
    if (!page)
        qWarning() << "homepage bridge without its page:" << call;
    return page;
}

} // namespace

ClusterHomepageWebBridge::ClusterHomepageWebBridge(KivWebView *view, QObject *parent)
    : KivWebBridge(view, parent)
{
}

bool ClusterHomepageWebBridge::isDocCreated(const QString &paramJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(paramJson.toUtf8());
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("is_created")))
        return false;
    bool ok = false;
    // Going through QVariant accepts text as well as numbers: "1" and 1 both give true, while 0 or
    // "yes" give false.
    const int created = doc.object().value(QStringLiteral("is_created")).toVariant().toInt(&ok);
    return ok && created == 1;
}

void ClusterHomepageWebBridge::shareToIm(QString paramJson)
{
    if (auto *page = pageOf(this, "shareToIm"))
        page->shareToIm(paramJson);
}

void ClusterHomepageWebBridge::popupWindow(QString paramJson)
{
    if (auto *page = pageOf(this, "popupWindow"))
        page->popupWindow(paramJson);
}

QString ClusterHomepageWebBridge::getCourseName()
{
    auto *page = pageOf(this, "getCourseName");
    return page ? page->getCourseName() : QString();
}

void ClusterHomepageWebBridge::changeTitle(QString title)
{
    if (auto *page = pageOf(this, "changeTitle"))
        page->changeTitle(title);
}

void ClusterHomepageWebBridge::notifyDocCreated(QString paramJson)
{
    if (auto *page = pageOf(this, "notifyDocCreated"))
        page->notifyDocCreated(isDocCreated(paramJson));
}
