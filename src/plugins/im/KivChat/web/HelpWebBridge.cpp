/*
 * Forwards two requests of the help page's script to the HelpWidget that is its parent, logging a
 * warning if there is none, and exposes one setting read once at construction, so later changes to
 * it are not seen.
 */
#include "web/HelpWebBridge.h"

#include "web/HelpWidget.h"

#include <KivUtils/KivSettings.h>

#include <QtDebug>

HelpWebBridge::HelpWebBridge(KivWebView *view, QObject *parent)
    : KivWebBridge(view, parent)
    , isShowReport(KivSettings::instance(QString())->getBackgroundConfig(QStringLiteral("YearReport"), false).toBool())
{
}

void HelpWebBridge::noticeClose()
{
    if (auto *page = qobject_cast<HelpWidget *>(parent()))
        emit page->close();
    else
        qWarning() << "help bridge without its page: noticeClose";
}

void HelpWebBridge::showTestBank()
{
    if (auto *page = qobject_cast<HelpWidget *>(parent()))
        page->showTestBank();
    else
        qWarning() << "help bridge without its page: showTestBank";
}
