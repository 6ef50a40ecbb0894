<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the class-notice editor window. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_Notice_PublishNotice</source>
        <translation>Publish a notice</translation>
    </message>
    <message>
        <source>ID_Notice_EditNotice</source>
        <translation>Edit the notice</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_PublishTip</source>
        <translation>Write the notice here: what is happening, when, and what students should do.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_ReceivingClass</source>
        <translation>Receiving classes</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_RecvClassNum</source>
        <translation> and %1 classes</translation>
    </message>
    <message>
        <source>ID_Notice_ConfirmReceived</source>
        <translation>Students confirm receipt</translation>
    </message>
    <message>
        <source>ID_Notice_StickNotice</source>
        <translation>Pin the notice</translation>
    </message>
    <message>
        <source>ID_SummaryAfterClass_Release</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>ID_SelectClass</source>
        <translation>Select classes</translation>
    </message>
    <message>
        <source>ID_LMS_ChineseComma</source>
        <translation>、</translation>
    </message>
    <message>
        <source>ID_Notice_PublishSuccess</source>
        <translation>The notice was published.</translation>
    </message>
    <message>
        <source>ID_Notice_UpdateNoticeTip</source>
        <translation>The edited notice is published as a new notice. Publish it?</translation>
    </message>
    <message>
        <source>ID_LMS_QUIT_WILL_DROP_MODIFIED</source>
        <translation>Close the window? Your changes will be lost.</translation>
    </message>
    <message>
        <source>ID_Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_EnterTextTip</source>
        <translation>Please write the notice's text.</translation>
    </message>
    <message>
        <source>ID_ClusterNotice_NoLongerTeacher</source>
        <translation>You no longer teach this class, so you cannot publish notices to it.</translation>
    </message>
    <message>
        <source>ID_ClusterNotice_NoLongerTeacherAllClass</source>
        <translation>You no longer teach any of the chosen classes.</translation>
    </message>
    <message>
        <source>ID_Notice_MuteCreateFail</source>
        <translation>You are muted in this class and cannot publish notices.</translation>
    </message>
</context>
</TS>
