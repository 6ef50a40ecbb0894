<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of card message rows. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_Assistant_DefaultName</source>
        <translation>Assistant</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_Title_Notice</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER</source>
        <translation>Class homepage</translation>
    </message>
    <!-- The class-notice card. -->
    <message>
        <source>ID_Cluster_Notice_Attachments</source>
        <translation>Attachments: %1</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_ViewAll</source>
        <translation>View all</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_Confirmed</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>ID_Notice_NoticeReaded</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>ID_Notice_AllConfirm</source>
        <translation>All confirmed</translation>
    </message>
    <message>
        <source>ID_Notice_AllRead</source>
        <translation>All read</translation>
    </message>
    <message>
        <source>ID_Notice_RemindUnconfirmed</source>
        <translation>Remind unconfirmed</translation>
    </message>
    <message>
        <source>ID_Notice_RemindUnread</source>
        <translation>Remind unread</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_ToConfirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_ConfirmSuccessfully</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>ID_Assistant_LoadingPicture</source>
        <translation>Loading picture</translation>
    </message>
    <message>
        <source>ID_Assistant_ViewDetails</source>
        <translation>View details</translation>
    </message>
    <message>
        <source>ID_ASSISTANT_HELPFUL_FORYOU</source>
        <translation>Was this answer helpful to you?</translation>
    </message>
    <message>
        <source>ID_ASSISTANT_HELPFUL</source>
        <translation>Helpful</translation>
    </message>
    <message>
        <source>ID_ASSISTANT_UNHELPFUL</source>
        <translation>Not helpful</translation>
    </message>
    <message>
        <source>ID_Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>ID_ChatMessageMeeting_Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>ID_ChatMessageMeeting_BeenCancelled</source>
        <translation>This lesson has been cancelled.</translation>
    </message>
    <message>
        <source>ID_MeetingDetail_ended</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>ID_today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>ID_tomorrow</source>
        <translation>Tomorrow</translation>
    </message>
    <message>
        <source>ID_Enter_Classroom</source>
        <translation>Enter classroom</translation>
    </message>
    <message>
        <source>ID_meetinglistdelegate_Ended</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>ID_ChatMessageTempClassroom_TempClassroom</source>
        <translation>'s classroom</translation>
    </message>
    <message>
        <source>ID_ChatMessageTempClassroom_CountDown</source>
        <translation>Time left</translation>
    </message>
    <message>
        <source>ID_ChatMessageTempClassroom_Duration</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>ID_min_minute</source>
        <translation> min</translation>
    </message>
    <message>
        <source>ID_stage_NumberOfPeopleOnStage</source>
        <translation>On stage</translation>
    </message>
    <message>
        <source>ID_CLUSTER_HOMEPAGE_VIEW_HOMEPAGE_TIP</source>
        <translation>Open the class homepage to see what the class shares.</translation>
    </message>
    <message>
        <source>ID_ChatMessageTrialClassroom_InviteYouJoinTheMeeting</source>
        <translation> invites you to a free trial lesson</translation>
    </message>
    <message>
        <source>ID_ChatMessageTrialClassroom_FreeMeetingTimeLimit</source>
        <translation>The free meeting lasts at most %1 minutes.</translation>
    </message>
    <message>
        <source>ID_Meeting</source>
        <translation>Meeting</translation>
    </message>
    <message>
        <source>ID_ChatMessageClusterCard_ClassCard</source>
        <translation>Class card</translation>
    </message>
    <message>
        <source>ID_ChatMessageClusterCard_LookInfo</source>
        <translation>View</translation>
    </message>
    <message>
        <source>ID_ChatMessageClusterCard_transmits</source>
        <translation>Forward</translation>
    </message>
</context>
</TS>
