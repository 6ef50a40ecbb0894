/*
 * Logs the position and mode of each card request and shows nothing; the reset callback empties
 * the recorder in place, so references to it stay valid.
 */
#include "AssistantInfoWidget.h"

#include <KivCommonEngine/StandIn.h>

void AssistantInfoWidget::showFloatWidget(const QPoint &position, int mode)
{
    recorder().record(QStringLiteral("showFloatWidget"), {position, mode});
}

CallRecorder &AssistantInfoWidget::recorder()
{
    static CallRecorder *calls = []() {
        auto *made = new CallRecorder;
        StandIn::onReset([made]() { made->clear(); });
        return made;
    }();
    return *calls;
}
