<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the message list core, the message view and the quoted-message block. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_MsgReply_MsgRecalled</source>
        <translation>Message recalled</translation>
    </message>
    <message>
        <source>ID_MsgReply_MsgBlocked</source>
        <translation>Message blocked</translation>
    </message>
    <message>
        <source>ID_ChatMsg_Saved</source>
        <translation>Saved to the cloud disk</translation>
    </message>
    <message numerus="yes">
        <source>ID_ChatInClassMsgView_NewMessage</source>
        <translation>
            <numerusform>%n new message</numerusform>
            <numerusform>%n new messages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>ID_ChatMsgView_new</source>
        <translation>
            <numerusform>%n new message</numerusform>
            <numerusform>%n new messages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>ID_ChatMsgView_mention</source>
        <translation>
            <numerusform>%n mention of you</numerusform>
            <numerusform>%n mentions of you</numerusform>
        </translation>
    </message>
    <message>
        <source>ID_MessageToTopPromptInfo</source>
        <translation>Remove this pinned message for everyone in the class?</translation>
    </message>
    <message>
        <source>ID_Remove_MessageToped</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>ID_Cancle</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
