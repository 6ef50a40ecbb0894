<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the media and file rows and of their transfers. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_UploadFailed</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>ID_downloadfailed</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_ShareFailed</source>
        <translation>Forwarding failed</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_SaveFailed</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_Transmit</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>ID_ChatMessage_SavedToCloudDiskFileRecv</source>
        <translation>Saved to the cloud disk: received files</translation>
    </message>
    <message>
        <source>ID_ChatMessage_SavedToCloudDiskRoot</source>
        <translation>Saved to the cloud disk</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_TestTemplate</source>
        <translation>Exam template</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_TaskTemplate</source>
        <translation>Task template</translation>
    </message>
    <message>
        <source>ID_ChatMessageTestPaper_TestPaper</source>
        <translation>Test paper</translation>
    </message>
</context>
</TS>
