#pragma once

#include "kivwebcontrol_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QUrl>
#include <QWidget>

class QAction;
class QCefWebPage;
class WebEngineBackend;

// The host's browser view. It records what is asked of it (recorder(): "load", "reload",
// "runJavaScript", "SetBrowserType", ...). A recording view renders no HTML: it paints the
// address it shows, so a screenshot tells which page a widget would show. A view over the engine
// (setEngineWanted) shows its pages in Qt WebEngine.
class KIVWEBCONTROL_EXPORT QCefWebView : public QWidget
{
    Q_OBJECT
public:
    explicit QCefWebView(QWidget *parent = nullptr);
    ~QCefWebView() override;

    // Whether views show their pages in the browser engine (Qt WebEngine): the demo host and
    // the test programs of the engine want it, every other program keeps recording views. A
    // view reads it when it first loads a page; its engine starts on the turn after the view is
    // first painted (at once for a view not shown), so that nothing of the engine's loading
    // comes before a window's first frame, and the page loads then. Off until set; for the
    // whole program.
    static void setEngineWanted(bool wanted);
    static bool isEngineWanted();
    // Whether the view's page is the engine's (waiting for it to start, or running).
    bool usesEngine() const { return m_engineState != EngineState::None; }
    bool hasEngine() const { return m_engine != nullptr; }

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
    void resizeEvent(QResizeEvent *event) override;
    // The engine started: a subclass hands it what the page needs before the first load.
    virtual void engineStarted() {}
    WebEngineBackend *engine() const { return m_engine; }

private:
    friend class QCefWebPage;
    enum class EngineState {
        None,
        Waiting,
        Running
    };

    // The first load chooses the view's kind; over the engine the page asks for it.
    void chooseKindOnFirstLoad();
    void startEngineOncePainted();
    void startEngineSoon();
    void startEngine();

    QCefWebPage *m_page;
    WebEngineBackend *m_engine = nullptr;
    CallRecorder m_recorder;
    int m_browserType = 0;
    EngineState m_engineState = EngineState::None;
    bool m_kindChosen = false;
    bool m_painted = false;
    bool m_startAfterPaint = false;
};
