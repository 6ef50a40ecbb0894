#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QMainWindow>
#include <QStringList>

#include <functional>

class MessageMainWidget;

// The demo host's main window: the plug-in's messages page, made through its exported
// constructor as the real host makes it, and a status bar for what the host would do.
class DemoWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The one-to-one conversation where the demo's traffic goes.
    static const KivEngine::ClusterID SampleChat;

    explicit DemoWindow(QWidget *parent = nullptr);

    MessageMainWidget *messagesPage() const { return m_messages; }

    // Walks through the messages page as a user would, saving a picture after each step into
    // the folder, then calls done with the files written.
    void saveScreenshots(const QString &folder, std::function<void(const QStringList &)> done);

protected:
    // The host tells its plug-ins when its window becomes the active one.
    void changeEvent(QEvent *event) override;

private:
    MessageMainWidget *m_messages = nullptr;
};
