<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the chat page body: the entries of its menus, its warnings and the temporary-classroom tip. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_imagepreviewmenu_IdentifyQRCode</source>
        <translation>Identify QR code</translation>
    </message>
    <message>
        <source>ID_Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>ID_Undo_WithDraw</source>
        <translation>Recall</translation>
    </message>
    <message>
        <source>ID_SAVE_SaveAs</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>ID_imagepreviewmenu_Transmit</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>ID_NewChat_Resend</source>
        <translation>Resend</translation>
    </message>
    <message>
        <source>ID_NewChat_LookInfo</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>ID_NewChat_EnterClass</source>
        <translation>Enter classroom</translation>
    </message>
    <message>
        <source>ID_translate</source>
        <translation>Translate</translation>
    </message>
    <message>
        <source>ID_restore_original</source>
        <translation>Show original</translation>
    </message>
    <message>
        <source>ID_Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_CancelUpload</source>
        <translation>Cancel upload</translation>
    </message>
    <message>
        <source>ID_Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_CancelDownload</source>
        <translation>Cancel download</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_Redownload</source>
        <translation>Download again</translation>
    </message>
    <message>
        <source>ID_savetocloud</source>
        <translation>Save to cloud disk</translation>
    </message>
    <message>
        <source>ID_SavetoQuestionBank</source>
        <translation>Save to question bank</translation>
    </message>
    <message>
        <source>ID_ChatMessageExam_Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>ID_NewChat_openFolder</source>
        <translation>Show in folder</translation>
    </message>
    <message>
        <source>ID_NewChat_EnterMeeting</source>
        <translation>Enter meeting</translation>
    </message>
    <message>
        <source>ID_NewChat_Block</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>ID_Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>ID_Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>ID_NewChat_MsgReply</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>ID_NewChat_MultiSelect</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>ID_OpenLink_InClassRoom</source>
        <translation>Open link in classroom</translation>
    </message>
    <message>
        <source>ID_TempClass_Not_Open</source>
        <translation>Temporary classrooms are not open to you here.</translation>
    </message>
    <message>
        <source>ID_MessageToTop</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>ID_MessageCancelToTop</source>
        <translation>Unpin</translation>
    </message>
    <message>
        <source>ID_NewChat_RetractionTimeOut</source>
        <translation>Messages older than a day can no longer be recalled.</translation>
    </message>
    <message>
        <source>ID_You_NotTeacherOfClass</source>
        <translation>Only a teacher of this class can do that.</translation>
    </message>
    <message>
        <source>ID_MsgReply_UnableLocate</source>
        <translation>The original message can no longer be shown.</translation>
    </message>
    <message>
        <source>ID_NewChat_IFBlockMessage</source>
        <translation>Block this message for the whole class?</translation>
    </message>
    <message>
        <source>ID_Imagefiles</source>
        <translation>Image files</translation>
    </message>
    <message>
        <source>ID_MsgSelect_AllSavingFailed</source>
        <translation>Saving failed. Please try again.</translation>
    </message>
    <message>
        <source>ID_MyQuestionBank</source>
        <translation>My question bank</translation>
    </message>
    <message>
        <source>ID_NewChat_FileHasBeenBlocked</source>
        <translation>The file has been blocked and cannot be saved.</translation>
    </message>
    <message>
        <source>ID_NewChat_FileHasBeenCleared</source>
        <translation>The file has been removed from this computer. Download it again?</translation>
    </message>
    <message>
        <source>ID_NewChat_FileHasBeenRecalled</source>
        <translation>The file has been recalled and cannot be saved.</translation>
    </message>
    <message>
        <source>ID_NewChat_FileSizeOver</source>
        <translation>The file is too large to preview.</translation>
    </message>
    <message>
        <source>ID_NewChat_FilesHaveBeenCleanedUp</source>
        <translation>The local file has been removed; it cannot be sent again.</translation>
    </message>
    <message>
        <source>ID_NewChat_QuestionHasBeenRecalled</source>
        <translation>The question has been recalled and cannot be saved.</translation>
    </message>
    <message>
        <source>ID_NewChat_QuestionhasHasBeenBlocked</source>
        <translation>The question has been blocked and cannot be saved.</translation>
    </message>
    <message>
        <source>ID_NewChat_SaveAsFailed</source>
        <translation>The file could not be saved.</translation>
    </message>
    <message>
        <source>ID_NewChat_SaveFileAs</source>
        <translation>Save file as</translation>
    </message>
    <message>
        <source>ID_NewChat_TaskTemplateHasBeenBlocked</source>
        <translation>The homework has been blocked and cannot be saved.</translation>
    </message>
    <message>
        <source>ID_NewChat_TaskTemplateHasBeenRecalled</source>
        <translation>The homework has been recalled and cannot be saved.</translation>
    </message>
    <message>
        <source>ID_NewChat_TestPaperHasBeenBlocked</source>
        <translation>The test paper has been blocked and cannot be saved.</translation>
    </message>
    <message>
        <source>ID_NewChat_TestPaperHasBeenRecalled</source>
        <translation>The test paper has been recalled and cannot be saved.</translation>
    </message>
    <message>
        <source>ID_SaveImageAs</source>
        <translation>Save picture as</translation>
    </message>
    <message>
        <source>ID_Untitledimage</source>
        <translation>Untitled picture</translation>
    </message>
    <!-- The multi-select bar and its batch actions. -->
    <message>
        <source>ID_MsgSelect_Forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>ID_SaveAs</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>ID_MsgSelect_MaxSelectTip</source>
        <translation>You can select up to %1 messages</translation>
    </message>
    <message>
        <source>ID_MsgSelect_SaveAsNoFileTip</source>
        <translation>None of the selected messages has a file that can be saved.</translation>
    </message>
    <message>
        <source>ID_MsgSelect_SaveToCloudNoFileTip</source>
        <translation>None of the selected messages can be saved to the cloud disk.</translation>
    </message>
    <message>
        <source>ID_MsgSelect_SaveNumTip</source>
        <translation>Save %1 files?</translation>
    </message>
    <message>
        <source>ID_MsgSelect_PartSavingFailed</source>
        <translation>Some files could not be saved</translation>
    </message>
    <message>
        <source>ID_NewChat_mention</source>
        <translation>@</translation>
    </message>
    <message>
        <source>ID_NewChat_lookCard</source>
        <translation>View profile</translation>
    </message>
    <message>
        <source>ID_MeetingClusterInfo_OutGrade</source>
        <translation>Remove from class</translation>
    </message>
    <message>
        <source>ID_MeetingClusterInfo_ShareCard</source>
        <translation>Share contact card</translation>
    </message>
    <message>
        <source>ID_NewChat_mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>ID_NewChat_unmute</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>ID_MeetingClusterInfo_IFDeleteMember</source>
        <translation>Remove %1 from the class?</translation>
    </message>
    <message>
        <source>ID_NewChat_MemberActionNoRight</source>
        <translation>You can no longer do this for this member.</translation>
    </message>
    <message>
        <source>ID_Notice_ShareNotice</source>
        <translation>Share the notice</translation>
    </message>
    <message>
        <source>ID_Notice_RecallNoticeTip</source>
        <translation>Recall this notice? Its students will no longer see it.</translation>
    </message>
    <message>
        <source>ID_Yes_Sure</source>
        <translation>Recall</translation>
    </message>
    <message>
        <source>ID_No_Cancle</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ID_Notice_RemindBySystemNotice</source>
        <translation>The students were reminded by a system notice.</translation>
    </message>
    <message>
        <source>ID_OpenLinkError_InClassRoom</source>
        <translation>The classroom could not open this link.</translation>
    </message>
    <message>
        <source>ID_ClusterInfoDisplay_FunctionUnavailable</source>
        <translation>This function is not available for this class.</translation>
    </message>
    <message>
        <source>ID_YouthMode</source>
        <translation>Friend requests are turned off in youth mode.</translation>
    </message>
    <message>
        <source>ID_CLUSTER_HOMEPAGE_NO_PERMISSION</source>
        <translation>You may not open this class homepage.</translation>
    </message>
    <message>
        <source>ID_CLUSTER_HOMEPAGE_IDENTITY_ABNORMAL</source>
        <translation>Your identity in the school is not confirmed, so the homepage cannot open.</translation>
    </message>
</context>
</TS>
