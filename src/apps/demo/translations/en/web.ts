<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the web pages of a class: homepage, class files, head image and its picker. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_Assistant_LoadFailed</source>
        <translation>Failed to load</translation>
    </message>
    <message>
        <source>ID_Notice_CheckNetwork</source>
        <translation>Please check your network and try again</translation>
    </message>
    <message>
        <source>ID_Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>ID_min</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>ID_max</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>ID_Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>ID_Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ID_CloudSpace_TransmitSuccessTip</source>
        <translation>Shared to the conversation</translation>
    </message>
    <message>
        <source>ID_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ID_ClusterImage_ChangedImage</source>
        <translation>Change image</translation>
    </message>
    <message>
        <source>ID_ChangedImage</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>ID_ClusterImage_TipTitle</source>
        <translation>Give your class a face</translation>
    </message>
    <message>
        <source>ID_ClusterImage_TipContent</source>
        <translation>Teachers can change the class head image here.</translation>
    </message>
    <message>
        <source>ID_Ok_d</source>
        <translation>OK</translation>
    </message>
    <!-- The help centre's share pop-up. -->
    <message>
        <source>ID_kivdocumentsharewidget_ShareViaWechat</source>
        <translation>Scan to read on your phone</translation>
    </message>
    <message>
        <source>ID_ShareToNembrix</source>
        <translation>Share to a chat</translation>
    </message>
    <message>
        <source>ID_kivdocumentsharewidget_CopyLink</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>ID_kivdocumentsharewidget_copied</source>
        <translation>Link copied</translation>
    </message>
</context>
</TS>
