#pragma once

#include <QString>

class LoopbackClassNotices;

// The class-notice details window in the demo (opened from the notice cards' "view all").
namespace DemoNoticeDetails {

// The details the service holds of the sample school's notices: who read or confirmed them.
void addNotices(LoopbackClassNotices &notices);
// Clicks the green button of the bar (confirmBar, remindBar) of the details window open.
void clickInWindow(const QString &bar);
// Closes every details window open and a class homepage pop-up, and hides the notice editors.
void closeAll();

} // namespace DemoNoticeDetails
