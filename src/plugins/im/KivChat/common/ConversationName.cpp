/*
 * Finds a conversation's name by falling through its sources until one is not empty: the alias,
 * then a source chosen by membership and cluster type, and last the engine's clusterName(). The
 * short overload runs the same search with a practically unlimited width and drops the tooltip
 * flag. That flag is only cleared here, not set, so callers pass it in as true.
 */
#include "common/ConversationName.h"

#include "common/OncePerPeriod.h"
#include "common/Translate.h"

#include <KivChatEngine/SurveyManager.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>

#include <QFont>
#include <QFontMetrics>


using namespace KivEngine;

namespace KivChat {

QString conversationName(const ClusterID &id, const QFontMetrics &fm, int width, bool &tooltipAllowed)
{
    auto *contacts = ContactsEngine::instance();
    const ClusterInfoPtr info = contacts->clusterInfo(id, false);
    QString name;
    if (info && info->userConfig)
        name = info->userConfig->alias;
    if (!name.isEmpty())
        return name;
    // Info can exist for a cluster the user is not a member of; such a conversation is named by
    // the other branch, as if there were no info.
    if (info && info->getMember(CoreEngine::instance()->myUid())) {
        if (id.type() == ClusterType::Private) {
            name = contacts->displayName(id, false);
        } else {
            name = info->name;
            if (name.isEmpty() && id.type() == ClusterType::Group) {
                // The one name that depends on fm and width, so it can differ between two calls
                // for the same conversation.
                name = contacts->clusterDisplayName(id, fm, width);
                tooltipAllowed = false;
            }
        }
    } else {
        switch (id.type()) {
        case ClusterType::SchoolTeacher:
            // For this type the number in the cluster id is used as the teacher's user id.
            if (const UserInfoPtr user = contacts->userInfo(id.id(), 0)) {
                name = user->displayName;
            } else {
                const QString missing = QStringLiteral("can not find user info for %1").arg(id.id());
                KIV_INFO_ONCE_PER(RepeatedLogPeriodSecs, missing) << missing;
            }
            break;
        case ClusterType::Questionnaire:
            name = SurveyManager::instance()->desc(SurveyManager::Name);
            break;
        case ClusterType::Assistant:
            name = trId("ID_Assistant_DefaultName");
            // Info replaces the default name even when its own name is empty; the fallback at the
            // end then applies.
            if (info)
                name = info->name;
            else
                contacts->requestAssistantInfo(); // a later paint shows the name
            break;
        // Takes in whatever type is left, including a group or one-to-one conversation without the
        // user's membership, and looks its number up as a course.
        default:
            name = CourseEngine::instance()->courseName(id.id());
            break;
        }
    }
    if (name.isEmpty()) {
        name = QString::fromStdString(contacts->clusterName(id));
        tooltipAllowed = false;
    }
    return name;
}

QString conversationName(const ClusterID &id)
{
    bool tooltipAllowed = true;
    // Wide enough for any name, not so wide that the font's fixed-point widths overflow.
    constexpr int Unlimited = 1 << 20;
    // Qt's font widths have 64 units to the pixel: 1,048,576 pixels make 67,108,864 units, well
    // within an int.
    return conversationName(id, QFontMetrics(QFont()), Unlimited, tooltipAllowed);
}

} // namespace KivChat
