#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

class ChatMsgView;
class ChatMsgViewModel;
class ChatSendWidget;
class QLabel;
class QModelIndex;
class QPoint;

// One conversation as the chat page shows it: the rows of the message model in the message
// view with the row delegate, its jump buttons, tip and pinned-message bar, the composer under
// them, and multi-select. A message's menu (right click) replies to it or mentions its sender,
// as the chat page body will.
class ChatPage : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPage(QWidget *parent = nullptr);

    // Opens the conversation, as the chat page body does one turn after the page switched.
    void open(const KivEngine::ClusterID &id);
    ChatMsgViewModel *model() const { return m_model; }
    ChatMsgView *view() const { return m_view; }
    ChatSendWidget *composer() const { return m_composer; }

private:
    void showMessageMenu(const QModelIndex &index, const QPoint &pos);

    QLabel *m_title = nullptr;
    ChatMsgView *m_view = nullptr;
    ChatSendWidget *m_composer = nullptr;
    ChatMsgViewModel *m_model = nullptr;
};
