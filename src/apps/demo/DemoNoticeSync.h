#pragma once

#include <QtGlobal>

class QWidget;

// The chat's class-notice cards keeping up with their notice in the demo: the service's push of
// a notice's counts, sent by the demo host as the server proxy would deliver it.
namespace DemoNoticeSync {

// The service tells every card of the notice that confirmNum of total recipients confirmed.
void pushCounts(quint64 contentId, int confirmNum, int total);
// Closes the windows the earlier steps left open over the demo's window (editors, pop-ups).
void closeOtherWindows(QWidget *window);

} // namespace DemoNoticeSync
