<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of class notices and their attachments. One message per text id; see README. -->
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
</context>
</TS>
