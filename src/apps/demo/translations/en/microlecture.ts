<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English texts of the micro-lectures: the store's upload and error texts. One message per text id; see docs/texts.md. -->
<TS version="2.1" language="en">
<context>
    <name>KivChat</name>
    <message>
        <source>ID_MicrolectureManager_UploadInterrupted</source>
        <translation>The upload was interrupted</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_NameCannotContainIllegalCharacters</source>
        <translation>The name cannot contain illegal characters</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_DescriptionCannotContainIllegalCharacters</source>
        <translation>The description cannot contain illegal characters</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_UserUIDNotExist</source>
        <translation>The user does not exist</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_CollectionUIDNotExist</source>
        <translation>The collection does not exist</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_RecordingtimeExceedsLimit</source>
        <translation>The recording is longer than allowed</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_MicrolectureUIDNotExist</source>
        <translation>The micro-lecture does not exist</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_CollectionsHasReachedUpperLimit</source>
        <translation>You have reached the limit of collections</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_MicrolecturesHasReachedUpperLimit</source>
        <translation>You have reached the limit of micro-lectures</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_FrequentOperationTryAgainLater</source>
        <translation>Too many operations, please try again later</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_UploadStatusError</source>
        <translation>The upload status is wrong</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_NoPermissionEditCollection</source>
        <translation>You may not edit this collection</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_OperationTypeError</source>
        <translation>The operation is not known</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_collaboratorsHasReachedUpperLimit</source>
        <translation>The collection has reached the limit of collaborators</translation>
    </message>
    <message>
        <source>ID_MicrolectureManager_NoPermissioncreateMicrolecture</source>
        <translation>You may not create micro-lectures</translation>
    </message>
    <message>
        <source>ID_Microlecture_Uplimit</source>
        <translation>You have reached the limit of micro-lectures. The recording was kept as a draft.</translation>
    </message>
    <message>
        <source>ID_Requesting</source>
        <translation>Requesting...</translation>
    </message>
    <message>
        <source>ID_Microlecture_IFDeleteDraft</source>
        <translation>The files of this draft are missing. Delete the draft?</translation>
    </message>
    <message>
        <source>ID_XFiles</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>ID_AllFiles</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>ID_SaveFile</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>ID_Microlecture_DownloadSucc</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>ID_Microlecture_SaveFailed</source>
        <translation>The micro-lecture could not be saved there.</translation>
    </message>
    <!-- The collection and micro-lecture forms and the page's edit dialogs. -->
    <message>
        <source>ID_publiclessonedit_Cover</source>
        <translation>Cover</translation>
    </message>
    <message>
        <source>ID_Name2</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>ID_CreateCollection_Collaborator</source>
        <translation>Collaborators</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_PublicSharing</source>
        <translation>Public sharing</translation>
    </message>
    <message>
        <source>ID_CreateCollection_name</source>
        <translation>Enter a collection name</translation>
    </message>
    <message>
        <source>ID_CreateCollection_description</source>
        <translation>Describe the collection</translation>
    </message>
    <message>
        <source>ID_CreateCollection_InviteFriendsToCreate</source>
        <translation>Invite friends to create it with you</translation>
    </message>
    <message>
        <source>ID_CreateCollection_people</source>
        <translation> %1 people</translation>
    </message>
    <message>
        <source>ID_CreateCollection_ChangeCollaborators</source>
        <translation>Collaborators you removed can no longer edit this collection. Continue?</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_AfterOpeningCanShareTheMicrolectureWithOthers</source>
        <translation>When on, everyone can find it and share it with others</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_SetCover</source>
        <translation>Set the cover</translation>
    </message>
    <message>
        <source>ID_Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_AddToCollection</source>
        <translation>Collection</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_MicrolectureName</source>
        <translation>Enter a micro-lecture name</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_MicrolectureDescription</source>
        <translation>Describe the micro-lecture</translation>
    </message>
    <message>
        <source>ID_Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_Publish</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>ID_CreateMicrolecture_SaveDraft</source>
        <translation>Save draft</translation>
    </message>
    <message>
        <source>ID_Ok_CreateCollectionWidget</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ID_Microlecture_collection</source>
        <translation>XXX's collection</translation>
    </message>
    <message>
        <source>ID_Microlecture_CreateCollection</source>
        <translation>New collection</translation>
    </message>
    <message>
        <source>ID_Microlecture_EditCollection</source>
        <translation>Edit collection</translation>
    </message>
    <message>
        <source>ID_Microlecture_EditMicrolectur</source>
        <translation>Edit micro-lecture</translation>
    </message>
    <message>
        <source>ID_Tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>ID_ReadAndAgree</source>
        <translation>I have read and agree to the</translation>
    </message>
    <message>
        <source>ID_UserAgreement_Nembrix</source>
        <translation>User Agreement</translation>
    </message>
    <message>
        <source>ID_Agree</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>ID_Disagree</source>
        <translation>Disagree</translation>
    </message>
    <message>
        <source>ID_MicrolectureTab_Management</source>
        <translation>My collections</translation>
    </message>
    <message>
        <source>ID_MicrolectureTab_Favorites</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>ID_MicrolectureTab_LocalDraft</source>
        <translation>Local drafts</translation>
    </message>
    <message>
        <source>ID_microlecturejoin_CollaboratorsCanrecordPublishShare</source>
        <translation>Collaborators can record, publish and share micro-lectures in this collection</translation>
    </message>
    <message>
        <source>ID_microlecturejoin_JoinCollection</source>
        <translation>Join the collection</translation>
    </message>
    <message>
        <source>ID_microlecturejoin_EnterCollection</source>
        <translation>Enter the collection</translation>
    </message>
    <message>
        <source>ID_microlecturejoin_NoDescription</source>
        <translation>No description yet</translation>
    </message>
    <message>
        <source>ID_microlecturejoin_InvitesYouToCreateMicrolecture</source>
        <translation>%1 invites you to create micro-lectures together</translation>
    </message>
    <message>
        <source>ID_microlecturejoin_Description</source>
        <translation>Description: %1</translation>
    </message>
    <message>
        <source>ID_microlecturejoin_CollaboratorPermissionHasBeenCancelled</source>
        <translation>Your collaborator rights in this collection have been withdrawn</translation>
    </message>
    <message>
        <source>ID_microlecturejoin_JoinFailed</source>
        <translation>The collection could not be joined</translation>
    </message>
</context>
</TS>
