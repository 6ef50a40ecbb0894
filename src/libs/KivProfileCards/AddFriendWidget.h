#pragma once

#include "kivprofilecards_export.h"

#include <KivCommonEngine/CallRecorder.h>

class QWidget;

// The host's window that sends a user a friend request (a verification). The stand-in records
// the windows asked for.
class KIVPROFILECARDS_EXPORT AddFriendWidget
{
public:
    // The window for the user, over the parent (recorded as the uid and the parent's address).
    static void showAddFriendWidget(quint64 uid, QWidget *parent);

    static CallRecorder &recorder();
};
