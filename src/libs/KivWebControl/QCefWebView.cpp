#include "QCefWebView.h"

#include "QCefWebPage.h"
#include "WebEngineBackend.h"

#include <KivCommonEngine/SideModule.h>

#include <QPaintEvent>
#include <QPainter>
#include <QtDebug>

namespace {

bool &engineWanted()
{
    static bool wanted = false;
    return wanted;
}

} // namespace

QCefWebView::QCefWebView(QWidget *parent)
    : QWidget(parent)
    , m_page(new QCefWebPage(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QCefWebView::~QCefWebView()
{
    // Before the page it reports to.
    delete m_engine;
    m_engine = nullptr;
}

void QCefWebView::setEngineWanted(bool wanted)
{
    engineWanted() = wanted;
}

bool QCefWebView::isEngineWanted()
{
    return engineWanted();
}

void QCefWebView::load(const QUrl &url, const QString &extra)
{
    m_recorder.record(QStringLiteral("load"), {url, extra});
    chooseKindOnFirstLoad();
    m_page->startLoad(url);
    update();
}

void QCefWebView::chooseKindOnFirstLoad()
{
    if (m_kindChosen)
        return;
    m_kindChosen = true;
    if (!engineWanted())
        return;
    m_engineState = EngineState::Waiting;
    QMetaObject::invokeMethod(this, &QCefWebView::startEngineOncePainted, Qt::QueuedConnection);
}

void QCefWebView::startEngineOncePainted()
{
    // A view on the screen waits for its first paint, so that its window's first frame is out
    // before the engine loads; a hidden one waits a turn (it may be shown in this one).
    if (isVisible() && !visibleRegion().isEmpty() && !m_painted) {
        m_startAfterPaint = true;
        return;
    }
    startEngineSoon();
}

void QCefWebView::startEngineSoon()
{
    // After what the frame's paint posted (a host's own work after its first frame comes first).
    QMetaObject::invokeMethod(this, &QCefWebView::startEngine, Qt::QueuedConnection);
}

void QCefWebView::startEngine()
{
    if (m_engineState != EngineState::Waiting)
        return;
    static const auto maker = reinterpret_cast<WebEngineBackendMaker>(
        SideModule::resolve(reinterpret_cast<const void *>(&QCefWebView::setEngineWanted),
                            QStringLiteral("libKivWebEngine.so"), KIV_WEB_ENGINE_MAKER));
    m_engine = maker ? maker(this, m_page) : nullptr;
    if (!m_engine) {
        // No engine on this machine: the view records, as in the tests.
        m_engineState = EngineState::None;
        m_page->engineMissing();
        update();
        return;
    }
    m_engineState = EngineState::Running;
    m_engine->pageWidget()->setGeometry(rect());
    m_engine->pageWidget()->show();
    engineStarted();
    m_page->engineReady();
}

QUrl QCefWebView::url() const
{
    return m_page->url();
}

QAction *QCefWebView::pageAction(int action) const
{
    return m_page->action(action);
}

void QCefWebView::SetBrowserType(int type)
{
    m_browserType = type;
    m_recorder.record(QStringLiteral("SetBrowserType"), {type});
}

void QCefWebView::setAllowZoom(bool allow)
{
    m_recorder.record(QStringLiteral("setAllowZoom"), {allow});
}

void QCefWebView::setEnableFullScreen(bool enable)
{
    m_recorder.record(QStringLiteral("setEnableFullScreen"), {enable});
}

void QCefWebView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_page->backgroundColor());
    if (!m_painted) {
        m_painted = true;
        if (m_startAfterPaint) {
            m_startAfterPaint = false;
            startEngineSoon();
        }
    }
    // Over the engine the page shows itself.
    if (usesEngine())
        return;
    const QString address = url().isEmpty() ? QStringLiteral("about:blank") : url().toString();
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(0x92, 0x92, 0x92));
    const QRect box = rect().adjusted(16, 0, -16, 0);
    painter.drawText(box, Qt::AlignCenter, painter.fontMetrics().elidedText(address, Qt::ElideMiddle, box.width()));
}

void QCefWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_engine)
        m_engine->pageWidget()->setGeometry(rect());
}
