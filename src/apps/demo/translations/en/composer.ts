<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the composer: its toolbar, the blocking bar and the mention pop-up. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_Capture</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>ID_ChatMessageCard_Card</source>
        <translation>Contact card</translation>
    </message>
    <message>
        <source>ID_ChatSend_AT</source>
        <translation>Mention someone</translation>
    </message>
    <message>
        <source>ID_ChatSend_ImageOverstep</source>
        <translation>Too many pictures and files in one message</translation>
    </message>
    <message>
        <source>ID_ChatSend_Notice</source>
        <translation>Class notice</translation>
    </message>
    <message>
        <source>ID_ChatSend_SendFile</source>
        <translation>Send a file</translation>
    </message>
    <message>
        <source>ID_ChatSend_Silencing</source>
        <translation>You are muted</translation>
    </message>
    <message>
        <source>ID_ChatSend_UnmuteLater</source>
        <translation>You may speak again in %1 %2</translation>
    </message>
    <message>
        <source>ID_ChatSend_UserHasLoggedOut</source>
        <translation>This user has closed their account</translation>
    </message>
    <message>
        <source>ID_ChatSend_procathedral</source>
        <translation>Temporary classroom</translation>
    </message>
    <message>
        <source>ID_MentionsModel_MentionsAll</source>
        <translation>Everyone</translation>
    </message>
    <message>
        <source>ID_Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>ID_emoji</source>
        <translation>Emoji</translation>
    </message>
    <message>
        <source>ID_all</source>
        <translation>All</translation>
    </message>
    <message>
        <source>ID_ChatSend_HeldSendDropped</source>
        <translation>Your message was not sent: you left its conversation before it was ready</translation>
    </message>
    <message>
        <source>ID_ChatSend_CannotSendBlankInformation</source>
        <translation>You cannot send an empty message</translation>
    </message>
    <message>
        <source>ID_ChatSend_FileSendingFrequencyTooFast</source>
        <translation>Sending pictures and files too fast: wait %1 s</translation>
    </message>
    <message>
        <source>ID_MsgReply_OriginalMsgRecalled</source>
        <translation>The message you are replying to has been recalled</translation>
    </message>
    <message>
        <source>ID_MsgReply_OriginalMsgBlocked</source>
        <translation>The message you are replying to has been blocked</translation>
    </message>
    <message>
        <source>ID_NewChat_PleaseUnmuteRetry</source>
        <translation>You are muted here. Try again once you may speak</translation>
    </message>
    <message>
        <source>ID_Chat_Screenshot</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>ID_ScreenshotHide_Window</source>
        <translation>Screenshot with this window hidden</translation>
    </message>
    <message>
        <source>ID_ChatSend_LocalFile</source>
        <translation>File on this computer</translation>
    </message>
    <message>
        <source>ID_ChatSend_CloudFile</source>
        <translation>File from the cloud disk</translation>
    </message>
    <message>
        <source>ID_ChatSend_SendCard</source>
        <translation>Send a contact card</translation>
    </message>
    <message>
        <source>ID_SelectFiles</source>
        <translation>Choose files</translation>
    </message>
    <message>
        <source>ID_OpenFile</source>
        <translation>Open files</translation>
    </message>
    <message>
        <source>ID_ChatSend_TemporaryClassDefauleName</source>
        <translation>%1-minute classroom</translation>
    </message>
    <message>
        <source>ID_ChatSend_TemporaryClassroomName</source>
        <translation>Name of the classroom</translation>
    </message>
    <message>
        <source>ID_ChatSend_ReleaseTo</source>
        <translation>Invite</translation>
    </message>
    <message>
        <source>ID_ChatSend_JoinObject</source>
        <translation>Choose whom to invite</translation>
    </message>
    <message>
        <source>ID_Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>ID_ChatSend_SelectMembers</source>
        <translation>Choose members</translation>
    </message>
    <message>
        <source>ID_All_People</source>
        <translation>Everyone</translation>
    </message>
    <message>
        <source>ID_LMS_EtcSixPeople</source>
        <translation> and others, %1 people</translation>
    </message>
    <message>
        <source>ID_ChatSend_NoAllowStudentsInitiateTempClassrooms</source>
        <translation>Students may not start temporary classrooms in this course.</translation>
    </message>
    <message>
        <source>ID_ChatSend_SomeOneTemporaryClassroom</source>
        <translation>'s temporary classroom</translation>
    </message>
</context>
</TS>
