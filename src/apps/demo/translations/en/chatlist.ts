<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the conversation list and the one-line labels of message kinds. One message per text id; see README. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_MessageBeenRecalled</source>
        <translation>The message has been recalled</translation>
    </message>
    <message>
        <source>ID_MessageBeenBlocked</source>
        <translation>The message has been blocked</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_Image</source>
        <translation>[Image]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_File</source>
        <translation>[File]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_Voice</source>
        <translation>[Voice]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_Card</source>
        <translation>[Contact card]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_TempClassroom</source>
        <translation>[Temporary classroom]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_FreeClassroom</source>
        <translation>[Trial classroom]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_Meeting</source>
        <translation>[Meeting]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_Microlecture</source>
        <translation>[Micro-lecture]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_TaskTemplate</source>
        <translation>[Homework]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_ExamQuestion</source>
        <translation>[Exam]</translation>
    </message>
    <message>
        <source>ID_MeetingChatList_TestPaper</source>
        <translation>[Test paper]</translation>
    </message>
</context>
</TS>
