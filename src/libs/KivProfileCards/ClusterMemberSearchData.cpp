/*
 * Filters a conversation's members by display name and hands out their ids in pages. A search
 * rebuilds the whole match list, then nextSearch copies ids from it into the keys until none are
 * left. chatWith has to come first to choose the conversation, and does not search by itself.
 */
#include "ClusterMemberSearchData.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

using namespace KivEngine;

ClusterMemberSearchData::ClusterMemberSearchData(QObject *parent, bool withSelf)
    : KivSearchDataBase<KivSearchInfoData>(parent)
    , m_withSelf(withSelf)
{
}

void ClusterMemberSearchData::chatWith(const ClusterID &id)
{
    m_clusterId = id;
    m_text.clear();
    m_matches.clear();
    m_found = 0;
    m_keys.clear();
}

void ClusterMemberSearchData::setSearchUserData(const QString &text, bool refresh)
{
    Q_UNUSED(refresh) // the members are read anew on every search
    m_text = text.trimmed();
    search();
}

void ClusterMemberSearchData::search()
{
    // Cleared before the lookup, so an unknown conversation leaves no hits of the previous search.
    m_matches.clear();
    m_found = 0;
    m_keys.clear();
    auto *contacts = ContactsEngine::instance();
    const ClusterInfoPtr info = contacts->clusterInfo(m_clusterId);
    if (!info)
        return;
    const quint64 me = CoreEngine::instance()->myUid();
    std::vector<quint64> uids;
    for (const ClusterMemberInfoPtr &member : info->vaildMmembers()) {
        if (m_withSelf || member->id != me)
            uids.push_back(member->id);
    }
    const std::map<quint64, QString> names = contacts->memberDisplayNames(m_clusterId, uids);
    for (quint64 uid : uids) {
        const auto it = names.find(uid);
        // A member missing from the map gets an empty name, which only an empty text matches.
        const QString name = it == names.end() ? QString() : it->second;
        if (m_text.isEmpty() || name.contains(m_text, Qt::CaseInsensitive))
            m_matches.push_back(KivSearchInfoData{uid, name});
    }
    nextSearch();
}

bool ClusterMemberSearchData::nextSearch()
{
    if (m_found >= m_matches.size())
        return false;
    // With 45 matches the pages end at 20, 40 and 45; the fourth call, counting the one made by
    // search, returns false.
    const size_t end = qMin(m_matches.size(), m_found + size_t(PageSize));
    for (; m_found < end; ++m_found)
        m_keys.push_back(m_matches[m_found].uid);
    return true;
}
