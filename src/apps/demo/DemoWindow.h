#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QMainWindow>
#include <QStringList>

class ChatPage;
class QTabWidget;

// The demo host's main window: one page per part of the plug-in built so far.
class DemoWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The one-to-one conversation the chat page opens first, where the demo's traffic goes.
    static const KivEngine::ClusterID SampleChat;

    explicit DemoWindow(QWidget *parent = nullptr);

    // Saves a picture of every page into the folder; returns the files written.
    QStringList saveScreenshots(const QString &folder);

    // The conversation the messages page shows beside the list, and the sample chat's page.
    ChatPage *conversationPage() const { return m_conversation; }
    ChatPage *chatPage() const { return m_chat; }

private:
    QTabWidget *m_tabs = nullptr;
    ChatPage *m_conversation = nullptr;
    ChatPage *m_chat = nullptr;
};
