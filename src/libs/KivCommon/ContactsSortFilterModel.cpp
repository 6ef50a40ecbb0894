/*
 * Filters a two-level contacts tree: in Contacts mode it hides categories without rows, and in
 * other modes it passes everything through.
 */
#include "ContactsSortFilterModel.h"

#include "ContactsTreeModel.h"

ContactsSortFilterModel::ContactsSortFilterModel(int mode, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_mode(mode)
{
}

bool ContactsSortFilterModel::isEmpty(const QModelIndex &parent) const
{
    const int rows = rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        // Recurses from categories into contacts, so a tree of bare categories still counts as
        // empty.
        const QModelIndex child = index(row, 0, parent);
        // A category row is no contact; a contact is a row of the tree's second level.
        if (child.parent().isValid() || !isEmpty(child))
            return false;
    }
    return true;
}

bool ContactsSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_mode != Contacts || sourceParent.isValid())
        return true;
    const QModelIndex category = sourceModel()->index(sourceRow, 0, sourceParent);
    return sourceModel()->rowCount(category) > 0;
}
