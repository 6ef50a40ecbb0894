#pragma once

class QWidget;

// A notice's attachments in every state they pass through, on a panel over the demo's window:
// above, the list as the notice editor shows it while the teacher adds files (an upload under
// its ring, a failed upload, a document converting, a file the service does not convert, a
// link); below, the list of the published notice as the class reads it (read-only: a picture,
// a moderated picture, a deleted video, a document, a link).
namespace DemoNoticeAttachStates {

// The panel, made on first use; the uploads are answered as they start.
void showPanel(QWidget *window);
// The user clicks the picture still uploading (a toast asks to wait), then rests the pointer
// on the read-only document (its download icon shows).
void clickUploadingAndHoverDocument(QWidget *window);
void hidePanel(QWidget *window);

} // namespace DemoNoticeAttachStates
