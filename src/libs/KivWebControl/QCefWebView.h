#pragma once

#include "kivwebcontrol_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QUrl>
#include <QWidget>

class QAction;
class QCefWebPage;

// The host's browser view. Here it renders no HTML: it paints the address it shows, so a
// screenshot tells which page a widget would show, and records what is asked of it
// (recorder(): "load", "reload", "runJavaScript", "SetBrowserType", ...).
class KIVWEBCONTROL_EXPORT QCefWebView : public QWidget
{
    Q_OBJECT
public:
    explicit QCefWebView(QWidget *parent = nullptr);
    ~QCefWebView() override;

    QCefWebPage *page() const { return m_page; }
    // The second argument is the host's (always empty here).
    void load(const QUrl &url, const QString &extra = QString());
    // Empty until the first load.
    QUrl url() const;
    QAction *pageAction(int action) const;

    void SetBrowserType(int type);
    int browserType() const { return m_browserType; }
    void setAllowZoom(bool allow);
    void setEnableFullScreen(bool enable);

    CallRecorder &recorder() { return m_recorder; }
    const CallRecorder &recorder() const { return m_recorder; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCefWebPage *m_page;
    CallRecorder m_recorder;
    int m_browserType = 0;
};
