<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the messages page and its conversation pages: the title bar, the tabs of a course and their tip. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_ChatWidgetHeader_TemporarySession</source>
        <translation>Temporary session</translation>
    </message>
    <message>
        <source>ID_Tab_Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>ID_NavigationTeachingPlan</source>
        <translation>Teaching plan</translation>
    </message>
    <message>
        <source>ID_Course</source>
        <translation>Course</translation>
    </message>
    <message>
        <source>ID_Class</source>
        <translation>Lessons</translation>
    </message>
    <message>
        <source>ID_LMS_Score</source>
        <translation>Scores</translation>
    </message>
    <message>
        <source>ID_File</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>ID_Reload</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>ID_GroupChat_NewFunctionOfFileInClass</source>
        <translation>New: the class&apos;s files are here, in one place.</translation>
    </message>
    <message>
        <source>ID_Iknow_know</source>
        <translation>Got it</translation>
    </message>
    <!-- The class and public-course search pages. -->
    <message>
        <source>ID_SearchClass_Search</source>
        <translation>Join a class</translation>
    </message>
    <message>
        <source>ID_SearchClass_EnterClassID</source>
        <translation>Enter the class number</translation>
    </message>
    <message>
        <source>ID_Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>ID_SearchClass_NotFound</source>
        <translation>No class has this number.</translation>
    </message>
    <message>
        <source>ID_SearchClass_Wechat_Invoke</source>
        <translation>You can open the class %1 from the class list.</translation>
    </message>
    <message>
        <source>ID_JoinClass_View_Content</source>
        <translation>View the content</translation>
    </message>
    <message>
        <source>ID_Search_PublicCourseToAdd</source>
        <translation>Join a public class</translation>
    </message>
    <message>
        <source>ID_SearchPublicCourse_EnteropenClassID</source>
        <translation>Enter the public class number</translation>
    </message>
    <message>
        <source>ID_SearchPublicCourse_NotFound</source>
        <translation>No public class that is still open has this number.</translation>
    </message>
    <message>
        <source>ID_Notice_CloseNoticeWidgetTip</source>
        <translation>Too many notice windows are open. Close some of them first.</translation>
    </message>
    <message>
        <source>ID_ChatMessage_AddMembers</source>
        <translation>Add members</translation>
    </message>
    <message>
        <source>ID_ClusterImage_SelectTitle</source>
        <translation>Choose a class image</translation>
    </message>
    <message>
        <source>ID_CLUSTER_HOMEPAGE_RIGHTS_GUIDANCE_TITLE</source>
        <translation>Who may edit the homepage</translation>
    </message>
    <message>
        <source>ID_CLUSTER_HOMEPAGE_RIGHTS_GUIDANCE_CONTENT</source>
        <translation>Teachers of the class edit the homepage together; students may view it. Change who may edit it in the homepage settings.</translation>
    </message>
    <message>
        <source>ID_TeachingPlanImportFromQuorvelin</source>
        <translation>Import a teaching plan from Quorvelin</translation>
    </message>
    <message>
        <source>ID_TeachingPlanExportToQuorvelin</source>
        <translation>Export the activities to Quorvelin</translation>
    </message>
</context>
</TS>
