<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of text and system message rows. One message per text id; see README. -->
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
</context>
</TS>
