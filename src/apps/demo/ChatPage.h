#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

class ChatMsgView;
class ChatMsgViewModel;
class QLabel;
class QLineEdit;

// One conversation as the chat page shows it: the rows of the message model in the message
// view with the row delegate, its jump buttons, tip and pinned-message bar, a line to send a
// text, and multi-select.
class ChatPage : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPage(QWidget *parent = nullptr);

    // Opens the conversation, as the chat page body does one turn after the page switched.
    void open(const KivEngine::ClusterID &id);
    ChatMsgViewModel *model() const { return m_model; }
    ChatMsgView *view() const { return m_view; }

private:
    void send();

    QLabel *m_title = nullptr;
    ChatMsgView *m_view = nullptr;
    QLineEdit *m_input = nullptr;
    ChatMsgViewModel *m_model = nullptr;
};
