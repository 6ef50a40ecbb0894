<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the host's own libraries: widget kit, engine records and helpers. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_LessonIdentity_Student</source>
        <translation>Student</translation>
    </message>
    <message>
        <source>ID_LessonIdentity_Auditor</source>
        <translation>Auditor</translation>
    </message>
    <message>
        <source>ID_LessonIdentity_Teacher</source>
        <translation>Teacher</translation>
    </message>
    <message>
        <source>ID_LessonIdentity_AssistantTeacher</source>
        <translation>Assistant teacher</translation>
    </message>
    <message>
        <source>ID_FolderNotWritable</source>
        <translation>Files cannot be saved in %1. Choose another folder.</translation>
    </message>
    <message>
        <source>ID_MessageBox_Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>ID_MessageBox_Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>ID_MessageBox_Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>ID_MessageBox_Question</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>ID_MessageBox_Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ID_MessageBox_Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>ID_MessageBox_SaveAll</source>
        <translation>Save all</translation>
    </message>
    <message>
        <source>ID_MessageBox_Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>ID_MessageBox_Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>ID_MessageBox_YesToAll</source>
        <translation>Yes to all</translation>
    </message>
    <message>
        <source>ID_MessageBox_No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>ID_MessageBox_NoToAll</source>
        <translation>No to all</translation>
    </message>
    <message>
        <source>ID_MessageBox_Abort</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>ID_MessageBox_Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>ID_MessageBox_Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>ID_MessageBox_Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ID_MessageBox_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ID_MessageBox_Discard</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>ID_MessageBox_Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>ID_MessageBox_Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>ID_MessageBox_Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>ID_MessageBox_RestoreDefaults</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>ID_Contacts_Search</source>
        <translation>Search contacts</translation>
    </message>
    <message>
        <source>ID_WebProxyError_Network</source>
        <translation>The transfer failed: the network is not reachable (%1).</translation>
    </message>
    <message>
        <source>ID_WebProxyError_General</source>
        <translation>The transfer failed (error %1).</translation>
    </message>
    <message>
        <source>ID_WebProxyError_AddClassStudent</source>
        <translation>You could not be added to the lesson (error %1).</translation>
    </message>
    <message>
        <source>ID_WebProxyError_AddTemporaryClassStudent</source>
        <translation>You could not join the classroom (error %1).</translation>
    </message>
    <message>
        <source>ID_WebProxyError_ClusterNotice</source>
        <translation>The class notice could not be changed (error %1).</translation>
    </message>
    <message>
        <source>ID_CloudError_Network</source>
        <translation>The transfer failed: check the network and try again.</translation>
    </message>
    <message>
        <source>ID_CloudError_SpaceFull</source>
        <translation>The cloud disk is full.</translation>
    </message>
    <message>
        <source>ID_CloudError_FileTooLarge</source>
        <translation>The file is too large for the cloud disk.</translation>
    </message>
    <message>
        <source>ID_CloudError_FileMissing</source>
        <translation>The file is no longer on the server.</translation>
    </message>
    <message>
        <source>ID_CloudError_NoPermission</source>
        <translation>You may not use this file.</translation>
    </message>
    <message>
        <source>ID_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ID_CloudDisk_My</source>
        <translation>My cloud disk</translation>
    </message>
    <message>
        <source>ID_imagepreview_Title</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>ID_imagepreview_NoPicture</source>
        <translation>The picture is not on this computer.</translation>
    </message>
    <message>
        <source>ID_WebProxyError_AddMeetingClassStudent</source>
        <translation>You could not join the trial lesson (error %1).</translation>
    </message>
    <!-- The open-course card and its errors. -->
    <message>
        <source>ID_OpenCourseError_NotOpen</source>
        <translation>This class does not take new members.</translation>
    </message>
    <message>
        <source>ID_OpenCourseError_Dissolved</source>
        <translation>This class has been dissolved.</translation>
    </message>
    <message>
        <source>ID_OpenCourseError_LinkOnly</source>
        <translation>This class can only be joined from its invitation.</translation>
    </message>
    <message>
        <source>ID_OpenCourseError_OtherSchool</source>
        <translation>This class belongs to another school.</translation>
    </message>
    <message>
        <source>ID_OpenCourse_Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>ID_WebProxyError_CreateTemporaryClassroom</source>
        <translation>The temporary classroom could not be created (error %1).</translation>
    </message>
    <message>
        <source>ID_WebProxyError_TemporaryClassroomSetting</source>
        <translation>The classroom settings could not be read (error %1).</translation>
    </message>
    <message>
        <source>ID_WebProxyError_TempClassroomRunning</source>
        <translation>Your temporary classroom is still running.</translation>
    </message>
    <message>
        <source>ID_WebProxyError_TempClassroomRunningFor</source>
        <translation>Your temporary classroom is still running for %1 more minutes.</translation>
    </message>
    <message>
        <source>ID_WebProxyError_CreatePublicClass</source>
        <translation>The public class could not be created (error %1).</translation>
    </message>
    <message>
        <source>ID_WebProxyError_AddCourseStudent</source>
        <translation>The students could not be added to the class (error %1).</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_Contacts</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_Link</source>
        <translation>Invitation link</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_Phone</source>
        <translation>Phone numbers</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_LinkOpen</source>
        <translation>Anyone with the class link can join.</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_LinkApproval</source>
        <translation>People who open the class link ask to join; the class owner approves them.</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_PhoneHint</source>
        <translation>Add people by their phone numbers, one a line.</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_GoToManagement</source>
        <translation>Class management</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>ID_ClusterJoin_Member</source>
        <translation>%1 (already a member)</translation>
    </message>
    <message>
        <source>ID_WebProxyError_EditCourse</source>
        <translation>The class could not be changed (error %1).</translation>
    </message>
    <message>
        <source>ID_ShareChooser_Title</source>
        <translation>Forward to</translation>
    </message>
    <message>
        <source>ID_ShareChooser_Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>ID_TranslateState_Translating</source>
        <translation>Translating…</translation>
    </message>
    <message>
        <source>ID_TranslateState_Translated</source>
        <translation>Translated</translation>
    </message>
    <message>
        <source>ID_TranslateState_Failed</source>
        <translation>Translation failed</translation>
    </message>
    <message>
        <source>ID_WebProxyError_NotFound</source>
        <translation>The service could not find what was asked for (%1).</translation>
    </message>
</context>
</TS>
