#pragma once

class QWidget;

// A notice's attachments in the demo: the attachment toolbar above the attachment list, as the
// notice editor places them, on a panel over the demo's window, and what the user does with it.
namespace DemoNoticeAttach {

// The panel over the window's right-hand side, made on first use.
void showPanel(QWidget *window);
void hidePanel(QWidget *window);
// The link button: the dialog opens for real (the caller's event loop runs on under it) and
// the user types a title, leaving the address as it starts, "http://www." (OK stays disabled).
void openLinkDialog(QWidget *window);
// The user adds two pictures, a document, a file of the cloud disk and a link through the
// scripted dialogs; the uploads of the local files end well.
void addSamples(QWidget *window);

} // namespace DemoNoticeAttach
