#include "QCefWebView.h"

#include "QCefWebPage.h"

#include <QPaintEvent>
#include <QPainter>

QCefWebView::QCefWebView(QWidget *parent)
    : QWidget(parent)
    , m_page(new QCefWebPage(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QCefWebView::~QCefWebView() = default;

void QCefWebView::load(const QUrl &url, const QString &extra)
{
    m_recorder.record(QStringLiteral("load"), {url, extra});
    m_page->startLoad(url);
    update();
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
    const QString address = url().isEmpty() ? QStringLiteral("about:blank") : url().toString();
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(0x92, 0x92, 0x92));
    const QRect box = rect().adjusted(16, 0, -16, 0);
    painter.drawText(box, Qt::AlignCenter, painter.fontMetrics().elidedText(address, Qt::ElideMiddle, box.width()));
}
