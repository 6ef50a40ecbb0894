#pragma once

class QWidget;

// The micro-lecture forms as the micro-lecture page opens them, shown over the window (the
// demo has no micro-lecture page of its own to ask for them).
namespace DemoForms {

// A collection being edited, with three collaborators.
void showCollectionForm(QWidget *window);
// A micro-lecture on the service being edited: OK and Cancel, its collection locked.
void showMicrolectureForm(QWidget *window);
// Closes the forms shown.
void closeForms();

} // namespace DemoForms
