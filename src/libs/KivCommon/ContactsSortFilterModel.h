#pragma once

#include "kivcommon_export.h"

#include <QSortFilterProxyModel>

// A view of the contacts tree for one use. Modes:
// - Contacts (5): every contact, under the categories that hold any; empty categories go.
// - any other value: the tree as it is.
class KIVCOMMON_EXPORT ContactsSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum Mode : int {
        Contacts = 5
    };

    explicit ContactsSortFilterModel(int mode, QObject *parent = nullptr);

    int mode() const { return m_mode; }
    // No contact below the index (the invalid index: in the whole view).
    bool isEmpty(const QModelIndex &parent) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_mode = 0;
};
