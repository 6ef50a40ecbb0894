#pragma once

#include <Qt>

// Roles of the message model. 256 to 261 are read with data(); the others are requests that a
// row (or the view) sends with setData: 513 repaints the row, and from 514 up each role is the
// action code role - 514, which the model turns into one signal. The enumerators are read as
// ChatItemModelRole::ItemRole and the like and convert to int.
namespace ChatItemModelRole {
enum Role : int {
    ItemRole = Qt::UserRole,    // 256: the row's ChatMessageItem pointer
    ShowSenderNameRole = 257,   // bool: the row shows the sender-name line
    PressedIndexRole = 258,     // QModelIndex last stored through PressIndexRole
    SelectedTextRowsRole = 259, // QModelIndexList of text rows with a selection
    EmotionVisibleRole = 260,   // bool: a sticker row is on screen
    MultiSelectingRole = 261,   // bool: the list's messages are being ticked (any index, an invalid one too)

    UpdateRole = 513,
    EditInfoRole = 514,
    InvitationRole = 515,
    LookInfoRole = 516,
    TransmitRole = 517,
    EnterClassroomRole = 518,
    PreviewImageRole = 519,
    ResendRole = 520,
    ShowMenuRole = 521,
    ShowMoreRole = 528,
    ClearSelectionRole = 529,
    PressIndexRole = 530,
    ClearSelectingStateRole = 531,
    FileUploadRole = 532,
    FileCancelUploadRole = 533,
    FileDownloadRole = 534,
    FileCancelDownloadRole = 535,
    FileReDownloadRole = 536,
    FileSaveToCloudRole = 537,
    FileOpenRole = 544,
    FilePreviewRole = 545,
    UndoneEditRole = 546,
    HeadMenuRole = 547,
    VerifyRole = 548,
    AudioExclusiveRole = 549, // sent by no row: every other voice row stops playing
    EnterFreeMeetingRole = 550,
    EnterMeetingRole = 551,
    ViewNoticeDetailsRole = 552,
    ViewAssistantDetailsRole = 553,
    RemindStudentNoticeRole = 560,
    ViewQuoteMessageRole = 561,
    ItemCheckStateChangeRole = 562,
    ViewClusterHomepageRole = 563,
    FraudComplaintsRole = 564
};
} // namespace ChatItemModelRole
