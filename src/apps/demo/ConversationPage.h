#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

class ChatSendWidget;

// A conversation as its page shows it: the messages, and the composer under them.
class ConversationPage : public QWidget
{
    Q_OBJECT
public:
    // Takes the message view over.
    ConversationPage(QWidget *messages, const KivEngine::ClusterID &cid, QWidget *parent = nullptr);

private:
    ChatSendWidget *m_composer = nullptr;
};
