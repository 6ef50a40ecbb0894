#pragma once

#include "kivprofilecards_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QPoint>

// The host's floating card of the assistant or an official account. The stand-in records the
// cards asked for.
class KIVPROFILECARDS_EXPORT AssistantInfoWidget
{
public:
    enum PosMode : int {
        AtPoint = 0
    };

    static void showFloatWidget(const QPoint &position, int mode);

    static CallRecorder &recorder();
};
