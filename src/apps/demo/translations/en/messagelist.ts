<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the message list core and the quoted-message block. One message per text id; see README. -->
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
</context>
</TS>
