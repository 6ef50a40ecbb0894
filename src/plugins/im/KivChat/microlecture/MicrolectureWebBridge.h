#pragma once

#include "kivchat_export.h"
#include "microlecture/MicrolectureBaseWebBridge.h"

#include <QString>

// The bridge of a tab of the micro-lecture page: the base's slots and the page's request for a
// window of its own, handed to the MicrolectureWidget that is its Qt parent.
class KIVCHAT_EXPORT MicrolectureWebBridge : public MicrolectureBaseWebBridge
{
    Q_OBJECT
public:
    MicrolectureWebBridge(KivWebView *view, QObject *parent);

public slots:
    void openSubWidget(int widgetType, QString url, QString size);
};
