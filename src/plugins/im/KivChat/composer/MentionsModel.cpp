/*
 * Keeps a list of members for one conversation and rebuilds it whole whenever the contacts engine
 * reports a change to that conversation's owner or members. setClusterID() is the single place
 * that fills the list; reload() calls it again with the stored id. Changes to users or avatars
 * leave the list and its order alone and just make views read the rows again, since names are not
 * stored here.
 */
#include "MentionsModel.h"

#include "common/MemberNames.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>

#include <algorithm>

using namespace KivEngine;

namespace {
// Up to this many changed users repaint their rows one by one; more reset the list at once.
constexpr size_t MaxRowUpdates = 10;
} // namespace

MentionsModel::MentionsModel(QObject *parent)
    : QAbstractListModel(parent)
{
    auto *contacts = ContactsEngine::instance();
    connect(contacts, &ContactsEngine::updateClusterOwner, this, [this](const std::vector<ClusterID> &ids) {
        // The owner may mention everyone, so a new owner can add or remove the first row.
        if (std::find(ids.begin(), ids.end(), m_clusterID) != ids.end())
            reload();
    });
    // The four member signals share this handler; it drops the uids, because any member change
    // reloads the list.
    const auto memberChange = [this](const ClusterID &id, const std::vector<quint64> &) { onClusterChanged(id); };
    connect(contacts, &ContactsEngine::updateClusterMemberNicknames, this, memberChange);
    connect(contacts, &ContactsEngine::addClusterMember, this, memberChange);
    connect(contacts, &ContactsEngine::deleteClusterMember, this, memberChange);
    connect(contacts, &ContactsEngine::updateClusterMemberInfo, this, memberChange);
    connect(contacts, &ContactsEngine::updateUserInfo, this, &MentionsModel::onUsersChanged);
    // Queued, so rows are refreshed from the event loop and not inside the call that reports the
    // avatar.
    connect(AvatarManager::instance(), &AvatarManager::userAvatarChanged, this, &MentionsModel::onUsersChanged,
            Qt::QueuedConnection);
}

bool MentionsModel::canMentionEveryone(const ClusterID &id)
{
    // Refusals come first: a private conversation, no cluster info, or info that is not valid for
    // the user. Even the owner needs a member entry to pass.
    if (id.type() == ClusterType::Private)
        return false;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    const quint64 me = CoreEngine::instance()->myUid();
    if (!info || !info->isValid(me))
        return false;
    const ClusterMemberInfoPtr mine = info->getMember(me);
    return mine && (info->ownerUID == me || mine->isTeacher());
}

void MentionsModel::setClusterID(const ClusterID &id)
{
    // reload() passes m_clusterID itself as id, so this may be a self-assignment, and m_clusterID
    // must not be cleared before id is read.
    m_clusterID = id;
    // The reset brackets every change to m_members, so views hold no index into the old list. If
    // the info is missing or not valid, the list ends up empty.
    beginResetModel();
    m_members.clear();
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info =
        id.type() == ClusterType::Private ? nullptr : ContactsEngine::instance()->clusterInfo(id, false);
    if (info && info->isValid(me)) {
        m_members = info->vaildMmembers();
        ClusterInfo::sortMembers(m_members, me);
        // The user is taken out after sorting, which leaves the others in sorted order.
        const auto self = std::find_if(m_members.begin(), m_members.end(),
                                       [me](const ClusterMemberInfoPtr &member) { return member && member->id == me; });
        if (self != m_members.end())
            m_members.erase(self);
        // A made-up member with id 0 stands for everyone. It goes in after the sort, to stay
        // first, and is left out when the user has no one else to mention.
        if (!m_members.empty() && canMentionEveryone(id))
            m_members.insert(m_members.begin(), std::make_shared<ClusterMemberInfo>(0));
    }
    endResetModel();
}

int MentionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant MentionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_members.size()))
        return QVariant();
    const ClusterMemberInfoPtr &member = m_members[size_t(index.row())];
    const quint64 uid = member ? member->id : 0;
    switch (role) {
    case Qt::DisplayRole:
        return uid == 0 ? tr("ID_MentionsModel_MentionsAll") : displayName(uid);
    case UidRole:
        return QVariant::fromValue<qulonglong>(uid);
    default:
        return QVariant();
    }
}

QString MentionsModel::displayName(quint64 uid) const
{
    const std::optional<QString> name =
        KivChat::memberName(m_clusterID, uid, KivChat::MemberNameOptions::plain().logged());
    // The cached user name steps in when no member name is found for this conversation.
    return name ? *name : KivChat::cachedUserName(uid);
}

void MentionsModel::onClusterChanged(const ClusterID &id)
{
    if (id == m_clusterID)
        reload();
}

void MentionsModel::onUsersChanged(const std::vector<quint64> &uids)
{
    // Ten uids still go row by row; eleven reset the model, which also makes views drop their
    // current row and selection. Uids that are not in the list are skipped.
    if (uids.size() > MaxRowUpdates) {
        beginResetModel();
        endResetModel();
        return;
    }
    for (quint64 uid : uids) {
        const auto it = std::find_if(m_members.begin(), m_members.end(),
                                     [uid](const ClusterMemberInfoPtr &member) { return member && member->id == uid; });
        if (it == m_members.end())
            continue;
        const QModelIndex row = index(int(it - m_members.begin()));
        emit dataChanged(row, row);
    }
}
