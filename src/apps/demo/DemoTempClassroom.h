#pragma once

class LoopbackHttpServer;
class QWidget;

// A temporary classroom started from a course in the demo: the service's settings and
// creation, the form filled and confirmed as a user would, and the button when the course
// forbids teachers to start one.
namespace DemoTempClassroom {

// The settings and the creation of temporary classrooms, on the demo's service.
void serve(LoopbackHttpServer &service);
// The classroom button of the shown composer: its form comes in its dialog, two students are
// chosen, and it is confirmed once the dialog has been on screen for a moment.
void startFromButton(QWidget *page);
// The course's attributes now forbid teachers to start classrooms: the pointer comes over the
// button of the shown composer (its tip shows).
void forbidAndHover(QWidget *page);

} // namespace DemoTempClassroom
