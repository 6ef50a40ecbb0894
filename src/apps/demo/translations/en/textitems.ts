<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of text and system message rows. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_AccountBanned</source>
        <translation>Your account has been banned: the message was not sent</translation>
    </message>
    <message>
        <source>ID_ChatMessageBlock_OtherPartHasBeenBanned</source>
        <translation>This account has been banned: the message was not delivered</translation>
    </message>
    <message>
        <source>ID_YouRetractedAMessage</source>
        <translation>You recalled a message</translation>
    </message>
    <message>
        <source>ID_RetractedAMessage</source>
        <translation>recalled a message</translation>
    </message>
    <message>
        <source>ID_herethenews</source>
        <translation>New messages below</translation>
    </message>
    <message>
        <source>ID_showmore</source>
        <translation>Show more messages</translation>
    </message>
    <message>
        <source>ID_yours</source>
        <translation>You</translation>
    </message>
    <message>
        <source>ID_MessageToped</source>
        <translation> pinned a message</translation>
    </message>
    <message>
        <source>ID_MessageCancelToped</source>
        <translation> unpinned a message</translation>
    </message>
    <message>
        <source>ID_yesterday</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>ID_hours</source>
        <translation>hour(s)</translation>
    </message>
    <message>
        <source>ID_minutes</source>
        <translation>minute(s)</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_MutedStudentMSG</source>
        <translation>You muted all students</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_UnMutedStudentMSG</source>
        <translation>You unmuted all students</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_SomeOneMutedStudentMSG</source>
        <translation>%1 muted all students</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_SomeOneUnMutedStudentMSG</source>
        <translation>%1 unmuted all students</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_UnMutedByYou</source>
        <translation>You unmuted %1</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_MutedByYou1</source>
        <translation>You muted %1</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_MutedByYou</source>
        <translation>You muted %1 for %2</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_YouUnMutedBySomeOne</source>
        <translation>%1 unmuted you</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_SomeOneUnMutedSomeOne</source>
        <translation>%2 unmuted %1</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_YouMutedBySomeOne</source>
        <translation>%1 muted you</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_SomeOneMutedSomeOne1</source>
        <translation>%2 muted %1</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_UnMutedByYou1</source>
        <translation>%2 muted you for %1</translation>
    </message>
    <message>
        <source>ID_ChatMessageMute_SomeOneMutedSomeOne</source>
        <translation>%3 muted %1 for %2</translation>
    </message>
    <message>
        <source>ID_ChatMessageShielding_BlockedMessage</source>
        <translation>You blocked this message (%1)</translation>
    </message>
    <message>
        <source>ID_ChatMessageShielding_SomeBodyBlockedMessage</source>
        <translation>%1 blocked this message (%2)</translation>
    </message>
    <message>
        <source>ID_ChatMessageSensitive_SystemBlockedMessage</source>
        <translation>This message was blocked by the system</translation>
    </message>
    <message>
        <source>ID_ChatMessageUnsupported_MessageNoSupported</source>
        <translation>This kind of message is not supported in this version</translation>
    </message>
    <message>
        <source>ID_ChatMsgView_Tip1</source>
        <translation>Beware of fraud: never send money or verification codes to people you do not know, even when they claim to be a teacher or the school.</translation>
    </message>
    <message>
        <source>ID_Sensitive_FraudComplaints</source>
        <translation>Report fraud</translation>
    </message>
    <message>
        <source>ID_me</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>ID_ChatMessage_SentVerify</source>
        <translation>Send a friend request</translation>
    </message>
    <message>
        <source>ID_comma1</source>
        <translation>, </translation>
    </message>
    <message>
        <source>ID_ChatMessage_Sissolved</source>
        <translation>The class has been dissolved</translation>
    </message>
    <message>
        <source>ID_ChatMessage_Locked</source>
        <translation>The class has been locked</translation>
    </message>
    <message>
        <source>ID_ChatMessage_Created</source>
        <translation>The class has been created</translation>
    </message>
    <message>
        <source>ID_ChatMessage_Restore</source>
        <translation>The class has been restored</translation>
    </message>
    <message>
        <source>ID_ChatMessage_ClassNameIsChanged2To1</source>
        <translation>The class name changed from "%2" to "%1"</translation>
    </message>
    <message>
        <source>ID_ChatMessage_IsheadTeacher</source>
        <translation>You are now the head teacher of this class.</translation>
    </message>
    <message>
        <source>ID_ChatMessage_ShareInvite</source>
        <translation> Share the invitation so that your students can join.</translation>
    </message>
    <message>
        <source>ID_ChatMessage_YouAreHeadTeacherHasBeenCalledOff</source>
        <translation>You are no longer the head teacher of this class</translation>
    </message>
    <message>
        <source>ID_ChatMessage_HeadTeacherHasBeenTakeOff</source>
        <translation>%1 is no longer the head teacher</translation>
    </message>
    <message>
        <source>ID_ChatMessage_AlreadyTeacher</source>
        <translation>%1 is now the head teacher</translation>
    </message>
    <message>
        <source>ID_ChatMessage_Welcome</source>
        <translation>Welcome to the class!</translation>
    </message>
    <message>
        <source>ID_ChatMessage_AJoinedClass</source>
        <translation>%1 joined the class</translation>
    </message>
    <message>
        <source>ID_ChatMessage_TemporarySessioncanAddEachOtherAsFriends</source>
        <translation>This is a temporary chat; you can add each other as friends. </translation>
    </message>
    <message>
        <source>ID_ChatMessage_AddFriendBePass</source>
        <translation>Your friend request was accepted: say hello!</translation>
    </message>
    <message>
        <source>ID_ChatMessageEventIteme_PassedAddFriend</source>
        <translation>You are friends now: say hello!</translation>
    </message>
    <message>
        <source>ID_ChatMessage_NotHisFriendYet</source>
        <translation>You are not friends yet. </translation>
    </message>
    <message>
        <source>ID_ChatMessage_YouLeftTheClass</source>
        <translation>You left the class</translation>
    </message>
    <message>
        <source>ID_ChatMessage_ALeftClass</source>
        <translation>%1 left the class</translation>
    </message>
    <message>
        <source>ID_ChatMessage_BeenRemovedFromGroupChat</source>
        <translation>You were removed from the group chat</translation>
    </message>
    <message>
        <source>ID_ChatMessage_ClassIsDissolved</source>
        <translation>The class has been dissolved</translation>
    </message>
    <message>
        <source>ID_reedit</source>
        <translation>Re-edit</translation>
    </message>
    <message>
        <source>ID_ChatMessage_InviteFriends</source>
        <translation>Invite friends</translation>
    </message>
    <message>
        <source>ID_ChatMessage_EditClass</source>
        <translation>Edit the class</translation>
    </message>
    <message>
        <source>ID_ClusterCreateChat_CreateTitle</source>
        <translation>Get your new class started</translation>
    </message>
    <message>
        <source>ID_MeetingClusterMember_AddMembers</source>
        <translation>Add class members</translation>
    </message>
    <message>
        <source>ID_ClusterCreateChat_Content1</source>
        <translation>Invite students, parents and teachers, so that everyone receives the class's messages and notices.</translation>
    </message>
    <message>
        <source>ID_ClusterCreateChat_ContentTitle2</source>
        <translation>Create a course</translation>
    </message>
    <message>
        <source>ID_ClusterCreateChat_Content2</source>
        <translation>Plan lessons, homework and exams for the class in a course of its own.</translation>
    </message>
    <message>
        <source>ID_ChatMessageMicrolectureShare_Collection</source>
        <translation>Collection</translation>
    </message>
    <message>
        <source>ID_ChatMessageMicrolectureInvite_InvitesYouToCreateMicrolecture</source>
        <translation>%1 invites you to create micro-lectures in the collection &quot;%2&quot;</translation>
    </message>
    <message>
        <source>ID_ChatMessageMicrolectureInvite_Microlecture</source>
        <translation>Micro-lecture</translation>
    </message>
    <message>
        <source>ID_ChatMessageMicrolectureInvite_JoinSucc</source>
        <translation>You joined the collection</translation>
    </message>
</context>
</TS>
