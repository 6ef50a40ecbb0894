// The whole messages page over a school whose conversations, names and messages come from the
// input: the class and a course (group pages), the one-to-one chat, a school teacher's chat, the
// questionnaire and the assistant, each with a short history in which the input's message
// ("msg", "content", "extra", its quote and pictures as in the row targets) stands, named by the
// lines of "@titles" (class, course; members' names by "@names"). Then a run of operations read
// from "@ops": conversations opened as the list opens them, peers' messages arriving in the open
// conversation or another, pins, recalls and blocks, members joining, leaving, muted and made
// owner, the class renamed or muted, conversations taken out into windows of their own (the
// page prepares a window's pages a second after it came up: a step waits for them when its
// byte asks), conversations and clusters deleted, a row's menu and clicks on the page shown
// (every menu, dialog and file dialog answered by the next byte), the help page, resizes and
// paints.
//
// After every step, beyond "no crash": the conversation list and the shown page's message model
// pass QAbstractItemModelTester, and a conversation opened on the page (not in a window of its
// own, still listed) is the one its page names, on the page of its kind.
#include "ClusterBuilder.h"
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "PageDriver.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/mainwindow/AssistantChatWidget.h>
#include <KivChat/mainwindow/FriendChatWidget.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/mainwindow/messagemainwidget.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/PageRules.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <memory>
#include <vector>

using namespace KivEngine;
using FuzzInput::Bytes;
namespace Role = ChatItemModelRole;

namespace {

const ClusterID Course(801, ClusterType::Course);
const ClusterID Assistant(9000, ClusterType::Assistant);
const ClusterID Questionnaire(0, ClusterType::Questionnaire);
const ClusterID SchoolTeacher(FuzzHost::Teacher, ClusterType::SchoolTeacher);
const ClusterID Conversations[] = {FuzzHost::Class, Course, FuzzHost::PeerChat, SchoolTeacher, Questionnaire, Assistant};
constexpr int ConversationCount = int(sizeof(Conversations) / sizeof(Conversations[0]));

const int RowRequests[] = {Role::LookInfoRole,      Role::TransmitRole,          Role::PreviewImageRole,
                           Role::ResendRole,        Role::FileDownloadRole,      Role::FileOpenRole,
                           Role::HeadMenuRole,      Role::ViewNoticeDetailsRole, Role::ViewQuoteMessageRole,
                           Role::EnterMeetingRole,  Role::ViewClusterHomepageRole, Role::ItemCheckStateChangeRole};

struct World
{
    quint64 nextID = PageRules::FirstMsgID;
    uint now = 1772438400;

    ChatMsg message(const ChatMsgPtr &shape, bool shaped, quint64 talker, const ClusterID &in)
    {
        ChatMsg msg = shaped ? *shape : ChatMsg();
        if (!shaped) {
            msg.setType(ChatMsgType::Text);
            msg.setOriginnalType(ChatMsgType::Text);
            msg.setContent(QStringLiteral("Bring the atlas %1").arg(nextID));
        }
        msg.setClusterID(in);
        msg.setMsgID(nextID++);
        msg.setLocalID(0);
        msg.setTalkerUID(talker);
        msg.setTime(now);
        msg.setSentStatus(ChatMsg::Sent);
        return msg;
    }
    quint64 someID(Bytes &bytes) const
    {
        return PageRules::FirstMsgID + quint64(bytes.next()) % std::max<quint64>(1, nextID - PageRules::FirstMsgID);
    }
};

QString line(const FuzzInput::Section &section, int index, const QString &otherwise)
{
    const QStringList lines = section.text().split(QLatin1Char('\n'));
    return section.present && index < lines.size() ? lines.at(index) : otherwise;
}

// The message view of the page the user sees, or null.
ChatMsgView *shownView(const QWidget *main)
{
    for (ChatMsgView *view : main->findChildren<ChatMsgView *>()) {
        if (view->isVisible())
            return view;
    }
    return nullptr;
}

ClusterID named(const MessageMainWidget *main, MessageMainWidget::ActiveItem kind)
{
    // The first page of the kind is the stack's; a detached window's are made without a parent.
    switch (kind) {
    case MessageMainWidget::FriendChat:
        if (const auto *page = main->findChild<FriendChatWidget *>())
            return page->clusterId();
        break;
    case MessageMainWidget::AssistantChat:
        if (const auto *page = main->findChild<AssistantChatWidget *>())
            return page->clusterId();
        break;
    default:
        if (const auto *page = main->findChild<GroupChatWidget *>())
            return page->clusterId();
        break;
    }
    return ClusterID();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::QuotingInput input(data, size, {"titles", "ops"});
    const ChatMsgPtr &shape = input.msg;
    Bytes bytes(input.input.section("ops").body);
    const FuzzInput::Section &titles = input.input.section("titles");
    auto *chat = ChatEngine::instance();
    auto *contacts = ContactsEngine::instance();

    ClusterInfo renamed = *contacts->clusterInfo(FuzzHost::Class);
    renamed.name = line(titles, 0, renamed.name);
    contacts->updateCluster(renamed);
    contacts->addCluster(ClusterBuilder(Course)
                             .named(line(titles, 1, QStringLiteral("Geography 8")))
                             .owner(FuzzHost::Teacher)
                             .school(77)
                             .settings()
                             .member(FuzzHost::Me, ClusterMemberInfo::Student)
                             .member(FuzzHost::Student, ClusterMemberInfo::Student)
                             .member(FuzzHost::Teacher, ClusterMemberInfo::Teacher));
    contacts->addCluster(ClusterBuilder(SchoolTeacher).school(77).settings().members({FuzzHost::Me, FuzzHost::Teacher}));

    World world;
    if (shape->quoteMsgID() != 0)
        world.nextID = std::max(world.nextID, shape->quoteMsgID() + 1);
    const quint64 talkers[] = {FuzzHost::Student, FuzzHost::Teacher, FuzzHost::Me};
    for (const ClusterID &id : Conversations) {
        chat->addSession(Session(id));
        const int count = 1 + bytes.next() % 6;
        for (int n = 0; n < count; ++n) {
            const int flags = bytes.next();
            world.now += 30;
            chat->addMessage(world.message(shape, flags & 1, talkers[(flags >> 1) % 3], id));
        }
    }
    FuzzHost::settle();

    {
        PageDriver::WindowsOfInput windows;
        PageDriver::ModalScript answers(bytes);
        auto main = std::make_unique<MessageMainWidget>();
        QAbstractItemModelTester listTester(ChatListModel::instance(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        const QDeadlineTimer ready(1100);
        main->resize(1200, 800);
        main->show();
        FuzzHost::settle();
        // Painted when an operation asks and at the end, not on every turn of the event loop.
        const auto paint = [&main]() {
            main->setUpdatesEnabled(true);
            main->grab();
            main->setUpdatesEnabled(false);
        };
        main->setUpdatesEnabled(false);

        std::unique_ptr<QAbstractItemModelTester> rowsTester;
        QAbstractItemModel *testedRows = nullptr;
        for (int step = 0; step < 32 && !bytes.atEnd(); ++step) {
            const int op = bytes.next();
            const ClusterID id = Conversations[bytes.next() % ConversationCount];
            ClusterID opened;
            switch (op % 12) {
            case 0:
            case 1: {
                const int how = bytes.next();
                main->onChatWith(id, how & 1, how & 2, how & 4);
                opened = id;
                break;
            }
            case 2:
                world.now += uint(bytes.next() * 8);
                chat->receiveMessage(world.message(shape, bytes.next() & 1, talkers[bytes.next() % 2], id));
                break;
            case 3:
                chat->receivePin(id, world.someID(bytes), FuzzHost::Teacher, bytes.next() & 1);
                break;
            case 4: {
                const ClusterID group = bytes.next() & 1 ? Course : FuzzHost::Class;
                const quint64 uid = 3000 + bytes.next() % 4;
                switch (bytes.next() % 7) {
                case 0: {
                    ClusterMemberInfo member(uid);
                    const int roles[] = {ClusterMemberInfo::Student, ClusterMemberInfo::Teacher,
                                         ClusterMemberInfo::StudentSide1, ClusterMemberInfo::NoLessonIdentity};
                    member.lessonIdentity = roles[bytes.next() % 4];
                    contacts->addMember(group, member);
                    break;
                }
                case 1:
                    contacts->removeMember(group, bytes.next() & 1 ? uid : FuzzHost::Me);
                    break;
                case 2:
                    contacts->setMemberMute(group, bytes.next() & 1 ? FuzzHost::Me : FuzzHost::Student, bytes.next() & 1,
                                            uint(bytes.next()) * 60);
                    break;
                case 3:
                    contacts->setClusterMute(group, bytes.next() & 1);
                    break;
                case 4:
                    contacts->setClusterOwner(group, bytes.next() & 1 ? FuzzHost::Me : FuzzHost::Teacher);
                    break;
                case 5:
                    if (const ClusterInfoPtr info = contacts->clusterInfo(group)) {
                        ClusterInfo changed = *info;
                        changed.name = line(titles, 2 + bytes.next() % 4, changed.name + QLatin1Char('!'));
                        contacts->updateCluster(changed);
                    }
                    break;
                default:
                    contacts->setMemberNickname(group, FuzzHost::Student, line(titles, 2 + bytes.next() % 4, QString()));
                    break;
                }
                break;
            }
            case 5:
                // A user who waits for the window's pages, or one who takes the conversation out
                // at once.
                if (bytes.next() & 1) {
                    while (!ready.hasExpired())
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                }
                // Two windows show what more would: each costs as much as the whole page.
                if (main->detachWindowMap().size() < 2)
                    main->onShowSingleChat(id);
                break;
            case 6:
            case 7: {
                ChatMsgView *view = shownView(main.get());
                QAbstractItemModel *rows = view ? view->model() : nullptr;
                if (!rows || rows->rowCount() == 0)
                    break;
                const QModelIndex row = rows->index(bytes.next() % rows->rowCount(), 0);
                if (op % 12 == 6)
                    rows->setData(row, QPoint(5, 5), Role::ShowMenuRole);
                else
                    rows->setData(row, QVariant(), RowRequests[bytes.next() % (sizeof(RowRequests) / sizeof(int))]);
                break;
            }
            case 8:
                if (bytes.next() & 1) {
                    chat->removeSession(id);
                } else {
                    contacts->removeCluster(id);
                }
                break;
            case 9:
                PageDriver::othersChange(bytes, id, world.someID(bytes));
                break;
            case 10:
                chat->setSendAnswer(ChatEngine::SendAnswer::Fail, 0x3060016);
                chat->sendText(id, QStringLiteral("Is it due today?"));
                chat->setSendAnswer(ChatEngine::SendAnswer::Succeed);
                break;
            default:
                switch (bytes.next() % 5) {
                case 0:
                    main->onHelpWidgetShow();
                    break;
                case 1:
                    main->onHelpWidgetClose();
                    break;
                case 2:
                    main->resize(700 + bytes.next() * 4, 500 + bytes.next() * 2);
                    break;
                case 3:
                    paint();
                    break;
                default:
                    main->setActiveItem(MessageMainWidget::ActiveItem(bytes.next() % 8), true);
                    break;
                }
                break;
            }
            FuzzHost::settle();
            chat->flushRequests();
            world.nextID = std::max(world.nextID, [&]() {
                quint64 newest = 0;
                for (const ClusterID &each : Conversations) {
                    if (const SessionPtr record = chat->session(each))
                        newest = std::max(newest, PageRules::newestOf(record));
                }
                return newest + 1;
            }());

            // The shown page's rows, under a tester of their own while they are shown.
            ChatMsgView *view = shownView(main.get());
            QAbstractItemModel *rows = view ? view->model() : nullptr;
            if (rows != testedRows) {
                rowsTester.reset();
                testedRows = rows;
                if (rows)
                    rowsTester = std::make_unique<QAbstractItemModelTester>(
                        rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
            }
            const bool listed = chat->session(opened) && contacts->clusterInfo(opened);
            const bool inWindow = main->detachWindowMap().count(opened) != 0;
            if (opened != ClusterID() && listed && !inWindow) {
                const auto kind = MessageMainWidget::pageOf(opened);
                KIV_FUZZ_CHECK(main->getCurrentActiveItem() == kind);
                KIV_FUZZ_CHECK(named(main.get(), kind) == opened);
            }
        }
        paint();
        rowsTester.reset();
        main.reset();
        FuzzHost::settle();
    }
    FuzzHost::finishInput();
    return 0;
}
