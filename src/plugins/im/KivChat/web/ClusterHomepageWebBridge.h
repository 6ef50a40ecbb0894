#pragma once

#include "kivchat_export.h"

#include <KivWebControl/KivWebBridge.h>

// The homepage's script bridge ("creation"). It keeps nothing: each call goes to the homepage
// widget that is its Qt parent.
class KIVCHAT_EXPORT ClusterHomepageWebBridge : public KivWebBridge
{
    Q_OBJECT
public:
    ClusterHomepageWebBridge(KivWebView *view, QObject *parent);

    // True only for a JSON object whose "is_created" converts to the integer 1.
    static bool isDocCreated(const QString &paramJson);

public slots:
    void shareToIm(QString paramJson);
    void popupWindow(QString paramJson);
    QString getCourseName();
    void changeTitle(QString title);
    void notifyDocCreated(QString paramJson);
};
