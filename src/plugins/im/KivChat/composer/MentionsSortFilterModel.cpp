/*
 * Filters rows by uid, not by comparing names: the text goes to the searcher, and a row passes
 * when the searcher's keys contain its uid.
 */
#include "MentionsSortFilterModel.h"

#include "composer/MentionsModel.h"

#include <KivProfileCards/ClusterMemberSearchData.h>

#include <algorithm>

MentionsSortFilterModel::MentionsSortFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_searcher(new ClusterMemberSearchData(this, false))
{
}

void MentionsSortFilterModel::setClusterID(const KivEngine::ClusterID &id)
{
    m_searcher->chatWith(id);
}

void MentionsSortFilterModel::setFilterText(const QString &text)
{
    // The searcher gets the text first, because the refiltering below already reads its keys.
    m_searcher->setSearchUserData(text, false);
    m_filterText = text;
    invalidateFilter();
    setFilterFixedString(text);
}

void MentionsSortFilterModel::onScrollRatio(double ratio)
{
    // Below 0.9 the test stops before nextSearch(), so small scrolls load nothing. At 0.9 or more,
    // the rows are reset if nextSearch() returns true.
    if (ratio < NextPageRatio || !m_searcher->nextSearch())
        return;
    // The rows are filtered again against the larger set of hits.
    beginResetModel();
    endResetModel();
}

bool MentionsSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filterText.isEmpty())
        return true;
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    // The everyone row has uid 0 and is looked up like the others, so typed text hides it unless 0
    // is among the keys.
    const quint64 uid = row.data(MentionsModel::UidRole).toULongLong();
    const std::vector<quint64> &keys = m_searcher->getKeys();
    return std::find(keys.begin(), keys.end(), uid) != keys.end();
}
