<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of class notices and their attachments. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_Cluster_Notice_HasUploadFailFile</source>
        <translation>An attachment failed to upload. Remove it or upload it again before publishing.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_HasUploadingFile</source>
        <translation>Attachments are still uploading. Please wait a moment.</translation>
    </message>
    <!-- Attachment items -->
    <message>
        <source>ID_Cluster_Notice_FileUploadingPleaseWait</source>
        <translation>The file is uploading. Please wait.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_FileTransitionPleaseWait</source>
        <translation>The file is being converted. Please wait.</translation>
    </message>
    <message>
        <source>ID_WebProxyError_FileConversionFailed</source>
        <translation>The file could not be converted.</translation>
    </message>
    <message>
        <source>ID_WebProxyError_ProhibitDisseminationAndDownload</source>
        <translation>This file breaks the content rules and cannot be shared or downloaded.</translation>
    </message>
    <message>
        <source>ID_File_NotExist</source>
        <translation>The file no longer exists.</translation>
    </message>
    <message>
        <source>ID_datamgr_FileFormatNotSupport</source>
        <translation>This file format is not supported.</translation>
    </message>
    <message>
        <source>ID_UploadAgain</source>
        <translation>Upload again</translation>
    </message>
    <message>
        <source>ID_Online_Converting</source>
        <translation>Converting</translation>
    </message>
    <message>
        <source>ID_kivconvertkivpptwidget_ConvertFail</source>
        <translation>Conversion failed</translation>
    </message>
    <!-- The share poster of a notice -->
    <message>
        <source>ID_Notice_TeacherPublishNotice</source>
        <translation>%1
published a class notice</translation>
    </message>
    <message>
        <source>ID_Notice_TipOpenNembrix</source>
        <translation>Open the app and scan the code to read the whole notice</translation>
    </message>
    <message>
        <source>ID_Notice_ScanQrCode</source>
        <translation>Scan the QR code to read the notice</translation>
    </message>
    <message>
        <source>ID_SaveImage</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>ID_CopyQRC</source>
        <translation>Copy image</translation>
    </message>
    <message>
        <source>ID_Copied</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>ID_UserQRCode_JpgFiles</source>
        <translation>JPEG images</translation>
    </message>
    <message>
        <source>ID_UserQRCode_PictureSaved</source>
        <translation>The image was saved.</translation>
    </message>
    <message>
        <source>ID_UserQRCode_PictureSaveFailed</source>
        <translation>The image could not be saved. Choose another folder or name.</translation>
    </message>
    <!-- The attachment toolbar of the notice editor and its link dialog. -->
    <message>
        <source>ID_Cluster_Notice_ImageCountLimit</source>
        <translation>A notice can carry at most 15 pictures.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_FileCountLimit</source>
        <translation>A notice can carry at most 15 files and links.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_ImageCountLimit_Number</source>
        <translation>Too many pictures: you can add %1 more.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_ImageLimit</source>
        <translation>A notice can carry at most 15 pictures.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_VideoCountLimit_Number</source>
        <translation>Too many videos: you can add %1 more.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_VideoLimit</source>
        <translation>A notice can carry at most 15 videos.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_FileCountLimit_Number</source>
        <translation>Too many files: you can add %1 more.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_FilesLimit</source>
        <translation>A notice can carry at most 15 files and links.</translation>
    </message>
    <message>
        <source>ID_Chat_MaxisizeOfImage</source>
        <translation>Pictures may be at most 25 MB</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_VideoSizeLimit</source>
        <translation>Videos may be at most 500 MB</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_FileSizeLimit</source>
        <translation>Files may be at most 500 MB</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_WPSFileSizeLimit</source>
        <translation>An Office document of 1 KB or less is empty and cannot be attached.</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_ImageFilePxLimit</source>
        <translation>Pictures may be at most 10000 pixels wide and high</translation>
    </message>
    <message>
        <source>ID_OpenImage</source>
        <translation>Choose pictures</translation>
    </message>
    <message>
        <source>ID_ImageFiles_JpegJpgPngBmp</source>
        <translation>Pictures (*.jpeg *.jpg *.png *.bmp)</translation>
    </message>
    <message>
        <source>ID_ChatSend_SelectCloudFile</source>
        <translation>Choose from the cloud disk</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_Add_Link</source>
        <translation>Add a link</translation>
    </message>
    <message>
        <source>ID_Cluster_Notice_EnterLinkTitle</source>
        <translation>Title of the link</translation>
    </message>
    <!-- The notice details window -->
    <message>
        <source>ID_Notice_NoticeDetails</source>
        <translation>Notice details</translation>
    </message>
    <message>
        <source>ID_Notice_TeacherName</source>
        <translation>Teacher</translation>
    </message>
    <message>
        <source>ID_Notice_LoadFail</source>
        <translation>The notice could not be loaded</translation>
    </message>
    <message>
        <source>ID_More</source>
        <translation>More</translation>
    </message>
    <message>
        <source>ID_Notice_LowVersionTip</source>
        <translation>This notice was written with a newer version: some of its content cannot be shown here. Update the application to see all of it.</translation>
    </message>
    <message>
        <source>ID_Notice_NoticeDelOperationError</source>
        <translation>The notice has been recalled</translation>
    </message>
    <message>
        <source>ID_Notice_ObtainContentFail</source>
        <translation>The notice&apos;s content could not be obtained</translation>
    </message>
    <message>
        <source>ID_Notice_NoticeUnread</source>
        <translation>Unread</translation>
    </message>
    <message>
        <source>ID_Notice_NoticeUnconfirmed</source>
        <translation>Not confirmed</translation>
    </message>
    <message>
        <source>ID_Notice_ReadComplete</source>
        <translation>Everyone has read it</translation>
    </message>
    <message>
        <source>ID_Notice_ConfirmComplete</source>
        <translation>Everyone has confirmed it</translation>
    </message>
    <message>
        <source>ID_Notice_NoReadedStudents</source>
        <translation>No one has read it yet</translation>
    </message>
    <message>
        <source>ID_Notice_NoConfirmedStudents</source>
        <translation>No one has confirmed it yet</translation>
    </message>
    <message>
        <source>ID_Notice_ToConfirmReceived</source>
        <translation>Confirm receipt</translation>
    </message>
    <message>
        <source>ID_Notice_CannotConfirm</source>
        <translation>You cannot confirm this notice</translation>
    </message>
    <message>
        <source>ID_ClusterNotice_NoLongerTeacherNoOp</source>
        <translation>You are no longer a teacher of this class</translation>
    </message>
    <message>
        <source>ID_Notice_ConfirmedSuccessful</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>ID_Notice_RemindSent</source>
        <translation>Reminded</translation>
    </message>
    <message>
        <source>ID_Notice_RecallSuccessfully</source>
        <translation>The notice was recalled</translation>
    </message>
    <message>
        <source>ID_Notice_NotFound</source>
        <translation>This notice is no longer there</translation>
    </message>
    <message>
        <source>ID_Notice_NotFoundTip</source>
        <translation>It may have been recalled or deleted.</translation>
    </message>
    <message>
        <source>ID_Notice_ServiceRefused</source>
        <translation>The service could not give it (error %1). Try again later.</translation>
    </message>
</context>
</TS>
