#pragma once

#include "kivchat_export.h"
#include "microlecture/MicrolectureBaseWebBridge.h"

#include <QString>

// The bridge of a micro-lecture window: the base's slots, and closing the window, reloading
// the micro-lecture page's lists and reporting a chosen collection, handed to the
// MicrolectureSubWidget that is its Qt parent.
class KIVCHAT_EXPORT MicrolectureSubWebBridge : public MicrolectureBaseWebBridge
{
    Q_OBJECT
public:
    MicrolectureSubWebBridge(KivWebView *view, QObject *parent);

public slots:
    void reloadMainWidget();
    void closeWidget(bool isClose);
    void setSelectedCollection(QString requestData, QString cbkey);
};
