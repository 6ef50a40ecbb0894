#pragma once

#include "ClusterID.h"
#include "kivcommonengine_export.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace KivEngine {

// A user as the contacts engine knows them.
class KIVCOMMONENGINE_EXPORT UserInfo
{
public:
    quint64 uid = 0;
    QString nickname;
    QString displayName;
    QString telephone;
    QString sign;
    QString location;
    int gender = 0;
    QString birthday;
    QString avatarURL;
};
using UserInfoPtr = std::shared_ptr<UserInfo>;

// One member of a cluster.
class KIVCOMMONENGINE_EXPORT ClusterMemberInfo
{
public:
    // Role of the member in lessons.
    enum LessonIdentity : int {
        NoLessonIdentity = 0,
        Student = 1,
        Auditor = 2,
        Teacher = 3,
        AssistantTeacher = 4,
        StudentSide1 = 129,
        StudentSide2 = 130,
        TeachingRole = 193
    };
    enum Identity : int {
        Normal = 0,
        Privileged = 255
    };

    ClusterMemberInfo() = default;
    explicit ClusterMemberInfo(quint64 uid)
        : id(uid)
    {
    }

    quint64 id = 0; // the member's user id
    QString nickname;
    int lessonIdentity = NoLessonIdentity;
    int identity = Normal;
    bool isMute = false;
    // Server seconds at which the member's own mute ends; 0 with isMute: muted without end.
    uint allowSpeakTime = 0;
    int memberStatus = 0;
    // The member has left: the engine keeps the record (a former teacher still reaches the
    // class's teaching plan) but no longer counts them as a member.
    bool hasLeft = false;

    bool isTeacher() const { return lessonIdentity == Teacher || lessonIdentity == AssistantTeacher; }

    // The member's lesson role as a short label (translation id); empty for members without one.
    QString lessonIdentityString() const;
};
using ClusterMemberInfoPtr = std::shared_ptr<ClusterMemberInfo>;

// The signed-in user's own settings for one cluster.
class KIVCOMMONENGINE_EXPORT ClusterUserConfig
{
public:
    bool isMsgTop = false;  // pinned to the top of the list
    bool isMsgFree = false; // do not disturb
    QString alias;

    enum MsgFlag : int {
        MsgTop = 0x1,
        MsgFree = 0x2
    };
    // Sets both switches at once from MsgFlag bits.
    void setMsgFlags(int flags)
    {
        isMsgTop = (flags & MsgTop) != 0;
        isMsgFree = (flags & MsgFree) != 0;
    }
};
using ClusterUserConfigPtr = std::shared_ptr<ClusterUserConfig>;

// A cluster (class, group, course, one-to-one pair) with its members.
class KIVCOMMONENGINE_EXPORT ClusterInfo
{
public:
    enum Status : int {
        Active = 0,
        Dissolved = 255
    };

    ClusterID id;
    QString name;
    quint64 ownerUID = 0;
    quint64 schoolId = 0;
    int status = Active;
    bool isFriendly = true;
    bool mutedAll = false; // the whole cluster is muted
    // The course's attribute bits, as the service sends them; hasCourseAttr: they came with
    // the record (otherwise the course engine is asked for the course's details).
    bool hasCourseAttr = false;
    quint64 courseAttr = 0;
    // Students may not start temporary classrooms here (read with the course attributes).
    bool disableCreateTempClass = false;
    bool everyoneCanJoin = false;
    QString avatarURL;
    ClusterUserConfigPtr userConfig;
    std::map<quint64, ClusterMemberInfoPtr> members;
    // The members who may see the course's teaching plan.
    std::vector<quint64> teachPlanViewers;
    // The school's permission for the teaching-plan tab, kept for the navigation when the
    // cluster goes.
    int teachPlanViewPermision = 0;
    int getTeachPlanViewPermision() const { return teachPlanViewPermision; }
    // The kind of course the class belongs to (types 7 and 8 cannot be joined by invitation).
    int courseType = 0;

    // The member with that user id, or null.
    ClusterMemberInfoPtr getMember(quint64 uid) const;
    bool hasMember(quint64 uid) const { return members.count(uid) != 0; }
    // The other party of a one-to-one conversation, seen from the user myUid.
    ClusterMemberInfoPtr targetMember(quint64 myUid) const;
    // Whether the user is still a member of the cluster.
    bool isValid(quint64 uid) const;
    // Whether the cluster itself still exists (it was not dissolved).
    bool isValid() const { return status != Dissolved; }
    // Whether the whole cluster is muted.
    bool isMute() const { return mutedAll; }
    // Whether the user may not speak: muted on their own, or a member other than a teacher in a
    // cluster muted as a whole. False for someone who is no member.
    bool isMute(quint64 uid) const;
    // A teacher of the class: its owner, or a member teaching it (lesson identity 3 or 4).
    bool isClassTeacher(quint64 uid) const;
    // Whether the user uid may block what sender wrote here: the owner may block anyone else;
    // a teacher anyone but the owner and the other teachers (a sender who is no member too).
    bool mayBlock(quint64 uid, quint64 sender) const;
    std::vector<ClusterMemberInfoPtr> vaildMmembers() const;
    bool hasTeachPlanViewPermision(quint64 uid) const
    {
        return std::find(teachPlanViewers.begin(), teachPlanViewers.end(), uid) != teachPlanViewers.end();
    }
    std::vector<quint64> vaildMmembersUID() const;
    // Display order of members: the user first, then the teachers, then everyone else, each
    // group by user id.
    static void sortMembers(std::vector<ClusterMemberInfoPtr> &members, quint64 myUid);

    // The attribute bits of temporary classrooms: the teaching roles, and everyone else, may
    // not start one in the course.
    static constexpr quint64 ForbidTeacherTempClassBit = quint64(1) << 40;
    static constexpr quint64 ForbidStuTempClassBit = quint64(1) << 41;
    static bool forbidTeacherTempClass(quint64 courseAttr) { return (courseAttr & ForbidTeacherTempClassBit) != 0; }
    static bool forbidStuTempClass(quint64 courseAttr) { return (courseAttr & ForbidStuTempClassBit) != 0; }
};
using ClusterInfoPtr = std::shared_ptr<ClusterInfo>;

} // namespace KivEngine

Q_DECLARE_METATYPE(KivEngine::ClusterInfoPtr)
Q_DECLARE_METATYPE(KivEngine::UserInfoPtr)
Q_DECLARE_METATYPE(KivEngine::ClusterMemberInfoPtr)
