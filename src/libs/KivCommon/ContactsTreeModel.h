#pragma once

#include "kivcommon_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QAbstractItemModel>
#include <QString>
#include <QVector>

// The user's contacts as the host's contact pages show them: one top row per category
// (friends, groups, classes) with the contacts of that category under it, by name. It follows
// the contacts engine: every change of its clusters rebuilds the tree in one model reset.
// A process-wide singleton; GUI thread only.
class KIVCOMMON_EXPORT ContactsTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Category : int {
        Friends = 0, // one-to-one conversations with friends
        Groups = 1,
        Classes = 2,
        CategoryCount = 3
    };
    enum Role : int {
        ClusterIdRole = Qt::UserRole, // a contact's KivEngine::ClusterID
        CategoryRole                  // int, a Category, on top rows and contacts
    };

    static ContactsTreeModel *instance();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Contact
    {
        KivEngine::ClusterID id;
        QString name;
    };

    explicit ContactsTreeModel(QObject *parent = nullptr);
    void rebuild();

    QVector<Contact> m_contacts[CategoryCount];
};
