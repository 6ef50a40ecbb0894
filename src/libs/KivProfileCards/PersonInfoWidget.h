#pragma once

#include "kivprofilecards_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QPoint>

// The host's floating person card. The stand-in records the cards asked for.
class KIVPROFILECARDS_EXPORT PersonInfoWidget
{
public:
    enum PosMode : int {
        AtPoint = 0
    };

    // The card of the user, at the position.
    static void showFloatWidget(quint64 uid, const QPoint &position, int mode, quint64 clusterId, bool fromChat,
                                bool fromDetach);

    static CallRecorder &recorder();
};
