#include "ChatPage.h"

#include <KivChat/messagelist/ChatMsgViewItem.h>
#include <KivChat/messagelist/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace KivEngine;

ChatPage::ChatPage(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_view(new QListView(this))
    , m_input(new QLineEdit(this))
{
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setMouseTracking(true);
    m_view->setItemDelegate(new ChatMsgViewItem(this));
    m_model = new ChatMsgViewModel(this, m_view);
    m_view->setModel(m_model);

    auto *multiSelect = new QCheckBox(QStringLiteral("Multi-select"), this);
    connect(multiSelect, &QCheckBox::toggled, this, [this](bool on) {
        ImSignalObject::instance()->setMultiSelectingState(on);
        m_view->viewport()->update();
    });
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(multiSelect);

    m_input->setPlaceholderText(QStringLiteral("Write a message"));
    auto *sendButton = new QPushButton(QStringLiteral("Send"), this);
    connect(sendButton, &QPushButton::clicked, this, &ChatPage::send);
    connect(m_input, &QLineEdit::returnPressed, this, &ChatPage::send);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_input, 1);
    bottom->addWidget(sendButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);
}

void ChatPage::open(const ClusterID &id)
{
    auto *contacts = ContactsEngine::instance();
    const QString name = id.type() == ClusterType::Private ? contacts->displayName(id)
                                                           : QString::fromStdString(contacts->clusterName(id));
    m_title->setText(name.isEmpty() ? id.toString() : name);
    ChatEngine::instance()->setCurrentChat(id, m_model->clusterID());
    m_model->setClusterID(id);
    QTimer::singleShot(0, this, [this, id]() { m_model->chatWith(id, false, true); });
}

void ChatPage::send()
{
    const QString text = m_input->text().trimmed();
    if (text.isEmpty() || m_model->clusterID().isEmpty())
        return;
    ChatEngine::instance()->sendText(m_model->clusterID(), text);
    m_input->clear();
}
