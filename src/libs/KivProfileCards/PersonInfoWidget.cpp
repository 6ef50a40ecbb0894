#include "PersonInfoWidget.h"

#include <KivCommonEngine/StandIn.h>

void PersonInfoWidget::showFloatWidget(quint64 uid, const QPoint &position, int mode, quint64 clusterId, bool fromChat,
                                       bool fromDetach)
{
    recorder().record(QStringLiteral("showFloatWidget"), {uid, position, mode, clusterId, fromChat, fromDetach});
}

CallRecorder &PersonInfoWidget::recorder()
{
    static CallRecorder *calls = []() {
        auto *made = new CallRecorder;
        StandIn::onReset([made]() { made->clear(); });
        return made;
    }();
    return *calls;
}
