#pragma once

#include "KivSearchDataBase.h"
#include "kivprofilecards_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <vector>

// The host's search among the members of one conversation by their names in it (case does not
// matter; an empty text finds everyone). Hits come a page at a time: a new search finds the
// first PageSize, each successful nextSearch adds the next ones.
class KIVPROFILECARDS_EXPORT ClusterMemberSearchData : public KivSearchDataBase<KivEngine::KivSearchInfoData>
{
public:
    static constexpr int PageSize = 20;

    // With withSelf, the signed-in user is found too.
    ClusterMemberSearchData(QObject *parent, bool withSelf);

    // Searches among this conversation's members from now on; the hits start over.
    void chatWith(const KivEngine::ClusterID &id);
    void setSearchUserData(const QString &text, bool refresh) override;
    // The uids of the hits so far, in the order found.
    const std::vector<quint64> &getKeys() const { return m_keys; }
    // Finds the next page; false (nothing changes) when every match has been found.
    bool nextSearch();

private:
    void search();

    bool m_withSelf = false;
    KivEngine::ClusterID m_clusterId;
    QString m_text;
    std::vector<KivEngine::KivSearchInfoData> m_matches; // every match, in the members' order
    size_t m_found = 0;                                  // how many of the matches have been handed out as hits
    std::vector<quint64> m_keys;
};
