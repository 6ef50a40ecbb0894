// The chat page body over peers' messages, driven as the user's clicks drive it: a conversation
// (the class, or the one-to-one chat with "cluster=1") whose history holds the input's message
// ("msg", "content", "extra", its quote and pictures as in the row targets) among short texts,
// open in the page, then a run of operations read from "@ops": a row's menu opened and one of its
// entries chosen (copy, recall, reply, translate, pin, save as, forward, select, file and
// classroom entries...), a row's own buttons and clicks (resend, download, upload, cancel,
// open, preview, the sender's card and menu, quotes, notices, meetings...), ticks and the
// multi-select bar's actions, peer messages arriving, pins, recalls and blocks by others, the
// user's sends failing, transfers moving on, conversations switched, the page detached, resized
// and painted. Every menu, dialog and file dialog is answered by the next byte. A menu opens as
// the model is asked for it, or as a real right click at a point of the row (a text row then
// has its selection, a file row its card under the pointer).
//
// The user's place in the class comes from the header's "role" (a lesson identity; 0, the
// default, a student) and "owner=1"; the service answers the page's requests with the body and
// "status" of the "service" section (a success when it is missing), and the server
// holds a file for the input's "shareId" and "fileId", so that downloads end with a file the
// user can open and save again. With "cluster=4" the conversation is an official account's,
// whose menu bar comes from the "assistant" section (a line a cell, "title|address"; a line
// "-title|address" a sub-entry of the cell above) and is clicked and hovered as the bytes say.
//
// After every step, beyond "no crash": the model passes QAbstractItemModelTester, its message
// rows of peers stay in id order, and every recall, block and pin the page asks of the engine names a
// message the server holds, in a conversation of the world.
#include "ClusterBuilder.h"
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "PageDriver.h"

#include <KivChat/chatpage/AssistantMenuWidget.h>
#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/chatpage/OutsidePageActions.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/PageRules.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/FileTransferManager.h>
#include <KivUtils/KivHttpManager.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTest>

#include <cstdio>
#include <memory>
#include <set>

using namespace KivEngine;
using FuzzInput::Bytes;
namespace Role = ChatItemModelRole;

namespace {

// What a row's buttons and clicks ask its model for.
const int RowRequests[] = {Role::EditInfoRole,
                           Role::InvitationRole,
                           Role::LookInfoRole,
                           Role::TransmitRole,
                           Role::EnterClassroomRole,
                           Role::PreviewImageRole,
                           Role::ResendRole,
                           Role::FileUploadRole,
                           Role::FileCancelUploadRole,
                           Role::FileDownloadRole,
                           Role::FileCancelDownloadRole,
                           Role::FileReDownloadRole,
                           Role::FileSaveToCloudRole,
                           Role::FileOpenRole,
                           Role::FilePreviewRole,
                           Role::UndoneEditRole,
                           Role::HeadMenuRole,
                           Role::VerifyRole,
                           Role::EnterFreeMeetingRole,
                           Role::EnterMeetingRole,
                           Role::ViewNoticeDetailsRole,
                           Role::ViewAssistantDetailsRole,
                           Role::RemindStudentNoticeRole,
                           Role::ViewQuoteMessageRole,
                           Role::ItemCheckStateChangeRole,
                           Role::ViewClusterHomepageRole,
                           Role::FraudComplaintsRole,
                           Role::ClearSelectionRole};

// How a file transfer ends: done, a network error, cancelled, the cloud disk full, the
// upgrade prompt, an error of no text.
const int TransferEnds[] = {1, 2, ChatEngine::TransferCancelled, 20601, 20777, 5};

// The requests of the chat page and its helpers that the service answers.
const QString ServicePaths[] = {KivHttpManager::DeleteClusterNoticePath,
                                KivHttpManager::ClusterNoticeDetailsPath,
                                KivHttpManager::RemindStudentConfirmPath,
                                KivHttpManager::DelCourseStudentPath,
                                KivHttpManager::DelCourseAuditPath,
                                KivHttpManager::DelCourseTeacherPath,
                                FileTransferManager::BatchSaveToCloudPath,
                                OutsidePageActions::AccessTokenPath,
                                QStringLiteral("/question-bank-business-service/userTopic/shareSave"),
                                QStringLiteral("/question-bank-business-service/userPaper/shareSave")};

// The official account whose conversation an input may open.
const ClusterID Account(FuzzHost::Class.id(), ClusterType::Assistant);

// The account's menu bar as the "assistant" section gives it.
AssistantMenuInfo menuOf(const FuzzInput::Section &section)
{
    AssistantMenuInfo menu;
    const auto entryOf = [](const QString &line) {
        const int bar = line.indexOf(QLatin1Char('|'));
        return bar < 0 ? AssistantMenuEntry(line, QString()) : AssistantMenuEntry(line.left(bar), line.mid(bar + 1));
    };
    for (const QString &line : section.text().split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('-')) && !menu.empty())
            menu.back().second.push_back(entryOf(line.mid(1)));
        else if (!line.isEmpty())
            menu.push_back({entryOf(line), {}});
    }
    return menu;
}

// The account's bar, clicked or hovered where the byte says across it.
void useAssistantBar(NewChatWidget *page, int how, int across)
{
    auto *bar = page->findChild<AssistantMenuWidget *>();
    if (!bar || !bar->isVisible() || bar->width() <= 0)
        return;
    const QPoint at(across * bar->width() / 256, bar->height() / 2);
    if (how & 1) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    } else {
        QHelpEvent tip(QEvent::ToolTip, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &tip);
    }
}

// The user's place in the class, as the header gives it.
void placeMe(const FuzzInput::Section &header)
{
    const bool owner = header.number("owner", 0) != 0;
    const int role = int(header.number("role", 0));
    if (!owner && role == 0)
        return;
    ContactsEngine::instance()->addCluster(ClusterBuilder(FuzzHost::Class)
                                               .named(QStringLiteral("Class 7B"))
                                               .owner(owner ? FuzzHost::Me : FuzzHost::Teacher)
                                               .school(77)
                                               .settings()
                                               .member(FuzzHost::Me, role == 0 ? ClusterMemberInfo::Student : role)
                                               .member(FuzzHost::Student, ClusterMemberInfo::Student)
                                               .member(FuzzHost::Teacher, ClusterMemberInfo::Teacher));
}

// Every request of the page answered with the section's body, or with a success.
void answerRequests(const FuzzInput::Section &answer)
{
    auto &service = FuzzService::service();
    service.clearReplies();
    service.clearRequests();
    const QByteArray body =
        answer.present ? answer.body : QByteArray(R"({"error_info":{"errno":1,"error":""},"data":{}})");
    for (const QString &path : ServicePaths)
        service.setReply(path, body, FuzzService::statusOf(answer));
    CoreEngine::instance()->setBaseUrls(service.baseUrl().toString() + "/web", service.baseUrl().toString());
}

// A right click at a point of the row, as the byte pair places it across and down the row.
void rightClickIn(ChatMsgView *view, const QModelIndex &row, int across, int down)
{
    view->scrollTo(row);
    QCoreApplication::processEvents();
    const QRect rect = view->visualRect(row);
    if (!rect.isValid())
        return;
    const QPoint at(rect.left() + across * rect.width() / 256, rect.top() + down * rect.height() / 256);
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
}

struct World
{
    ClusterID id;
    std::set<std::pair<ClusterID, quint64>> serverIDs;
    quint64 nextID = PageRules::FirstMsgID;
    uint now = 1772438400;

    quint64 talker(Bytes &bytes) const
    {
        const quint64 talkers[] = {FuzzHost::Student, FuzzHost::Teacher, FuzzHost::Me};
        return talkers[bytes.next() % 3];
    }
    quint64 someID(Bytes &bytes) const
    {
        const quint64 span = std::max<quint64>(1, nextID - PageRules::FirstMsgID);
        return PageRules::FirstMsgID + quint64(bytes.next()) % span;
    }
    // The ids the engine gave itself (sends answered, the notices of pins) are the server's too.
    void follow(const ClusterID &in)
    {
        if (const SessionPtr record = ChatEngine::instance()->session(in)) {
            for (; nextID <= PageRules::newestOf(record); ++nextID)
                serverIDs.insert({in, nextID});
        }
    }
    // A message of the conversation: the input's (its type, content and extra) or a short text.
    ChatMsg message(const ChatMsgPtr &shape, bool shaped, quint64 talkerUID, const ClusterID &in)
    {
        ChatMsg msg = shaped ? *shape : ChatMsg();
        if (!shaped) {
            msg.setType(ChatMsgType::Text);
            msg.setOriginnalType(ChatMsgType::Text);
            msg.setContent(QStringLiteral("See page %1 https://example.org/p/%1").arg(nextID));
        }
        msg.setClusterID(in);
        msg.setMsgID(nextID);
        msg.setLocalID(0);
        msg.setTalkerUID(talkerUID);
        msg.setTime(now);
        msg.setSentStatus(ChatMsg::Sent);
        serverIDs.insert({in, nextID++});
        return msg;
    }
};

// The rows' messages in id order, and the engine's server-id requests on messages it holds.
void check(const QAbstractItemModel *model, const World &world)
{
    std::pair<quint64, quint64> last(0, 0);
    for (int row = 0; row < model->rowCount(); ++row) {
        const ChatMessageItem *item = PageDriver::itemAt(model, row);
        KIV_FUZZ_CHECK(item);
        const ChatMsgPtr msg = item->constChatMessage();
        // The user's own sends keep their row when answered after later messages (a known
        // limit of the list's rule, which the message-list target covers): peers' rows only.
        if (!msg || msg->talkerUID() == FuzzHost::Me || item->type() == ChatMessageItem::ItemType::Time
            || item->type() == ChatMessageItem::ItemType::Block)
            continue;
        const auto order = PageRules::orderOf(msg);
        if (!(last < order) && qEnvironmentVariableIsSet("KIV_FUZZ_TRACE")) {
            for (int r = 0; r < model->rowCount(); ++r) {
                const ChatMessageItem *at = PageDriver::itemAt(model, r);
                const ChatMsgPtr m = at->constChatMessage();
                std::fprintf(stderr, "%d: kind %d id %llu local %llu status %d\n", r, int(at->type()),
                             m ? m->msgID() : 0ULL, m ? m->localID() : 0ULL, m ? int(m->sentStatus()) : -1);
            }
        }
        KIV_FUZZ_CHECK(last < order);
        last = order;
    }
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls()) {
        if (call.name != QLatin1String("requestUndoChatMsg") && call.name != QLatin1String("requestShieldingChatMsg")
            && call.name != QLatin1String("setMessageToTop"))
            continue;
        const ClusterID id = call.args.value(0).value<ClusterID>();
        KIV_FUZZ_CHECK(id == FuzzHost::Class || id == FuzzHost::PeerChat || id == Account);
        KIV_FUZZ_CHECK(world.serverIDs.count({id, call.args.value(1).toULongLong()}));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::QuotingInput input(data, size, {"ops", "service", "assistant"});
    const ChatMsgPtr &shape = input.msg;
    Bytes bytes(input.input.section("ops").body);
    auto *chat = ChatEngine::instance();
    chat->setTranslator([](const QString &text, const QString &) { return text + text; });
    placeMe(input.header());
    answerRequests(input.input.section("service"));
    for (const char *key : {"shareId", "fileId"}) {
        const QString id = shape->decodeFromContent(QLatin1String(key)).toString();
        if (!id.isEmpty())
            chat->setServerFile(id, QByteArray("server copy of ") + id.toUtf8());
    }

    World world;
    world.id = shape->clusterID() == FuzzHost::PeerChat ? FuzzHost::PeerChat
        : shape->clusterID() == Account                ? Account
                                                       : FuzzHost::Class;
    if (world.id == Account) {
        ContactsEngine::instance()->addCluster(
            ClusterBuilder(Account).named(QStringLiteral("School helper")).settings().members({FuzzHost::Me}));
        ContactsEngine::instance()->setAssistantMenu(Account, menuOf(input.input.section("assistant")));
    }
    const ClusterID other = world.id == FuzzHost::Class ? FuzzHost::PeerChat : FuzzHost::Class;
    chat->addSession(Session(world.id));
    chat->addSession(Session(other));
    // The input's message quoted by the history sits in the store already, under its own id.
    if (shape->quoteMsgID() != 0) {
        world.serverIDs.insert({shape->clusterID(), shape->quoteMsgID()});
        world.nextID = std::max(world.nextID, shape->quoteMsgID() + 1);
    }
    const int history = int(qBound<qint64>(1, input.header().number("history", 12), 40));
    for (int n = 0; n < history; ++n) {
        const int flags = bytes.next();
        world.now += uint(flags & 0x80 ? 400 : 20);
        chat->addMessage(world.message(shape, n == history - 1 || (flags & 0x6) == 0x6, world.talker(bytes), world.id));
    }
    chat->addMessage(world.message(shape, false, FuzzHost::Student, other));

    {
        PageDriver::WindowsOfInput windows;
        PageDriver::ModalScript answers(bytes);
        auto page = std::make_unique<NewChatWidget>();
        auto *view = page->findChild<ChatMsgView *>();
        QAbstractItemModel *model = view->model();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        page->resize(720, 640);
        page->show();
        page->chatWith(world.id, false, true);
        FuzzHost::settle();
        check(model, world);
        // Painted when an operation asks and at the end, not on every turn of the event loop.
        const auto paint = [&page]() {
            page->setUpdatesEnabled(true);
            page->grab();
            page->setUpdatesEnabled(false);
        };
        page->setUpdatesEnabled(false);

        const auto someRow = [&]() { return model->index(bytes.next() % std::max(1, model->rowCount()), 0); };
        ClusterID shown = world.id;
        for (int step = 0; step < 48 && !bytes.atEnd(); ++step) {
            const int op = bytes.next();
            switch (op % 12) {
            case 0: {
                // A row asks for its menu: answered by the next byte.
                const QModelIndex row = someRow();
                if (row.isValid())
                    model->setData(row, QPoint(5 + bytes.next() % 64, 5), Role::ShowMenuRole);
                break;
            }
            case 1: {
                // A right click on a row, where the user's pointer is.
                const QModelIndex row = someRow();
                const int across = bytes.next();
                const int down = bytes.next();
                if (row.isValid()) {
                    page->setUpdatesEnabled(true);
                    rightClickIn(view, row, across, down);
                    page->setUpdatesEnabled(false);
                }
                break;
            }
            case 2:
            case 3: {
                const QModelIndex row = someRow();
                const int request = RowRequests[bytes.next() % (sizeof(RowRequests) / sizeof(RowRequests[0]))];
                if (row.isValid())
                    model->setData(row, QVariant(), request);
                break;
            }
            case 4: {
                world.now += uint(bytes.next() * 8);
                const int flags = bytes.next();
                chat->receiveMessage(world.message(shape, flags & 1, world.talker(bytes), flags & 2 ? other : world.id));
                break;
            }
            case 5:
                chat->receivePin(shown, world.someID(bytes), FuzzHost::Teacher, bytes.next() & 1);
                break;
            case 6:
                PageDriver::othersChange(bytes, shown, world.someID(bytes));
                break;
            case 7: {
                // The user's send that the server refuses or never answers: a resend's target.
                chat->setSendAnswer(bytes.next() & 1 ? ChatEngine::SendAnswer::Fail : ChatEngine::SendAnswer::TimeOut,
                                    0x3060016);
                if (bytes.next() & 1)
                    chat->sendMsgContent(int(shape->type()), shown, world.now, shape->content(), shape->extra());
                else
                    chat->sendText(shown, QStringLiteral("On my way"));
                chat->setSendAnswer(ChatEngine::SendAnswer::Succeed);
                break;
            }
            case 8: {
                // A file row's transfer moves on, or ends as the byte says.
                const QModelIndex row = someRow();
                const ChatMessageItem *item = row.isValid() ? PageDriver::itemAt(model, row.row()) : nullptr;
                const ChatMsgPtr msg = item ? item->constChatMessage() : nullptr;
                const int how = bytes.next();
                if (!msg)
                    break;
                if (how % 3 == 2)
                    chat->finishTransfer(msg->clusterID(), msg->localID(),
                                         TransferEnds[how / 3 % (sizeof(TransferEnds) / sizeof(TransferEnds[0]))]);
                else
                    chat->reportTransferProgress(msg->clusterID(), msg->localID(),
                                                 how & 1 ? FileTransferStatus::Download : FileTransferStatus::Upload,
                                                 bytes.next() * 1000, 255000);
                break;
            }
            case 9:
                // The multi-select bar's actions, on what is ticked.
                switch (bytes.next() % 4) {
                case 0:
                    page->onBatchForward();
                    break;
                case 1:
                    page->onBatchSaveAs();
                    break;
                case 2:
                    page->onBatchSaveToCloud();
                    break;
                default:
                    page->onCloseSelectWidget();
                    break;
                }
                break;
            case 10:
                shown = shown == world.id ? other : world.id;
                page->chatWith(shown, false, bytes.next() & 1);
                break;
            default:
                switch (bytes.next() % 6) {
                case 0:
                    page->resize(240 + bytes.next() * 4, 300 + bytes.next() * 2);
                    break;
                case 1:
                    page->setDetached(bytes.next() & 1);
                    break;
                case 2:
                    paint();
                    break;
                case 3:
                    page->activateInput(bytes.next() & 1);
                    break;
                case 4:
                    page->setActiveItem(bytes.next() % 6);
                    break;
                default: {
                    // The official account's menu bar, where it shows.
                    const int how = bytes.next();
                    page->setUpdatesEnabled(true);
                    useAssistantBar(page.get(), how, bytes.next());
                    page->setUpdatesEnabled(false);
                    break;
                }
                }
                break;
            }
            FuzzHost::settle();
            chat->flushRequests();
            world.follow(world.id);
            world.follow(other);
            check(model, world);
        }
        paint();
        page.reset();
        FuzzHost::settle();
    }
    FuzzHost::finishInput();
    return 0;
}
