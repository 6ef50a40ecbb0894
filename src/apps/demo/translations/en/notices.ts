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
</context>
</TS>
