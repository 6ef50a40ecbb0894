/*
 * Shows a three-tab picker in which the contacts tab holds the choice. fillContacts() builds its
 * rows from the contacts engine and m_disabled, first in the constructor and again whenever
 * setDisableUsers() changes that set. The check states of the rows are the only record of who is
 * picked, and getSelectedUsers() reads them back. The buttons are wired straight to the widget's
 * signals, so the receiver of signalAccept has to ask for the picked users itself.
 */
#include "ClusterJoinWidget.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace KivEngine;

namespace {

constexpr int UidRole = Qt::UserRole + 1;

bool contains(const std::vector<quint64> &uids, quint64 uid)
{
    return std::find(uids.begin(), uids.end(), uid) != uids.end();
}

// The accessible name is also the key by which click() finds the button, so the two spellings must
// agree.
QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *made = new QPushButton(text, parent);
    made->setAccessibleName(QString::fromLatin1(name));
    return made;
}

} // namespace

ClusterJoinWidget::ClusterJoinWidget(quint64 schoolId, quint64 courseId, bool flag, bool isAccess, int role,
                                     QWidget *parent, bool flag2, bool flag3)
    : QWidget(parent)
    , m_schoolId(schoolId)
    , m_courseId(courseId)
    , m_isAccess(isAccess)
    , m_role(role)
{
    Q_UNUSED(flag)
    Q_UNUSED(flag2)
    Q_UNUSED(flag3)
    setStyleSheet(QStringLiteral("ClusterJoinWidget{background: #FFFFFF;}"));
    m_tabs = new QTabWidget(this);
    // Made without a parent because addTab() hands the page to the tab widget, which then owns it.
    m_contacts = new QListWidget;
    m_contacts->setAccessibleName(QStringLiteral("joinContactsList"));
    // The order of the addTab() calls has to follow the Tab enum: contacts 0, link 1, phone 2.
    m_tabs->addTab(m_contacts, tr("ID_ClusterJoin_Contacts"));
    auto *link = new QLabel(isAccess ? tr("ID_ClusterJoin_LinkOpen") : tr("ID_ClusterJoin_LinkApproval"));
    link->setAlignment(Qt::AlignCenter);
    link->setWordWrap(true);
    m_tabs->addTab(link, tr("ID_ClusterJoin_Link"));
    auto *phone = new QLabel(tr("ID_ClusterJoin_PhoneHint"));
    phone->setAlignment(Qt::AlignCenter);
    phone->setWordWrap(true);
    m_tabs->addTab(phone, tr("ID_ClusterJoin_Phone"));

    QPushButton *management = button(this, tr("ID_ClusterJoin_GoToManagement"), "btnGoToManagement");
    management->setFlat(true);
    QPushButton *cancel = button(this, tr("ID_MessageBox_Cancel"), "btnJoinCancel");
    QPushButton *add = button(this, tr("ID_ClusterJoin_Add"), "btnJoinAdd");
    connect(management, &QPushButton::clicked, this, &ClusterJoinWidget::onGoToOpenBtnChicked);
    connect(cancel, &QPushButton::clicked, this, &ClusterJoinWidget::signalReject);
    connect(add, &QPushButton::clicked, this, &ClusterJoinWidget::signalAccept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(management);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 16);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    fillContacts();
}

void ClusterJoinWidget::fillContacts()
{
    auto *contacts = ContactsEngine::instance();
    const quint64 me = CoreEngine::instance()->myUid();
    // Starting from the disabled users lists them even when there is no one-to-one conversation
    // with them.
    std::vector<quint64> uids = m_disabled;
    for (const ClusterInfoPtr &cluster : contacts->clusters()) {
        if (cluster->id.type() != ClusterType::Private)
            continue;
        const ClusterMemberInfoPtr party = cluster->targetMember(me);
        if (party && party->id != me)
            uids.push_back(party->id);
    }
    std::vector<std::pair<QString, quint64>> people;
    for (quint64 uid : uids) {
        if (uid == me)
            continue;
        const QString name = contacts->userDisplayName(uid);
        // A user without a display name is listed under the uid, so the row is not blank.
        people.emplace_back(name.isEmpty() ? QString::number(uid) : name, uid);
    }
    // Sorting by name and then uid puts equal pairs side by side, which unique() needs. With 7
    // disabled and also the party of a conversation, 7 is collected twice and gets one row; two
    // people who share a name keep separate rows because their uids differ.
    std::sort(people.begin(), people.end());
    people.erase(std::unique(people.begin(), people.end()), people.end());
    // Must be read before clear() removes the rows, so that picks survive a refill if their users
    // are still listed.
    const std::vector<quint64> picked = getSelectedUsers();
    m_contacts->clear();
    for (const auto &person : people) {
        const bool disabled = contains(m_disabled, person.second);
        auto *item = new QListWidgetItem(disabled ? tr("ID_ClusterJoin_Member").arg(person.first) : person.first,
                                         m_contacts);
        item->setData(UidRole, QVariant::fromValue(person.second));
        // Without ItemIsEnabled the user cannot toggle the row, so a disabled user keeps the tick
        // set below.
        item->setFlags(disabled ? Qt::ItemIsUserCheckable : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(disabled || contains(picked, person.second) ? Qt::Checked : Qt::Unchecked);
    }
}

void ClusterJoinWidget::setTabWidgetIndex(int index)
{
    chooseTab(index);
}

int ClusterJoinWidget::currentIndex() const
{
    return m_tabs->currentIndex();
}

void ClusterJoinWidget::setDisableUsers(const std::vector<quint64> &uids)
{
    m_disabled = uids;
    fillContacts();
}

std::vector<quint64> ClusterJoinWidget::getSelectedUsers() const
{
    std::vector<quint64> uids;
    for (int row = 0; m_contacts && row < m_contacts->count(); ++row) {
        const QListWidgetItem *item = m_contacts->item(row);
        const quint64 uid = item->data(UidRole).toULongLong();
        // Disabled rows are ticked for show only, so a tick alone does not make a user picked.
        if (item->checkState() == Qt::Checked && !contains(m_disabled, uid))
            uids.push_back(uid);
    }
    return uids;
}

// Checks the whole request before touching a row, so a refusal leaves the ticks as they were. With
// 5, 7 and 9 listed and 7 disabled, {5, 9} ticks those two, while {5, 7} returns false. An empty
// request passes the check and unticks everyone who is not disabled.
bool ClusterJoinWidget::selectUsers(const std::vector<quint64> &uids)
{
    std::vector<quint64> listed;
    for (int row = 0; row < m_contacts->count(); ++row)
        listed.push_back(m_contacts->item(row)->data(UidRole).toULongLong());
    for (quint64 uid : uids) {
        if (!contains(listed, uid) || contains(m_disabled, uid))
            return false;
    }
    for (int row = 0; row < m_contacts->count(); ++row) {
        QListWidgetItem *item = m_contacts->item(row);
        const quint64 uid = item->data(UidRole).toULongLong();
        // Disabled rows are skipped here, or they would lose their tick for not being in the
        // request.
        if (!contains(m_disabled, uid))
            item->setCheckState(contains(uids, uid) ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}

void ClusterJoinWidget::chooseTab(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

// Presses the real button, so the call takes the same signal path as a user's click. A name that
// matches no button does nothing.
void ClusterJoinWidget::click(const char *name)
{
    for (QPushButton *found : findChildren<QPushButton *>()) {
        if (found->accessibleName() == QLatin1String(name))
            found->click();
    }
}

void ClusterJoinWidget::clickAdd()
{
    click("btnJoinAdd");
}

void ClusterJoinWidget::clickCancel()
{
    click("btnJoinCancel");
}

void ClusterJoinWidget::clickGoToManagement()
{
    click("btnGoToManagement");
}
