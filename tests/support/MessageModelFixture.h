#pragma once

#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSignalSpy>
#include <QStringList>
#include <QWidget>

#include <memory>

class LogCapture;

// A school of two classes and a friend on the stand-in engines, and a conversation page that
// shows one of them: the row delegate in a list view over the message model.
namespace MessageModelFixture {

const KivEngine::ClusterID Group(601, KivEngine::ClusterType::Group);
const KivEngine::ClusterID OtherGroup(602, KivEngine::ClusterType::Group);
const KivEngine::ClusterID Friend(2101, KivEngine::ClusterType::Private);
const KivEngine::ClusterID Course(701, KivEngine::ClusterType::Course);
constexpr quint64 Peer = 2101;      // the friend, and a member of both classes
constexpr quint64 Classmate = 2102; // a member of both classes
constexpr int PageWidth = 600;
constexpr int PageHeight = 400;

// 2026-03-01 09:00 local time: the day before the frozen clock.
uint baseTime();
// Message msgID's time: a minute per id from 10001 on, from baseTime.
uint timeOf(quint64 msgID);

// Resets the engines, then lists the two classes, the friend and the course with the user as
// a member of each.
void addSchool();

// A sent text of talker at timeOf(msgID).
KivEngine::ChatMsg text(const KivEngine::ClusterID &id, quint64 msgID, quint64 talker = Peer);
// Stores the messages from .. to (on the server, and locally with local).
void storeRun(const KivEngine::ClusterID &id, quint64 from, quint64 to, bool local = true);
KivEngine::ChatMsgPtr store(const KivEngine::ChatMsg &msg, bool local = true);
// Stores the runs of "10001-10029,10036-10050" (locally too with local).
void storeRanges(const KivEngine::ClusterID &id, const QString &ranges, bool local);

// The rows as short texts: "More", "Time", "Separator", "Block", or the kind and the message
// id for a row with a message ("Text 10036"), with "!" for a failed and "~" for a message
// being sent.
QStringList rows(const ChatMsgViewModel *model);
// "Text <id>" for every id from .. to.
QStringList texts(quint64 from, quint64 to);
// The first argument of every emission, as an int.
QList<int> intsOf(const QSignalSpy &spy);
// Lets queued work and deferred deletions run.
void settle();
// The chat engine's calls of that name, each as its arguments joined by spaces (a conversation
// as its id): "601 10035 6 true true 3".
QStringList engineCalls(const QString &name);

class Page;

// Waits for a log line without running the event loop: what a loading thread handed back stays
// queued.
bool waitForLogLine(const LogCapture &log, const QString &text);
// The page's first row is a More row that is loading.
bool isLoading(const Page &page);
// What the More row sends when it is clicked.
void clickMore(const Page &page);

// The chat page: a widget owning the list view and the model.
class Page
{
public:
    Page();
    ~Page();
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    ChatMsgViewModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    QWidget *widget() const { return m_widget.get(); }
    // Shown and the active window, as a page the user looks at.
    void show();
    // Opens the conversation as the chat page does and lets its queued work run.
    void open(const KivEngine::ClusterID &id, bool markRead = true);
    ChatMessageItem *item(int row) const;

private:
    std::unique_ptr<QWidget> m_widget;
    QListView *m_view = nullptr;
    ChatMsgViewModel *m_model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace MessageModelFixture
