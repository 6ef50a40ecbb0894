#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

class ChatMsgViewModel;
class QLabel;
class QLineEdit;
class QListView;

// One conversation as the chat page shows it: the rows of the message model in a list view
// with the row delegate, a line to send a text, and multi-select.
class ChatPage : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPage(QWidget *parent = nullptr);

    // Opens the conversation, as the chat page body does one turn after the page switched.
    void open(const KivEngine::ClusterID &id);
    ChatMsgViewModel *model() const { return m_model; }

private:
    void send();

    QLabel *m_title = nullptr;
    QListView *m_view = nullptr;
    QLineEdit *m_input = nullptr;
    ChatMsgViewModel *m_model = nullptr;
};
