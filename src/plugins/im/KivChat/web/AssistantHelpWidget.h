#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <KivCommon/ImSignalObject.h>

#include <QStringList>
#include <QUrl>
#include <QWidget>

class KivWebView;

// The assistant's help centre: a frameless window with the service's help pages. It deletes
// itself when closed. Only the service's own pages are loaded into it (see WebAddressRule);
// other web addresses open in the system's browser, anything else is refused. Its title bar,
// back history and the page's script call-back are not built yet.
class KIVCHAT_EXPORT AssistantHelpWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit AssistantHelpWidget(HelpWidgetType widgetType, QWidget *parent = nullptr);

    // The help document of that number on the web base.
    void openHelpDoc(int docId, const QString &title);
    // A page the help centre was asked to show, with its title for the history.
    void openUrl(const QString &url, const QString &title);

    HelpWidgetType widgetType() const { return m_widgetType; }
    KivWebView *webView() const { return m_webView; }
    QStringList titles() const { return m_titles; }

private:
    void load(const QUrl &address, const QString &title);

    HelpWidgetType m_widgetType;
    KivWebView *m_webView = nullptr;
    QStringList m_titles;
};
