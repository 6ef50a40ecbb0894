/*
 * Lets the user tick the conversations that something is to be shared to. The constructor fills
 * the list once from the chat engine's sessions, so later changes there do not show. Each row
 * stores its cluster's id and type, from which conversations() and chosen() rebuild the keys. The
 * dialog sends nothing itself: accepting it just tells the caller to read chosen().
 */
#include "ShareChooserDialog.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/Session.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace KivEngine;

namespace {

constexpr int IdRole = Qt::UserRole + 1;
constexpr int TypeRole = Qt::UserRole + 2;

// Needs both roles, as fill() sets them: the id alone does not make the key.
ClusterID idOf(const QListWidgetItem *item)
{
    return ClusterID(item->data(IdRole).toULongLong(), ClusterType(item->data(TypeRole).toInt()));
}

// Where people write: not the assistant's accounts nor the questionnaires.
bool takesMessages(ClusterType type)
{
    switch (type) {
    case ClusterType::Course:
    case ClusterType::Private:
    case ClusterType::Group:
    case ClusterType::SchoolTeacher:
    case ClusterType::SingleLessonCourse:
        return true;
    default:
        return false;
    }
}

// A class or group by its name, a person by theirs.
QString nameOf(const ClusterID &id)
{
    auto *contacts = ContactsEngine::instance();
    const ClusterInfoPtr info = contacts->clusterInfo(id, false);
    if (!info)
        return QString();
    if (id.type() == ClusterType::Private || id.type() == ClusterType::SchoolTeacher) {
        // Asks for the member that belongs to the user's own uid; when there is none, the
        // cluster's own name below serves instead.
        if (const ClusterMemberInfoPtr party = info->targetMember(CoreEngine::instance()->myUid()))
            return contacts->userDisplayName(party->id, true);
    }
    return info->name;
}

} // namespace

ShareChooserDialog::ShareChooserDialog(QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_send(new QPushButton(tr("ID_ShareChooser_Send"), this))
    , m_cancel(new QPushButton(tr("ID_MessageBox_Cancel"), this))
{
    setObjectName(QStringLiteral("ShareChooserDialog"));
    setWindowTitle(tr("ID_ShareChooser_Title"));
    // The dialog must live on the heap, and chosen() must be read while it still exists, for
    // example in a slot on accepted(). After exec() returns it is already deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(360, 440);
    setStyleSheet(QStringLiteral(
        "QDialog#ShareChooserDialog{background: #FFFFFF; border: 1px solid #DADBE1;}"
        "QListWidget{border: 1px solid #EBEBEB; border-radius: 4px; font-size: 14px; outline: none;}"
        "QListWidget::item{height: 36px; padding-left: 6px; color: #232323;}"
        "QListWidget::item:selected{background: #F4F4F4;}"
        "QPushButton{height: 30px; min-width: 76px; border-radius: 4px; border: 1px solid #DADBE1;"
        " background: #FFFFFF; color: #232323; font-size: 14px;}"
        "QPushButton#sendButton{background: #009265; border: none; color: #FFFFFF;}"
        "QPushButton#sendButton:disabled{background: #98CBBB;}"));
    m_list->setObjectName(QStringLiteral("conversationList"));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Matches the list as filled, with nothing ticked; from then on itemChanged keeps the button
    // in step.
    m_send->setEnabled(false);
    auto *caption = new QLabel(tr("ID_ShareChooser_Title"), this);
    caption->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500; color: #232323;"));
    // Filled before itemChanged is connected: each setData on a listed item emits that signal, and
    // the handler would walk the whole list every time.
    fill();
    connect(m_list, &QListWidget::itemChanged, this, [this]() { m_send->setEnabled(!chosen().empty()); });
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

void ShareChooserDialog::fill()
{
    Sessions sessions;
    ChatEngine::instance()->sessions(sessions);
    for (const SessionPtr &session : sessions) {
        // Passes over null entries, sessions of a special kind and types that take no messages.
        if (!session || session->fsType() != FakeSessionType::None || !takesMessages(session->clusterID().type()))
            continue;
        const QString name = nameOf(session->clusterID());
        // Without a name the row would be blank; this also drops clusters the contacts engine has
        // no info for.
        if (name.isEmpty())
            continue;
        auto *item = new QListWidgetItem(name, m_list);
        item->setData(IdRole, QVariant::fromValue(session->clusterID().id()));
        item->setData(TypeRole, int(session->clusterID().type()));
        // Leaving out ItemIsSelectable makes the tick the one way to choose a row.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Needed even though it is unticked: a list item shows no check box until it has a check
        // state.
        item->setCheckState(Qt::Unchecked);
    }
}

std::vector<ClusterID> ShareChooserDialog::conversations() const
{
    std::vector<ClusterID> out;
    for (int row = 0; row < m_list->count(); ++row)
        out.push_back(idOf(m_list->item(row)));
    return out;
}

std::vector<ClusterID> ShareChooserDialog::chosen() const
{
    std::vector<ClusterID> out;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->checkState() == Qt::Checked)
            out.push_back(idOf(m_list->item(row)));
    }
    return out;
}

// Sets the ticks to exactly the given ids, or changes nothing. With A, B and C listed, {A, C}
// ticks those two and unticks B, while {A, X} returns false and leaves the ticks alone. An empty
// list unticks every row and returns true; a repeated id does no harm.
bool ShareChooserDialog::choose(const std::vector<ClusterID> &ids)
{
    const std::vector<ClusterID> listed = conversations();
    // All ids are checked before the first tick changes, otherwise a refusal could leave the list
    // half changed.
    for (const ClusterID &id : ids) {
        if (std::find(listed.begin(), listed.end(), id) == listed.end())
            return false;
    }
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool on = std::find(ids.begin(), ids.end(), idOf(item)) != ids.end();
        // A changed state emits itemChanged, so the send button follows as it does for the user's
        // own clicks.
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}
