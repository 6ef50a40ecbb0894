#pragma once

class LoopbackClassNotices;

// The class-notice details window in the demo (opened from the notice cards' "view all").
namespace DemoNoticeDetails {

// The details the service holds of the sample school's notices: who read or confirmed them.
void addNotices(LoopbackClassNotices &notices);
// Closes every details window open (and a class homepage pop-up).
void closeAll();

} // namespace DemoNoticeDetails
