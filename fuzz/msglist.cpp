// The message list as a peer and the server drive it: a conversation with a stored history (some
// messages on the server only, some never shown), open in the product's view over the message
// model, then a run of engine operations read from the input: arrivals, content updates,
// recalls, blocks and recoveries, deletions, the user's sends with their answers, transfer
// progress, translations, pins, older pages whose holes are answered early or late, newer pages,
// pages handed over directly, locates, reconnections, resizes, scrolls, repaints, messages
// marked as suspected fraud and voice messages marked played or not; the page
// paints after an operation whose byte has its top three bits set, and at the end.
//
// After every step, beyond "no crash": the model passes QAbstractItemModelTester, and the rows
// keep the list's rule: a More row only on top, a Time row right above the message it dates, a
// Block row right under a failed message, at most one separator, message rows in id order, and
// every message the store shows between the first and the last message row has its row, once.
//
// Sections: "msg", "content", "extra" (the message that arrivals and updates carry when their
// operation asks for it: any type, content and extra; "cluster=1" runs in the one-to-one chat),
// "names" (members' names, as in the other targets), "ops" (the operations: bytes, each
// operation taking the bytes it needs; missing bytes read as 0). Header field "history" (0 ..
// 90; default 40) is the length of the stored history.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/messageview/PageRules.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageTimeItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace KivEngine;
using FuzzInput::Bytes;
using Kind = ChatMessageItem::ItemType;

namespace {

ChatMessageItem *itemAt(const ChatMsgViewModel *model, int row)
{
    return model->index(row).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
}

bool isLoading(const ChatMsgViewModel *model)
{
    const auto *more = model->rowCount() > 0 ? qobject_cast<ChatMessageMoreItem *>(itemAt(model, 0)) : nullptr;
    return more && more->isLoading();
}

// Runs queued work and answers the server's requests until no older page is loading (or a
// while has passed: a page that never comes is a fault the checks then show).
void drain(const ChatMsgViewModel *model)
{
    auto *chat = ChatEngine::instance();
    QDeadlineTimer deadline(3000);
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        chat->flushRequests();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!isLoading(model))
            return;
        QThread::yieldCurrentThread();
    } while (!deadline.hasExpired());
}

// With KIV_FUZZ_TRACE set, a replayed input prints its operations and the rows after each.
bool tracing()
{
    static const bool on = qEnvironmentVariableIsSet("KIV_FUZZ_TRACE");
    return on;
}

// The rows as "kind:id", with "~local id" for a message not sent.
QString describeRows(const ChatMsgViewModel *model)
{
    QString text;
    for (int row = 0; row < model->rowCount(); ++row) {
        const ChatMessageItem *item = itemAt(model, row);
        const ChatMsgPtr msg = item->constChatMessage();
        text += QStringLiteral(" %1:%2").arg(int(item->type())).arg(msg ? msg->msgID() : 0);
        if (msg && msg->sentStatus() != ChatMsg::Sent)
            text += QStringLiteral("~%1").arg(msg->localID());
    }
    return text;
}

// The ids of the first and the last message row that the server holds; 0 without one.
std::pair<quint64, quint64> shownRange(const ChatMsgViewModel *model)
{
    quint64 first = 0;
    quint64 last = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const ChatMsgPtr msg = itemAt(model, row)->constChatMessage();
        if (!msg || msg->sentStatus() != ChatMsg::Sent)
            continue;
        if (first == 0)
            first = msg->msgID();
        last = std::max(last, msg->msgID());
    }
    return {first, last};
}

// Messages that the list must show when they lie between its first and last message rows.
bool isListed(const ChatMsgPtr &msg)
{
    return PageRules::isShown(msg) && !PageRules::isPageHidden(msg->type());
}

void checkRows(const ChatMsgViewModel *model, const ClusterID &id, const std::set<quint64> &serverIDs)
{
    if (tracing())
        std::fprintf(stderr, "rows:%s\n", qPrintable(describeRows(model)));
    auto *chat = ChatEngine::instance();
    std::vector<ChatMsgPtr> shown;
    int separators = 0;
    const int count = model->rowCount();
    for (int row = 0; row < count; ++row) {
        const ChatMessageItem *item = itemAt(model, row);
        KIV_FUZZ_CHECK(item);
        const ChatMessageItem *next = row + 1 < count ? itemAt(model, row + 1) : nullptr;
        switch (item->type()) {
        case Kind::More:
            KIV_FUZZ_CHECK(row == 0);
            break;
        case Kind::Time: {
            KIV_FUZZ_CHECK(next && next->constChatMessage());
            const auto *time = qobject_cast<const ChatMessageTimeItem *>(item);
            KIV_FUZZ_CHECK(time && uint(time->time()) == next->constChatMessage()->time());
            break;
        }
        case Kind::Separator:
            ++separators;
            KIV_FUZZ_CHECK(model->separatorIndex().row() == row);
            break;
        case Kind::Block: {
            const ChatMsgPtr msg = row > 0 ? itemAt(model, row - 1)->constChatMessage() : nullptr;
            KIV_FUZZ_CHECK(msg && (msg->sentStatus() == ChatMsg::SendFailed || PageRules::errorCodeOf(msg) != 0));
            break;
        }
        default: {
            const ChatMsgPtr &msg = item->constChatMessage();
            KIV_FUZZ_CHECK(msg);
            KIV_FUZZ_CHECK(shown.empty() || PageRules::orderOf(shown.back()) < PageRules::orderOf(msg));
            shown.push_back(msg);
            break;
        }
        }
    }
    KIV_FUZZ_CHECK(separators <= 1);
    KIV_FUZZ_CHECK(separators == 1 || !model->separatorIndex().isValid());
    if (shown.empty())
        return;

    // What the store holds between the first and the last message row: the server's messages
    // (the loads have fetched them) and the user's own that never reached it.
    const auto first = PageRules::orderOf(shown.front());
    const auto last = PageRules::orderOf(shown.back());
    std::set<std::pair<quint64, quint64>> expected;
    for (const quint64 msgID : serverIDs) {
        const std::pair<quint64, quint64> order(msgID, 0);
        if (order < first || last < order)
            continue;
        ChatMsgPtr msg;
        if (tracing() && !chat->getChatMsg(id, msgID, msg))
            std::fprintf(stderr, "not fetched: %llu\n", msgID);
        KIV_FUZZ_CHECK(chat->getChatMsg(id, msgID, msg));
        if (isListed(msg))
            expected.insert(PageRules::orderOf(msg));
    }
    ChatMsgs local;
    chat->queryChatMsgs(id, local, first.first, last.first);
    for (const ChatMsgPtr &msg : local) {
        const auto order = PageRules::orderOf(msg);
        if (msg->sentStatus() != ChatMsg::Sent && isListed(msg) && !(order < first) && !(last < order))
            expected.insert(order);
    }
    std::set<std::pair<quint64, quint64>> have;
    for (const ChatMsgPtr &msg : shown) {
        if (!PageRules::isPageHidden(msg->type()))
            have.insert(PageRules::orderOf(msg));
    }
    if (tracing()) {
        for (const auto &order : expected) {
            if (!have.count(order))
                std::fprintf(stderr, "no row: %llu/%llu\n", order.first, order.second);
        }
        for (const auto &order : have) {
            if (!expected.count(order))
                std::fprintf(stderr, "row not expected: %llu/%llu\n", order.first, order.second);
        }
    }
    KIV_FUZZ_CHECK(have == expected);
}

// The page as the chat page body builds it: the view, the model it owns, the row delegate and
// the model's jump signals into the view.
struct Page
{
    Page()
    {
        widget.resize(600, 500);
        view = new ChatMsgView(&widget);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setAutoScroll(false);
        view->setMouseTracking(true);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        model = new ChatMsgViewModel(&widget, view);
        tester = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->setModel(model);
        view->setItemDelegate(new ChatMsgViewItem(&widget));
        QObject::connect(model, &ChatMsgViewModel::updateTopTool, view, &ChatMsgView::onUpdateTopTool);
        QObject::connect(model, &ChatMsgViewModel::updateNewTool, view, &ChatMsgView::onUpdateNewTool);
        QObject::connect(model, &ChatMsgViewModel::showMentions, view, &ChatMsgView::onUpdateMentionsTool);
        QObject::connect(model, &ChatMsgViewModel::scrollDownProcessOver, view,
                         &ChatMsgView::onScrollDownProcessOver, Qt::QueuedConnection);
    }
    ~Page()
    {
        tester.reset();
        QCoreApplication::processEvents();
    }

    // The page painted now, its updates held again afterwards.
    void paint()
    {
        widget.setUpdatesEnabled(true);
        widget.repaint();
        widget.setUpdatesEnabled(false);
    }

    void wheel(int notches)
    {
        QWidget *viewport = view->viewport();
        const QPoint pos = viewport->rect().center();
        QWheelEvent event(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    QWidget widget;
    ChatMsgView *view = nullptr;
    ChatMsgViewModel *model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The conversation's messages as the test knows them: every id the server holds, and the
// user's sends that wait for an answer or failed.
struct World
{
    ClusterID id;
    std::set<quint64> serverIDs;
    std::vector<quint64> unsent;
    // The sends held without an answer yet: local id, and the newest server id when sent.
    std::map<quint64, quint64> held;
    quint64 nextID = PageRules::FirstMsgID;
    uint now = 1772438400;

    quint64 someID(Bytes &bytes) const
    {
        const quint64 span = std::max<quint64>(1, nextID - PageRules::FirstMsgID);
        return PageRules::FirstMsgID + quint64((bytes.next() << 8 | bytes.next()) % span);
    }
    quint64 talker(Bytes &bytes) const
    {
        const quint64 talkers[] = {FuzzHost::Student, FuzzHost::Teacher, FuzzHost::Me};
        return talkers[bytes.next() % 3];
    }
};

// A message of the world: the input's message (its type, content and extra) or a short text.
ChatMsg newMessage(const World &world, const ChatMsgPtr &shape, bool shaped, quint64 talker)
{
    ChatMsg msg = shaped ? *shape : ChatMsg();
    if (!shaped) {
        msg.setType(ChatMsgType::Text);
        msg.setOriginnalType(ChatMsgType::Text);
        msg.setContent(QStringLiteral("Homework is on page %1").arg(world.nextID));
    }
    msg.setClusterID(world.id);
    msg.setMsgID(world.nextID);
    msg.setLocalID(0);
    msg.setTalkerUID(talker);
    msg.setTime(world.now);
    msg.setSentStatus(ChatMsg::Sent);
    return msg;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size,
                                 FuzzInput::messageSections() + QList<QByteArray>{"names", "ops"});
    FuzzInput::applyNames(input);
    const ChatMsgPtr shape = FuzzInput::message(input);
    Bytes bytes(input.section("ops").present ? input.section("ops").body : input.unnamed().body);
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    chat->setTranslator([](const QString &text, const QString &) { return text.isEmpty() ? text : text + text; });

    World world;
    world.id = shape->clusterID() == FuzzHost::PeerChat ? FuzzHost::PeerChat : FuzzHost::Class;
    chat->addSession(Session(world.id));
    const int history = int(qBound<qint64>(0, input.section("msg").number("history", 40), 90));
    for (int n = 0; n < history; ++n) {
        const int flags = bytes.next();
        world.now += uint(flags & 0x80 ? 400 : 20);
        ChatMsg msg = newMessage(world, shape, flags & 0x4, world.talker(bytes));
        msg.setIsIgnore((flags & 0x3) == 0x3);
        chat->addMessage(msg, (flags & 0x18) != 0);
        world.serverIDs.insert(world.nextID++);
    }

    {
        Page page;
        page.widget.show();
        page.model->setClusterID(world.id);
        page.view->setClusterID(world.id);
        page.model->chatWith(world.id, false, true);
        drain(page.model);
        checkRows(page.model, world.id, world.serverIDs);

        // The page paints when an operation's top three bits ask for it and at the end: painting
        // the whole page after every step cost more than everything else the step does.
        page.widget.setUpdatesEnabled(false);
        for (int step = 0; step < 64 && !bytes.atEnd(); ++step) {
            const int opByte = bytes.next();
            const int op = opByte % 16;
            if (tracing())
                std::fprintf(stderr, "step %d: operation %d\n", step, op);
            switch (op) {
            case 0: {
                // The More row clicked; its holes answered before the page is read, or after.
                const bool answerFirst = bytes.next() & 1;
                page.model->setData(page.model->index(0), 30, ChatItemModelRole::ShowMoreRole);
                if (answerFirst)
                    chat->flushRequests();
                break;
            }
            case 1:
                page.model->locateMsg(world.someID(bytes));
                break;
            case 2:
                page.model->loadNewerPage();
                break;
            case 3: {
                // A page handed over as the loads hand theirs: a stretch of the store without a
                // hole (a load fetches the holes of its page before handing it over).
                // It ends right above the rows or among them, as an older page does.
                const auto [firstShown, lastShown] = shownRange(page.model);
                if (firstShown == 0)
                    break;
                const quint64 reach = lastShown - firstShown + 2;
                const quint64 to = std::max<quint64>(PageRules::FirstMsgID,
                                                     firstShown - 1 + quint64(bytes.next() << 8 | bytes.next()) % reach);
                const quint64 lowest = to - std::min<quint64>(to - PageRules::FirstMsgID, quint64(bytes.next() % 40));
                ChatMsgPtr top;
                if (!chat->getChatMsg(world.id, to, top))
                    break;
                quint64 from = to;
                for (ChatMsgPtr stored; from > lowest && chat->getChatMsg(world.id, from - 1, stored);)
                    --from;
                ChatMsgs msgs;
                chat->queryChatMsgs(world.id, msgs, from, to);
                page.model->onAppendTop(msgs, bytes.next() % 8 == 0);
                break;
            }
            case 4: {
                world.now += uint(bytes.next() * 4);
                const int flags = bytes.next();
                chat->receiveMessage(newMessage(world, shape, flags & 1, world.talker(bytes)));
                world.serverIDs.insert(world.nextID++);
                break;
            }
            case 5: {
                // The user's send, answered with a failure, a time-out or held.
                const int answer = bytes.next() % 3;
                chat->setSendAnswer(answer == 0   ? ChatEngine::SendAnswer::Fail
                                    : answer == 1 ? ChatEngine::SendAnswer::TimeOut
                                                  : ChatEngine::SendAnswer::Hold,
                                    0x3060016);
                world.unsent.push_back(chat->sendText(world.id, QStringLiteral("On my way"))->localID());
                if (answer == 2)
                    world.held[world.unsent.back()] = world.nextID - 1;
                break;
            }
            case 6:
                if (!world.unsent.empty()) {
                    const size_t which = size_t(bytes.next()) % world.unsent.size();
                    const quint64 localID = world.unsent[which];
                    const int how = bytes.next() % 3;
                    if (how == 0) {
                        chat->timeOutSend(localID);
                        world.held.erase(localID);
                    } else if (how == 1) {
                        chat->completeSend(localID, false, uint(bytes.next()) << 16);
                        world.held.erase(localID);
                    } else if (localID == world.unsent.back() && world.held.count(localID)
                               && world.held[localID] == world.nextID - 1) {
                        // A send succeeds here only while nothing came after it: one answered
                        // after later messages takes an id above theirs while its row stands
                        // above them, an order the list's rule does not settle yet.
                        if (chat->completeSend(localID, true)) // it takes the next server id
                            world.unsent.erase(world.unsent.begin() + long(which));
                        world.held.erase(localID);
                    }
                }
                break;
            case 7:
                chat->deleteMessage(world.id, world.someID(bytes));
                break;
            case 8:
                if (!world.unsent.empty()) {
                    const size_t which = size_t(bytes.next()) % world.unsent.size();
                    chat->deleteUnsentMessage(world.id, world.unsent[which]);
                    world.held.erase(world.unsent[which]);
                    world.unsent.erase(world.unsent.begin() + long(which));
                }
                break;
            case 9:
                chat->recallMessage(world.id, world.someID(bytes));
                break;
            case 10: {
                const quint64 msgID = world.someID(bytes);
                const int how = bytes.next() % 3;
                if (how == 2)
                    chat->recoverMessage(world.id, msgID);
                else
                    chat->shieldMessage(world.id, msgID, how == 1);
                break;
            }
            case 11: {
                // New contents of a stored message: the input's, keeping its place.
                ChatMsgPtr stored;
                if (chat->getChatMsg(world.id, world.someID(bytes), stored)) {
                    ChatMsg changed = *stored;
                    changed.setType(shape->type());
                    changed.setContent(shape->content());
                    changed.setExtra(shape->extra());
                    chat->updateMessages({changed});
                }
                break;
            }
            case 12: {
                ChatMsgPtr stored;
                if (chat->getChatMsg(world.id, world.someID(bytes), stored)) {
                    const int how = bytes.next();
                    if (how % 3 == 2)
                        chat->finishTransfer(world.id, stored->localID(), how / 3 % 4);
                    else
                        chat->reportTransferProgress(world.id, stored->localID(),
                                                     how & 1 ? FileTransferStatus::Download : FileTransferStatus::Upload,
                                                     bytes.next() * 1000, 255000);
                }
                break;
            }
            case 13: {
                ChatMsgPtr stored;
                if (chat->getChatMsg(world.id, world.someID(bytes), stored)) {
                    const int how = bytes.next() % 3;
                    if (how == 0)
                        chat->translateChatMsg(stored, stored->content(), QStringLiteral("en"), QStringLiteral("fr"));
                    else
                        chat->setTranslateDisplayStatus(stored, how);
                }
                break;
            }
            case 14:
                chat->receivePin(world.id, world.someID(bytes), FuzzHost::Teacher, bytes.next() & 1);
                break;
            default:
                switch (bytes.next() % 7) {
                case 0:
                    CoreEngine::instance()->reconnect();
                    break;
                case 1:
                    chat->resetConversation(world.id);
                    break;
                case 2:
                    page.widget.resize(160 + bytes.next() * 6, 200 + bytes.next() * 3);
                    break;
                case 3:
                    page.wheel((bytes.next() % 9) - 4);
                    break;
                case 4:
                    page.paint();
                    break;
                case 5:
                    chat->markFraudSuspect(world.id, world.someID(bytes));
                    break;
                default: {
                    ChatMsgPtr stored;
                    if (chat->getChatMsg(world.id, world.someID(bytes), stored))
                        chat->setAudioPlayed(stored, bytes.next() & 1);
                    break;
                }
                }
                break;
            }
            drain(page.model);
            // Messages the engine made itself (the notice of a pin) take the next ids.
            if (const SessionPtr record = chat->session(world.id)) {
                for (; world.nextID <= PageRules::newestOf(record); ++world.nextID)
                    world.serverIDs.insert(world.nextID);
            }
            checkRows(page.model, world.id, world.serverIDs);
            if (opByte >> 5 == 7)
                page.paint();
        }
        page.paint();
    }
    FuzzHost::finishInput();
    return 0;
}
