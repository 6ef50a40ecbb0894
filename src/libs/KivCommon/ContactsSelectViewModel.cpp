/*
 * Runs a tick list of people or classes inside a widget that is built on first demand. The setters
 * for candidates and ticks store their values and also update the list once it exists, so they
 * work before or after getContactsSelectWidget(). fillList() turns the selection model and the
 * stored candidates into rows that carry their ids as item data. The check states of those rows
 * are the selection, which the getters read back. The select and click methods build the widget
 * themselves when needed, and the buttons end in okBtnClicked and cancelBtnClicked.
 */
#include "ContactsSelectViewModel.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace KivEngine;

namespace {

constexpr int UidRole = Qt::UserRole + 1;
constexpr int ClassTypeRole = Qt::UserRole + 2;
// Pixels enough for any name, not so many that the font's fixed-point widths overflow.
constexpr int WholeName = 1 << 20;

// Rebuilds the id from the two values addClasses() stores on the row; number and type are both
// needed to compare it with a caller's ClusterID.
ClusterID classOf(const QListWidgetItem *item)
{
    return ClusterID(item->data(UidRole).toULongLong(), ClusterType(item->data(ClassTypeRole).toInt()));
}

// A class as the host's lists name it: the user's alias, its name, else (a group without one)
// its members.
QString className(const ClusterInfo &cluster)
{
    auto *contacts = ContactsEngine::instance();
    if (cluster.userConfig && !cluster.userConfig->alias.isEmpty())
        return cluster.userConfig->alias;
    if (!cluster.name.isEmpty())
        return cluster.name;
    if (cluster.id.type() == ClusterType::Group)
        return contacts->clusterDisplayName(cluster.id, QFontMetrics(QFont()), WholeName);
    // Of the types addClasses() lets through, only a course without alias and name gets here.
    return QString::fromStdString(contacts->clusterName(cluster.id));
}

void addClasses(QListWidget *list, const QList<ClusterID> &ticked)
{
    std::vector<std::pair<QString, ClusterID>> classes;
    for (const ClusterInfoPtr &cluster : ContactsEngine::instance()->clusters()) {
        const ClusterType type = cluster->id.type();
        if (type == ClusterType::Course || type == ClusterType::Group)
            classes.emplace_back(className(*cluster), cluster->id);
    }
    // Only names are compared, and the stable sort leaves classes of the same name in the engine's
    // order.
    std::stable_sort(classes.begin(), classes.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : classes) {
        auto *item = new QListWidgetItem(entry.first, list);
        item->setData(UidRole, QVariant::fromValue(entry.second.id()));
        item->setData(ClassTypeRole, int(entry.second.type()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(entry.second) ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace

ContactsSelectViewModel *ContactsSelectViewModel::createContactsSelectTool(int selectModel, const QString &clusterId,
                                                                           QWidget *parent, bool flag)
{
    Q_UNUSED(flag)
    return new ContactsSelectViewModel(selectModel, clusterId, parent);
}

ContactsSelectViewModel::ContactsSelectViewModel(int selectModel, const QString &clusterId, QWidget *parent)
    : QObject(parent)
    , m_selectModel(selectModel)
    , m_clusterId(clusterId)
{
}

// Builds the widget once and returns the same one on later calls. It is made without a parent, so
// the caller has to place it in a window or delete it.
QWidget *ContactsSelectViewModel::getContactsSelectWidget()
{
    if (m_widget)
        return m_widget;
    auto *widget = new QWidget;
    m_widget = widget;
    // The tool goes with its widget, whoever owns that.
    if (!parent())
        setParent(widget);
    widget->setStyleSheet(QStringLiteral("QWidget{background: #FFFFFF;}"));
    m_list = new QListWidget(widget);
    m_list->setAccessibleName(QStringLiteral("contactsList"));
    m_selectAll = new QCheckBox(tr("ID_All_People"), widget);
    m_selectAll->setAccessibleName(QStringLiteral("selectAll"));
    m_selectAll->setVisible(m_allowSelectAll);
    // Set before the handler is connected and before the list has rows, so starting with everyone
    // chosen ticks this box alone; the rows take their ticks from the initial users or classes.
    m_selectAll->setChecked(m_selectAllAtStart);
    connect(m_selectAll, &QCheckBox::toggled, this, [this](bool on) {
        // Only switching the box on touches the rows; switching it off leaves their ticks in
        // place.
        for (int row = 0; on && row < m_list->count(); ++row)
            m_list->item(row)->setCheckState(Qt::Checked);
    });
    // Needs m_list, and picks up whatever candidates and initial ticks were set before the widget
    // existed.
    fillList();
    auto *ok = new QPushButton(tr("ID_MessageBox_Ok"), widget);
    ok->setAccessibleName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(tr("ID_MessageBox_Cancel"), widget);
    cancel->setAccessibleName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &ContactsSelectViewModel::okBtnClicked);
    connect(cancel, &QPushButton::clicked, this, &ContactsSelectViewModel::cancelBtnClicked);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(20, 10, 20, 16);
    layout->addWidget(m_selectAll);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    return widget;
}

std::vector<quint64> ContactsSelectViewModel::getSelectedUsers() const
{
    std::vector<quint64> uids;
    // In the class model the same role holds class numbers, so the loop is skipped and no class is
    // returned as a user.
    for (int row = 0; m_list && m_selectModel != ClassSelectModel && row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (item->checkState() == Qt::Checked)
            uids.push_back(item->data(UidRole).toULongLong());
    }
    return uids;
}

bool ContactsSelectViewModel::selectUsers(const std::vector<quint64> &uids)
{
    // The rows must exist before the request can be checked against them.
    getContactsSelectWidget();
    if (m_maxChecked > 0 && uids.size() > size_t(m_maxChecked))
        return false;
    size_t found = 0;
    for (int row = 0; row < m_list->count(); ++row) {
        const quint64 uid = m_list->item(row)->data(UidRole).toULongLong();
        found += std::find(uids.begin(), uids.end(), uid) != uids.end() ? 1 : 0;
    }
    // Counts rows that match the request, so the totals agree only if each requested uid has its
    // row. With 5 and 6 listed, {5, 9} finds one of two and is refused; {5, 5} also finds one of
    // two, so a repeated uid is refused as well.
    if (found != uids.size())
        return false;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool tick = std::find(uids.begin(), uids.end(), item->data(UidRole).toULongLong()) != uids.end();
        item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}

void ContactsSelectViewModel::setMaxChecked(int max)
{
    // A negative limit becomes 0, which selectUsers() and selectContacts() take as no limit.
    m_maxChecked = qMax(0, max);
}

void ContactsSelectViewModel::enabledOkBtnSelectNone()
{
    m_okWithNone = true;
}

// Worked out from the current ticks on every call, so there is no stored state to keep in step.
bool ContactsSelectViewModel::isOkEnabled() const
{
    if (m_selectModel == ClassSelectModel)
        return m_okWithNone || !getSelectedContacts().isEmpty();
    // Choosing everyone counts as a choice by itself, even when no row is ticked.
    return m_okWithNone || isSelectedAll() || !getSelectedUsers().empty();
}

void ContactsSelectViewModel::setCheckedUsers(const std::vector<quint64> &uids)
{
    // Kept for fillList(), which applies it when the rows are made later or made anew; the loop
    // below updates rows that exist already. Uids without a row have no effect on the list.
    m_initial = uids;
    for (int row = 0; m_list && row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool tick = std::find(uids.begin(), uids.end(), item->data(UidRole).toULongLong()) != uids.end();
        item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
}

void ContactsSelectViewModel::clickOk()
{
    getContactsSelectWidget();
    // With nothing chosen the press is dropped here and okBtnClicked is not emitted, unless
    // enabledOkBtnSelectNone() was called.
    if (!isOkEnabled())
        return;
    for (QPushButton *button : m_widget->findChildren<QPushButton *>()) {
        if (button->accessibleName() == QLatin1String("btnOk"))
            button->click();
    }
}

void ContactsSelectViewModel::clickCancel()
{
    getContactsSelectWidget();
    for (QPushButton *button : m_widget->findChildren<QPushButton *>()) {
        if (button->accessibleName() == QLatin1String("btnCancel"))
            button->click();
    }
}

// Rebuilds the rows from stored state. Ticks come from m_initial or m_initialClasses and not from
// the old rows, so ticks the user made since are lost in a refill.
void ContactsSelectViewModel::fillList()
{
    // Setters may call this before the widget exists; getContactsSelectWidget() fills the list
    // later from what they stored.
    if (!m_list)
        return;
    m_list->clear();
    // The class picker lists classes, no people.
    if (m_selectModel == ClassSelectModel) {
        addClasses(m_list, m_initialClasses);
        return;
    }
    auto *contacts = ContactsEngine::instance();
    const quint64 me = CoreEngine::instance()->myUid();
    std::vector<std::pair<QString, quint64>> people;
    if (m_hasSingleUsers) {
        const std::map<quint64, QString> names = contacts->memberDisplayNames(m_singleCluster, m_singleUsers);
        // Members stay in the order the caller gave, unlike contacts, which are sorted below. One
        // without a name in the conversation is shown by uid.
        for (const quint64 uid : m_singleUsers) {
            const auto name = names.find(uid);
            people.emplace_back(name != names.end() ? name->second : QString::number(uid), uid);
        }
    } else {
        for (const ClusterInfoPtr &cluster : contacts->clusters()) {
            if (cluster->id.type() != ClusterType::Private)
                continue;
            const ClusterMemberInfoPtr party = cluster->targetMember(me);
            if (party && party->id != me)
                people.emplace_back(contacts->userDisplayName(party->id), party->id);
        }
        // Sorts by name and then uid so that unique() can drop a person met in more than one
        // conversation.
        std::sort(people.begin(), people.end());
        people.erase(std::unique(people.begin(), people.end()), people.end());
    }
    for (const auto &person : people) {
        auto *item = new QListWidgetItem(person.first, m_list);
        item->setData(UidRole, QVariant::fromValue(person.second));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool ticked = std::find(m_initial.begin(), m_initial.end(), person.second) != m_initial.end();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void ContactsSelectViewModel::setSingleUsers(const std::vector<quint64> &uids, const ClusterID &cluster)
{
    m_singleUsers = uids;
    m_singleCluster = cluster;
    m_hasSingleUsers = true;
    fillList();
}

void ContactsSelectViewModel::clearSingleUsers()
{
    // m_hasSingleUsers is left as it is, so after setSingleUsers() the list becomes empty and does
    // not fall back to the contacts.
    m_singleUsers.clear();
    m_singleCluster = ClusterID();
    fillList();
}

void ContactsSelectViewModel::setAllowSelectAll(bool allow)
{
    m_allowSelectAll = allow;
    if (m_selectAll) {
        m_selectAll->setVisible(allow);
        // Unticks the box so that a hidden box does not stay chosen; the ticks on the rows remain.
        if (!allow)
            m_selectAll->setChecked(false);
    }
}

void ContactsSelectViewModel::setCheckedSelectAll(bool checked)
{
    // The wish is kept only if everyone may be chosen at this moment, so setAllowSelectAll(true)
    // has to come first; in the reverse order false is stored.
    m_selectAllAtStart = checked && m_allowSelectAll;
    if (m_selectAll)
        m_selectAll->setChecked(m_selectAllAtStart);
}

bool ContactsSelectViewModel::isSelectedAll() const
{
    // Before the widget is built there is no box, and the answer is false even if everyone is to
    // be chosen at the start.
    return m_allowSelectAll && m_selectAll && m_selectAll->isChecked();
}

bool ContactsSelectViewModel::selectAll(bool on)
{
    getContactsSelectWidget();
    if (!m_allowSelectAll)
        return false;
    // The rows are ticked by the box's toggled handler, which runs when the box changes state.
    m_selectAll->setChecked(on);
    return true;
}

// ---- Classes ----

void ContactsSelectViewModel::setCheckedContacts(const QList<ClusterID> &ids)
{
    // Kept for addClasses() when the list is filled later; rows that exist already are updated
    // below.
    m_initialClasses = ids;
    for (int row = 0; m_list && row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setCheckState(ids.contains(classOf(item)) ? Qt::Checked : Qt::Unchecked);
    }
}

// The counterpart of getSelectedUsers(): in other models the rows are people, so the result is
// empty.
QList<ClusterID> ContactsSelectViewModel::getSelectedContacts() const
{
    QList<ClusterID> ids;
    for (int row = 0; m_list && m_selectModel == ClassSelectModel && row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (item->checkState() == Qt::Checked)
            ids.append(classOf(item));
    }
    return ids;
}

bool ContactsSelectViewModel::selectContacts(const QList<ClusterID> &ids)
{
    getContactsSelectWidget();
    // Refuses any model but the class one, since rows of people carry no class type to compare.
    if (m_selectModel != ClassSelectModel || (m_maxChecked > 0 && ids.size() > m_maxChecked))
        return false;
    int found = 0;
    for (int row = 0; row < m_list->count(); ++row)
        found += ids.contains(classOf(m_list->item(row))) ? 1 : 0;
    // The same count as in selectUsers(): one unlisted or repeated class makes the totals differ,
    // and no tick is changed.
    if (found != ids.size())
        return false;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setCheckState(ids.contains(classOf(item)) ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}
