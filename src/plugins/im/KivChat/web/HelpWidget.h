#pragma once

#include "kivchat_export.h"

#include <KivWebControl/KivWebView.h>

class QPoint;

// The help page, the first page of the messages page: the service's notice page, whose bridge
// "nativeBridge" (HelpWebBridge) lets it close itself, open the test bank and read the
// year-report switch.
class KIVCHAT_EXPORT HelpWidget : public KivWebView
{
    Q_OBJECT
public:
    explicit HelpWidget(QWidget *parent = nullptr);

    // Loads the notice page anew, on the core engine's web address.
    void initHtml();
    // No part of the page closes it by a click.
    bool isContainCloseRect(const QPoint &point) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void showTestBank();

signals:
    // The page asked to close; the messages page shows what the help page covered. It takes
    // the name of the widget's close(): calling close() on a HelpWidget only emits this.
    void close();
};
