#include "mainwindow/ConversationPage.h"

#include "chatpage/NewChatWidget.h"
#include "mainwindow/ChatWidgetHeader.h"

ConversationPage::ConversationPage(QWidget *parent)
    : QWidget(parent)
    , m_header(new ChatWidgetHeader(this))
    , m_chatWidget(new NewChatWidget(this))
{
}

QTextDocumentFragment ConversationPage::draft() const
{
    return m_chatWidget->draft();
}

void ConversationPage::setDraft(const QTextDocumentFragment &fragment)
{
    m_chatWidget->setDraft(fragment);
}

void ConversationPage::setDetached(bool detached)
{
    m_chatWidget->setDetached(detached);
}

void ConversationPage::activateInput()
{
    m_chatWidget->activateInput(true);
}
