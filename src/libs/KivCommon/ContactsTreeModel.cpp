/*
 * Turns the contacts engine's flat set of clusters into a two-level item model: fixed category
 * rows on top, sorted contacts beneath. The engine's change signals and the reset hook lead to a
 * full rebuild that fills m_contacts, and the model overrides just read that table. An index
 * carries no pointer: its internal id tells the level and, for a contact, the category, so index,
 * parent, rowCount and data must agree on one encoding.
 */
#include "ContactsTreeModel.h"

#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <algorithm>

using namespace KivEngine;

namespace {

// Internal ids: 0 for a top row, category + 1 for a contact.
constexpr quintptr TopRow = 0;

const char *categoryName(int category)
{
    switch (category) {
    case ContactsTreeModel::Friends:
        return "Friends";
    case ContactsTreeModel::Groups:
        return "Groups";
    default:
        return "Classes";
    }
}

} // namespace

ContactsTreeModel *ContactsTreeModel::instance()
{
    static ContactsTreeModel *model = new ContactsTreeModel;
    return model;
}

ContactsTreeModel::ContactsTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    // The engines first: resets run in the order the stand-ins were made, and the tree is
    // rebuilt from the emptied engines.
    auto *contacts = ContactsEngine::instance();
    CoreEngine::instance();
    StandIn::adopt(this, [this]() { rebuild(); });
    connect(contacts, &ContactsEngine::initComplete, this, &ContactsTreeModel::rebuild);
    connect(contacts, &ContactsEngine::updateClusterInfo, this, &ContactsTreeModel::rebuild);
    connect(contacts, &ContactsEngine::updateClusterInformation, this, &ContactsTreeModel::rebuild);
    connect(contacts, &ContactsEngine::signalDelCluster, this, &ContactsTreeModel::rebuild);
    connect(contacts, &ContactsEngine::signalDelFriend, this, &ContactsTreeModel::rebuild);
    // The signals report later changes, so clusters the engine already holds are read once here.
    rebuild();
}

// Collects into local lists first and replaces the table inside the model reset, so no view reads
// a half-filled category. A reset costs the views their indexes and selection, even when a single
// name changed.
void ContactsTreeModel::rebuild()
{
    auto *contacts = ContactsEngine::instance();
    const quint64 me = CoreEngine::instance()->myUid();
    QVector<Contact> found[CategoryCount];
    for (const ClusterInfoPtr &info : contacts->clusters()) {
        if (!info->isValid(me))
            continue;
        // -1 means no place in the tree: a private conversation with someone who is not a friend,
        // or a type without a case below, is dropped.
        int category = -1;
        QString name = info->name;
        switch (info->id.type()) {
        case ClusterType::Private:
            if (info->isFriendly) {
                category = Friends;
                name = contacts->displayName(info->id);
            }
            break;
        case ClusterType::Group:
            category = Groups;
            break;
        case ClusterType::Course:
            category = Classes;
            break;
        default:
            break;
        }
        if (category >= 0)
            found[category].append(Contact{info->id, name});
    }
    beginResetModel();
    for (int category = 0; category < CategoryCount; ++category) {
        // Equal names fall back to the id, since std::sort does not keep the order of ties and two
        // contacts of one name could swap places between rebuilds.
        std::sort(found[category].begin(), found[category].end(), [](const Contact &a, const Contact &b) {
            const int byName = QString::localeAwareCompare(a.name, b.name);
            return byName != 0 ? byName < 0 : a.id < b.id;
        });
        m_contacts[category] = found[category];
    }
    endResetModel();
}

QModelIndex ContactsTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, TopRow);
    // A child of Groups (row 1) gets id 2, and parent() takes 2 - 1 back to row 1. The added 1
    // keeps Friends, row 0, apart from TopRow.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex ContactsTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == TopRow)
        return QModelIndex();
    return createIndex(int(child.internalId() - 1), 0, TopRow);
}

int ContactsTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return CategoryCount;
    // Contacts are leaves. Without this test a contact's row would be taken for a category number.
    if (parent.internalId() != TopRow || parent.column() != 0)
        return 0;
    return m_contacts[parent.row()].size();
}

int ContactsTreeModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 1;
}

QVariant ContactsTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.internalId() == TopRow) {
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(categoryName(index.row()));
        if (role == CategoryRole)
            return index.row();
        return QVariant();
    }
    const int category = int(index.internalId() - 1);
    // The row fits the table the index was made from, so an index must not be kept across a
    // rebuild.
    const Contact &contact = m_contacts[category].at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return contact.name;
    case ClusterIdRole:
        return QVariant::fromValue(contact.id);
    case CategoryRole:
        return category;
    default:
        return QVariant();
    }
}
