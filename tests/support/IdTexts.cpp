#include "IdTexts.h"

#include <QHash>
#include <QStringList>

namespace {

// How many arguments the texts that take any are given.
const QHash<QString, int> &placeCounts()
{
    static const QHash<QString, int> counts = {
        {QStringLiteral("ID_ChatList_OnGoing"), 1},
        {QStringLiteral("ID_ChatList_ToDo"), 1},
        {QStringLiteral("ID_ChatMessage_ClassNameIsChanged2To1"), 2},
        {QStringLiteral("ID_ChatMessage_HeadTeacherHasBeenTakeOff"), 1},
        {QStringLiteral("ID_ChatMessage_AlreadyTeacher"), 1},
        {QStringLiteral("ID_ChatMessage_AJoinedClass"), 1},
        {QStringLiteral("ID_ChatMessage_ALeftClass"), 1},
        {QStringLiteral("ID_ChatMessageMute_SomeOneMutedStudentMSG"), 1},
        {QStringLiteral("ID_ChatMessageMute_SomeOneUnMutedStudentMSG"), 1},
        {QStringLiteral("ID_ChatMessageMute_UnMutedByYou"), 1},
        {QStringLiteral("ID_ChatMessageMute_MutedByYou1"), 1},
        {QStringLiteral("ID_ChatMessageMute_MutedByYou"), 2},
        {QStringLiteral("ID_ChatMessageMute_YouUnMutedBySomeOne"), 1},
        {QStringLiteral("ID_ChatMessageMute_SomeOneUnMutedSomeOne"), 2},
        {QStringLiteral("ID_ChatMessageMute_YouMutedBySomeOne"), 1},
        {QStringLiteral("ID_ChatMessageMute_SomeOneMutedSomeOne1"), 2},
        {QStringLiteral("ID_ChatMessageMute_UnMutedByYou1"), 2},
        {QStringLiteral("ID_ChatMessageMute_SomeOneMutedSomeOne"), 3},
        {QStringLiteral("ID_ChatMessageShielding_BlockedMessage"), 1},
        {QStringLiteral("ID_ChatMessageShielding_SomeBodyBlockedMessage"), 2},
        {QStringLiteral("ID_Cluster_Notice_Attachments"), 1},
        // The save-as dialog of the micro-lecture pages.
        {QStringLiteral("ID_XFiles"), 1},
        // Multi-select and the member actions.
        {QStringLiteral("ID_MsgSelect_MaxSelectTip"), 1},
        {QStringLiteral("ID_MsgSelect_SaveNumTip"), 1},
        {QStringLiteral("ID_MeetingClusterInfo_IFDeleteMember"), 1},
        // Invitation cards
        {QStringLiteral("ID_WebProxyError_AddClassStudent"), 1},
        {QStringLiteral("ID_WebProxyError_AddTemporaryClassStudent"), 1},
        {QStringLiteral("ID_WebProxyError_AddMeetingClassStudent"), 1},
        // An address the service does not have, and the notice details' refusal.
        {QStringLiteral("ID_WebProxyError_NotFound"), 1},
        {QStringLiteral("ID_Notice_ServiceRefused"), 1},
        {QStringLiteral("ID_ChatMessageTrialClassroom_FreeMeetingTimeLimit"), 1},
        // The counts left of a notice's attachments.
        {QStringLiteral("ID_Cluster_Notice_ImageCountLimit_Number"), 1},
        {QStringLiteral("ID_Cluster_Notice_VideoCountLimit_Number"), 1},
        {QStringLiteral("ID_Cluster_Notice_FileCountLimit_Number"), 1},
        // The collection form's collaborator count.
        {QStringLiteral("ID_CreateCollection_people"), 1},
        // Temporary classrooms and public classes from a chat.
        {QStringLiteral("ID_ChatSend_TemporaryClassDefauleName"), 1},
        {QStringLiteral("ID_LMS_EtcSixPeople"), 1},
        {QStringLiteral("ID_WebProxyError_CreateTemporaryClassroom"), 1},
        {QStringLiteral("ID_WebProxyError_TemporaryClassroomSetting"), 1},
        {QStringLiteral("ID_WebProxyError_TempClassroomRunningFor"), 1},
        {QStringLiteral("ID_WebProxyError_CreatePublicClass"), 1},
        // A failed transfer the page tells of.
        {QStringLiteral("ID_WebProxyError_General"), 1},
        // Students added to a class from the group page.
        {QStringLiteral("ID_WebProxyError_AddCourseStudent"), 1},
        // The notice editor's recipient label.
        {QStringLiteral("ID_Cluster_Notice_RecvClassNum"), 1},
        // The collection invitation panel.
        {QStringLiteral("ID_microlecturejoin_InvitesYouToCreateMicrolecture"), 1},
        {QStringLiteral("ID_microlecturejoin_Description"), 1},
    };
    return counts;
}

} // namespace

QString IdTexts::translate(const char *context, const char *sourceText, const char *disambiguation, int n) const
{
    Q_UNUSED(context)
    Q_UNUSED(disambiguation)
    const QString id = QString::fromLatin1(sourceText);
    if (n >= 0)
        return id + QStringLiteral("(%n)");
    const int count = placeCounts().value(id);
    if (count == 0)
        return id;
    QStringList places;
    for (int i = 1; i <= count; ++i)
        places << QLatin1Char('%') + QString::number(i);
    return QStringLiteral("%1(%2)").arg(id, places.join(QLatin1Char(',')));
}
