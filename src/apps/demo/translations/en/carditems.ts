<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of card message rows. One message per text id; see README. -->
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
</context>
</TS>
