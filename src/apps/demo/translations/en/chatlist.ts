<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the conversation list and the one-line labels of message kinds. One message per text id; see docs/texts.md. -->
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
    <message>
        <source>ID_MeetingChatList_Draft</source>
        <translation>[Draft] </translation>
    </message>
    <message>
        <source>ID_MeetingChatList_HasMentionMe</source>
        <translation>[Mentioned you] </translation>
    </message>
    <message numerus="yes">
        <source>ID_ChatList_item</source>
        <translation>
            <numerusform>[%n message] </numerusform>
            <numerusform>[%n messages] </numerusform>
        </translation>
    </message>
    <message>
        <source>ID_Enter_StartClass</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>ID_ChatList_OnGoing</source>
        <translation>%1 in progress</translation>
    </message>
    <message>
        <source>ID_ChatList_ToDo</source>
        <translation>%1 to do</translation>
    </message>
    <message>
        <source>ID_ChatList_Unreviewed</source>
        <translation>To review</translation>
    </message>
    <message>
        <source>ID_ChatList_Unsubmitted</source>
        <translation>Not submitted</translation>
    </message>
    <message>
        <source>ID_ChatList_UnreadReview</source>
        <translation>Unread reviews</translation>
    </message>
    <message>
        <source>ID_ChatList_Submitted</source>
        <translation>Submitted</translation>
    </message>
    <message>
        <source>ID_ChatList_Deadline</source>
        <translation>Due</translation>
    </message>
    <message>
        <source>ID_ChatList_DoTask</source>
        <translation>Do it</translation>
    </message>
    <message>
        <source>ID_ChatList_DoTest</source>
        <translation>Take it</translation>
    </message>
    <message>
        <source>ID_ChatList_GoCheck</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>ID_ChatList_GoRevise</source>
        <translation>Revise</translation>
    </message>
    <message>
        <source>ID_ChatList_Reviewed</source>
        <translation>Reviewed</translation>
    </message>
    <message>
        <source>ID_ClusterInfoDisplay_Task</source>
        <translation>Homework</translation>
    </message>
    <message>
        <source>ID_Test</source>
        <translation>Exams</translation>
    </message>
    <message>
        <source>ID_AddFriends</source>
        <translation>Add friends</translation>
    </message>
    <message>
        <source>ID_ChatList_InviteFriendsToStudy</source>
        <translation>Invite friends to study together</translation>
    </message>
    <message>
        <source>ID_ChatList_SearchFriendsOrShareYourQRC</source>
        <translation>Search for friends or share your QR code</translation>
    </message>
    <message>
        <source>ID_ChatList_InTheCharge</source>
        <translation>Loading your data...</translation>
    </message>
    <message>
        <source>ID_ChatList_Welcome</source>
        <translation>Welcome to </translation>
    </message>
    <message>
        <source>ID_CreatePublicCourse_PublicCourse</source>
        <translation>Public class</translation>
    </message>
    <message>
        <source>ID_course_CreateClass2</source>
        <translation>Create class</translation>
    </message>
    <message>
        <source>ID_ChatList_Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>ID_ChatListWidget_StickChat</source>
        <translation>Pin to top</translation>
    </message>
    <message>
        <source>ID_ChatListWidget_UnstickChat</source>
        <translation>Unpin</translation>
    </message>
    <message>
        <source>ID_Chat_MessageFree</source>
        <translation>Do not disturb</translation>
    </message>
    <message>
        <source>ID_MeetingPersonInfo_UnMessageFree</source>
        <translation>Allow notifications</translation>
    </message>
</context>
</TS>
