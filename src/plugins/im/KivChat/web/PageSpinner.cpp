/*
 * Puts a spinner over a window together with a single-shot timer that hides it if nobody else
 * does. Both are made anew by show and dropped by hide.
 */
#include "web/PageSpinner.h"

#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QTimer>

namespace {

constexpr int WatchdogMs = 300000;

} // namespace

PageSpinner::PageSpinner(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

// The spinner is made with the window, not this object, as its parent, so it is deleted here; the
// QPointer is null if the window deleted it first.
PageSpinner::~PageSpinner()
{
    delete m_spinner;
}

void PageSpinner::show(const QString &text)
{
    hide();
    m_spinner = new WaitingSpinnerWidget(m_window, true, false);
    m_spinner->setInnerRadius(4);
    m_spinner->setLineLength(15);
    m_spinner->setLineWidth(6);
    m_spinner->setBorderRaius(4.0);
    m_spinner->setOpacity(0.5);
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(WatchdogMs);
    connect(m_watchdog, &QTimer::timeout, this, &PageSpinner::hide);
    m_spinner->stop();
    m_spinner->setText(text, true);
    m_spinner->start();
    m_watchdog->start();
}

void PageSpinner::hide()
{
    if (m_watchdog) {
        m_watchdog->stop();
        // Not deleted at once: hide may run from the watchdog's own timeout.
        m_watchdog->deleteLater();
        m_watchdog = nullptr;
    }
    if (m_spinner) {
        m_spinner->stop();
        m_spinner->hide();
        delete m_spinner;
    }
}

bool PageSpinner::isShown() const
{
    // The running watchdog stands for the shown state, since show and hide handle both together.
    return m_watchdog && m_watchdog->isActive();
}
