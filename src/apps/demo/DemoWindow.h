#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QStringList>
#include <QTabWidget>

class ChatPage;

// The demo host's window: one page per part of the plug-in built so far.
class DemoWindow : public QTabWidget
{
    Q_OBJECT
public:
    // The one-to-one conversation the chat page opens first.
    static const KivEngine::ClusterID SampleChat;

    explicit DemoWindow(QWidget *parent = nullptr);

    // Saves a picture of every page into the folder; returns the files written.
    QStringList saveScreenshots(const QString &folder);

    // The class conversation with every kind of row, and the one with the text messages.
    ChatPage *kindsPage() const { return m_kinds; }
    ChatPage *textsPage() const { return m_texts; }

protected:
    // The host tells its plug-ins when its window becomes the active one.
    void changeEvent(QEvent *event) override;

private:
    ChatPage *m_kinds = nullptr;
    ChatPage *m_texts = nullptr;
};
