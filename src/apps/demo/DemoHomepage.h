#pragma once

class LoopbackHttpServer;
class QWidget;

// A course's class head image, its homepage tab with the rights guidance, its teaching-plan
// menu and a homepage card opening the class's homepage pop-up, as the teacher of the course
// reaches them.
namespace DemoHomepage {

// The user centre's answers: access to homepages and the courses' collections.
void serve(LoopbackHttpServer &service);
// The course's head image is one of the host's presets, in the cache.
void cachePresetHeadImage();
// The visible group page's homepage tab clicked, its rights guidance due.
void openHomepageTab(QWidget *page);
// The teaching-plan button of the visible group page clicked (again: the menu goes).
void clickTeachPlanButton(QWidget *page);
// Back on the chat tab, a homepage card arrives from a classmate.
void receiveHomepageCard(QWidget *page);
// The card clicked: the homepage pop-up, once the service gives access.
void clickHomepageCard(QWidget *page);

} // namespace DemoHomepage
