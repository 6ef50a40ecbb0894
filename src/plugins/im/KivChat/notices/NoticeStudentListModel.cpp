/*
 * Keeps the students of one notice group as rows for a view. The class ID and the uid list arrive
 * through two setters in either order, and each accepted change runs init(), which looks the
 * members up, fetches their names in one call and sorts, all inside a model reset. Readers then go
 * through data(), which takes both the member and the name from what init() stored.
 */
#include "NoticeStudentListModel.h"

#include "common/MemberNames.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivUtils.h>

#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

NoticeStudentListModel::NoticeStudentListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int NoticeStudentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant NoticeStudentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const ClusterMemberInfoPtr &member = m_members[size_t(index.row())];
    switch (role) {
    case MemberInfoRole:
        return QVariant::fromValue(member);
    case NicknameRole:
        return member ? nickname(member->id) : QString();
    default:
        return QVariant();
    }
}

bool NoticeStudentListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return QAbstractListModel::setData(index, value, role);
}

void NoticeStudentListModel::setClusterID(const ClusterID &id)
{
    if (id == m_clusterID)
        return;
    m_clusterID = id;
    init();
}

void NoticeStudentListModel::setStudents(const std::vector<quint64> &uids)
{
    m_students = uids;
    init();
}

// A class the engine has no info for leaves the model with no rows; the uids stay in m_students,
// so a later change of class builds from them.
void NoticeStudentListModel::init()
{
    beginResetModel();
    m_members.clear();
    if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false)) {
        m_members.reserve(m_students.size());
        for (quint64 uid : m_students)
            m_members.push_back(info->getMember(uid));
        qInfo() << "get cluster member nickname, cid" << m_clusterID.toString() << "student list:" << m_students;
        m_nicknames = KivChat::memberNames(m_clusterID, m_students, KivChat::MemberNameOptions::plain());
        sortStudents();
    }
    endResetModel();
}

void NoticeStudentListModel::sortStudents()
{
    // Members by name; uids that left the class after them, in the order given.
    const auto firstGone = std::stable_partition(m_members.begin(), m_members.end(),
                                                 [](const ClusterMemberInfoPtr &member) { return member != nullptr; });
    // The names must already be in m_nicknames here, since the comparison reads them. It also
    // dereferences both members, so the range stops at firstGone, before the null entries.
    std::sort(m_members.begin(), firstGone, [this](const ClusterMemberInfoPtr &a, const ClusterMemberInfoPtr &b) {
        return KivUtils::localeCompare(nickname(a->id), nickname(b->id)) < 0;
    });
}

QString NoticeStudentListModel::nickname(quint64 uid) const
{
    const auto it = m_nicknames.find(uid);
    return it == m_nicknames.end() ? QString() : it->second;
}
