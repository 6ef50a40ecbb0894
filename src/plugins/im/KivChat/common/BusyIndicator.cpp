/*
 * Makes and removes a spinner: the caller starts the one it gets and later hands it, not null, to
 * dismissBusyIndicator(), after which the pointer must not be used.
 */
#include "BusyIndicator.h"

#include <KivWidgets/WaitingSpinnerWidget.h>

namespace KivChat {

WaitingSpinnerWidget *createBusyIndicator(QWidget *parent)
{
    auto *spinner = new WaitingSpinnerWidget(parent, true, true);
    spinner->setInnerRadius(4);
    spinner->setLineLength(15);
    spinner->setLineWidth(6);
    spinner->setBorderRaius(4.0);
    spinner->setOpacity(0.5);
    return spinner;
}

void dismissBusyIndicator(WaitingSpinnerWidget *spinner)
{
    spinner->stop();
    spinner->hide();
    spinner->repaint();
    spinner->deleteLater();
}

} // namespace KivChat
