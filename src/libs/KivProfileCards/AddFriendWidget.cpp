/*
 * Logs requests for the window instead of opening one, in a recorder that is made on first use and
 * emptied in place by the reset callback.
 */
#include "AddFriendWidget.h"

#include <KivCommonEngine/StandIn.h>

#include <QVariant>

void AddFriendWidget::showAddFriendWidget(quint64 uid, QWidget *parent)
{
    // Stored as a plain number, which can be compared but does not keep the parent alive.
    recorder().record(QStringLiteral("showAddFriendWidget"), {uid, QVariant::fromValue(quintptr(parent))});
}

CallRecorder &AddFriendWidget::recorder()
{
    static CallRecorder *calls = []() {
        auto *made = new CallRecorder;
        StandIn::onReset([made]() { made->clear(); });
        return made;
    }();
    return *calls;
}
