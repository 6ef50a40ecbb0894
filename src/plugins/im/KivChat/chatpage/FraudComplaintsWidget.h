#pragma once

#include "kivchat_export.h"

#include <KivWebControl/GlobalWebBridge.h>

#include <QWidget>

class KivWebView;
class FraudComplaintsWidget;

// The script bridge of the report page, "widget": the page calls returnBackFound once the user
// has submitted a report.
class KIVCHAT_EXPORT FraudComplaintsWebBridge : public GlobalWebBridge
{
    Q_OBJECT
public:
    FraudComplaintsWebBridge(KivWebView *view, FraudComplaintsWidget *widget);

public slots:
    void returnBackFound();
};

// The service's violation-report page for a user (channel 1) or a class or group (channel 2),
// in a web view. It tells its owner when a report went in; it deletes itself when closed.
class KIVCHAT_EXPORT FraudComplaintsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FraudComplaintsWidget(QWidget *parent = nullptr);

    // Loads the report page of the id (a uid or a cluster id, written whole) on the channel.
    void loadReportPage(int channel, quint64 uid);
    // The report page's address.
    static QString reportAddress(int channel, quint64 uid);

    KivWebView *webView() const { return m_webView; }

signals:
    void complaintsSubmit();

private:
    KivWebView *m_webView = nullptr;
    FraudComplaintsWebBridge *m_bridge = nullptr;
};
