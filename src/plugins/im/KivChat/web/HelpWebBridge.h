#pragma once

#include "kivchat_export.h"

#include <KivWebControl/KivWebBridge.h>

// The help page's script bridge ("nativeBridge"); it finds its page as its Qt parent.
class KIVCHAT_EXPORT HelpWebBridge : public KivWebBridge
{
    Q_OBJECT
    // The background switch "YearReport" as it was when the bridge was made.
    Q_PROPERTY(bool isShowReport MEMBER isShowReport)
public:
    HelpWebBridge(KivWebView *view, QObject *parent);

    Q_INVOKABLE void noticeClose();

public slots:
    void showTestBank();

private:
    bool isShowReport = false;
};
