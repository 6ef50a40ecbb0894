/*
 * Fills the engines with a school and its conversations, and runs the whole messages page over
 * them. Conversations are opened through a signal on the shared bus, the way the host does it, and
 * the page is then read through its child widgets. MainPage also ties a model tester to the shared
 * chat list model for as long as it lives.
 */
#include "MainWindowFixture.h"

#include "ClusterBuilder.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/mainwindow/FriendChatWidget.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/mainwindow/AssistantChatWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QTest>

using namespace KivEngine;

namespace MainWindowFixture {

void addSchool()
{
    MessageModelFixture::addSchool();
    MessageModelFixture::storeRun(MessageModelFixture::Group, 10001, 10003);
    MessageModelFixture::storeRun(MessageModelFixture::OtherGroup, 10001, 10002);
    // These four get just a chat session here, with no cluster record added alongside.
    for (const ClusterID &id : {Assistant, Questionnaire, SchoolTeacher, SingleLesson})
        ChatEngine::instance()->addSession(Session(id));
}

void addConversation(const ClusterID &id, const QString &name, quint64 owner, bool friendly,
                     const QList<QPair<quint64, int>> &members)
{
    ClusterBuilder info(id);
    info.named(name).school(31).owner(owner).friendly(friendly).settings();
    for (const auto &entry : members)
        info.member(entry.first, entry.second);
    ContactsEngine::instance()->addCluster(info);
    ChatEngine::instance()->addSession(Session(id));
}

void open(const ClusterID &id)
{
    // The signal reaches only what is already connected, so the page must exist before this call.
    // Nothing waits here: a caller that depends on queued work has to let it run first.
    auto *bus = ImSignalObject::instance();
    emit bus->chatWith(id, true, false, false, false);
}

// In QtTest mode the tester reports a breach of the item model rules as a failure of the running
// case, even when that case checks something else.
MainPage::MainPage()
    : m_main(std::make_unique<MessageMainWidget>())
    , m_tester(std::make_unique<QAbstractItemModelTester>(ChatListModel::instance(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest))
{
    m_main->resize(1200, 800);
    m_main->show();
    if (!QTest::qWaitForWindowExposed(m_main.get()))
        qWarning() << "the messages page was not shown";
}

MainPage::~MainPage()
{
    // The tester stops watching before the page is torn down, and both are gone before the last
    // settling.
    m_tester.reset();
    m_main.reset();
    MessageModelFixture::settle();
}

ChatTextEdit *MainPage::editor() const
{
    for (ChatTextEdit *edit : m_main->findChildren<ChatTextEdit *>()) {
        // isVisible() is false when an ancestor is hidden, so editors on the stack's other pages
        // are skipped.
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

QStringList MainPage::named() const
{
    // An id equal to a default-built one becomes an empty string, so a page without a conversation
    // reads like a page not made.
    const auto name = [](const ClusterID &id) { return id == ClusterID() ? QString() : id.toString(); };
    const auto *friendPage = page<FriendChatWidget>();
    const auto *group = page<GroupChatWidget>();
    const auto *assistant = page<AssistantChatWidget>();
    return {friendPage ? name(friendPage->clusterId()) : QString(), group ? name(group->clusterId()) : QString(),
            assistant ? name(assistant->clusterId()) : QString()};
}

} // namespace MainWindowFixture
