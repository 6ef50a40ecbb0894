#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QSortFilterProxyModel>

class ClusterMemberSearchData;

// The mention rows that match what the user typed after the at sign, in the members' order:
// every row while the text is empty, else the rows of the members the host's member search
// found. The search finds a page at a time; the next page is asked for once the list is
// scrolled most of the way down.
class KIVCHAT_EXPORT MentionsSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // From this share of the list's scroll range on, the next page of hits is loaded.
    static constexpr double NextPageRatio = 0.9;

    explicit MentionsSortFilterModel(QObject *parent = nullptr);

    void setClusterID(const KivEngine::ClusterID &id);
    void setFilterText(const QString &text);
    // The list was scrolled to this share (0 to 1) of its range.
    void onScrollRatio(double ratio);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_filterText;
    ClusterMemberSearchData *m_searcher = nullptr;
};
