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

    // The conversation beside the list, the sample chat's page, and the class conversation with
    // every kind of row.
    ChatPage *conversationPage() const { return m_messages; }
    ChatPage *chatPage() const { return m_chat; }
    ChatPage *kindsPage() const { return m_kinds; }

protected:
    // The host tells its plug-ins when its window becomes the active one.
    void changeEvent(QEvent *event) override;

private:
    QTabWidget *m_tabs = nullptr;
    ChatPage *m_messages = nullptr;
    ChatPage *m_chat = nullptr;
    ChatPage *m_kinds = nullptr;
};
