#include "MessageModelFixture.h"

#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "LogCapture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMetaEnum>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

using namespace KivEngine;

namespace MessageModelFixture {

uint baseTime()
{
    return uint(QDateTime(QDate(2026, 3, 1), QTime(9, 0)).toSecsSinceEpoch());
}

// Id 10001 falls on 09:00 and 10036 on 09:35, so ids in ascending order are also in time order.
uint timeOf(quint64 msgID)
{
    return baseTime() + uint(msgID - 10001) * 60;
}

void addSchool()
{
    EngineFixture::reset();
    auto *contacts = ContactsEngine::instance();
    for (const auto &user :
         {qMakePair(Peer, QStringLiteral("Amara Diallo")), qMakePair(Classmate, QStringLiteral("Lukas Brandt"))}) {
        UserInfo info;
        info.uid = user.first;
        info.nickname = user.second;
        info.displayName = user.second;
        contacts->addUser(info);
    }
    for (const ClusterID &id : {Group, OtherGroup, Friend, Course}) {
        ClusterBuilder info(id);
        info.named(QStringLiteral("conversation %1").arg(id.id())).settings();
        info.members({EngineFixture::MyUid, Peer}, ClusterMemberInfo::Student);
        // The private conversation has just the user and Peer; the other three also get Classmate.
        if (id.type() != ClusterType::Private)
            info.member(Classmate, ClusterMemberInfo::Student);
        contacts->addCluster(info);
        ChatEngine::instance()->addSession(Session(id));
    }
}

ChatMsg text(const ClusterID &id, quint64 msgID, quint64 talker)
{
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setMsgID(msgID);
    msg.setTalkerUID(talker);
    msg.setTime(timeOf(msgID));
    msg.setType(ChatMsgType::Text);
    msg.setOriginnalType(ChatMsgType::Text);
    msg.setContent(QStringLiteral("message %1").arg(msgID));
    return msg;
}

// Both ends are included; with from greater than to, nothing is stored.
void storeRun(const ClusterID &id, quint64 from, quint64 to, bool local)
{
    for (quint64 msgID = from; msgID <= to; ++msgID)
        store(text(id, msgID), local);
}

void storeRanges(const ClusterID &id, const QString &ranges, bool local)
{
    for (const QString &range : ranges.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // A lone id has no dash, so first and last are the same and one message is stored;
        // "10001-10029,10036-10050" stores 29 and then 15.
        const QStringList ends = range.split(QLatin1Char('-'));
        storeRun(id, ends.first().toULongLong(), ends.last().toULongLong(), local);
    }
}

ChatMsgPtr store(const ChatMsg &msg, bool local)
{
    return ChatEngine::instance()->addMessage(msg, local);
}

QStringList rows(const ChatMsgViewModel *model)
{
    const QMetaEnum kinds = QMetaEnum::fromType<ChatMessageItem::ItemType>();
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto *item = model->index(row).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        // An index without an item still gets an entry, keeping list positions equal to row
        // numbers.
        if (!item) {
            out << QStringLiteral("(none)");
            continue;
        }
        QString line = QString::fromLatin1(kinds.valueToKey(int(item->type())));
        if (const ChatMsgPtr &msg = item->constChatMessage()) {
            line += QLatin1Char(' ') + QString::number(msg->msgID());
            if (msg->sentStatus() == ChatMsg::SendFailed)
                line += QLatin1Char('!');
            else if (msg->sentStatus() == ChatMsg::Sending)
                line += QLatin1Char('~');
        }
        out << line;
    }
    return out;
}

QStringList texts(quint64 from, quint64 to)
{
    QStringList out;
    for (quint64 msgID = from; msgID <= to; ++msgID)
        out << QStringLiteral("Text %1").arg(msgID);
    return out;
}

QList<int> intsOf(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.first().toInt();
    return out;
}

// Three rounds, because handling one event may post others. Deferred deletions are sent by hand,
// as processEvents by itself can leave them pending.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QStringList engineCalls(const QString &name)
{
    QStringList out;
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls(name)) {
        QStringList args;
        for (const QVariant &arg : call.args) {
            // canConvert alone would also accept types that merely convert to a ClusterID; those
            // go through toString instead.
            if (arg.canConvert<ClusterID>() && arg.userType() == qMetaTypeId<ClusterID>())
                args << QString::number(arg.value<ClusterID>().id());
            else
                args << arg.toString();
        }
        out << args.join(QLatin1Char(' '));
    }
    return out;
}

bool waitForLogLine(const LogCapture &log, const QString &text)
{
    // Polls every 2 ms and gives up with false after five seconds.
    QDeadlineTimer deadline(5000);
    while (log.containing(text).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

bool isLoading(const Page &page)
{
    // An empty model has no row 0, and a first row of another kind casts to null; both count as
    // not loading.
    const auto *more = page.model()->rowCount() > 0 ? qobject_cast<ChatMessageMoreItem *>(page.item(0)) : nullptr;
    return more && more->isLoading();
}

// The click reaches the model as setData on row 0, so the More row has to be first.
void clickMore(const Page &page)
{
    page.model()->setData(page.model()->index(0), 30, ChatItemModelRole::ShowMoreRole);
}

Page::Page()
    : m_widget(std::make_unique<QWidget>())
{
    m_widget->resize(PageWidth, PageHeight);
    m_view = new QListView(m_widget.get());
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setItemDelegate(new ChatMsgViewItem(m_view));
    auto *layout = new QVBoxLayout(m_widget.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The page owns the model, as the chat page body does.
    m_model = new ChatMsgViewModel(m_widget.get(), m_view);
    // From here on the tester checks the model's signals and row counts and reports a broken one
    // as a test failure.
    m_tester =
        std::make_unique<QAbstractItemModelTester>(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_view->setModel(m_model);
}

Page::~Page()
{
    // The tester goes before the model it watches, which is deleted with the widget; settle then
    // runs the deletions that were put off.
    m_tester.reset();
    m_widget.reset();
    settle();
}

void Page::show()
{
    m_widget->show();
    QApplication::setActiveWindow(m_widget.get());
    // QVERIFY returns from this function only, so the caller runs on after a recorded failure.
    QVERIFY(QTest::qWaitForWindowActive(m_widget.get()));
}

void Page::open(const ClusterID &id, bool markRead)
{
    m_model->setClusterID(id);
    m_model->chatWith(id, false, markRead);
    settle();
}

ChatMessageItem *Page::item(int row) const
{
    return m_model->index(row).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
}

} // namespace MessageModelFixture
