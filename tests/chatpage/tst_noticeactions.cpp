// A class notice in the chat: a teacher shares it as a poster, edits or recalls it from its
// menu; its row opens its details and reminds the students who have not read or confirmed it.
#include "ChatPageFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/chatpage/ClusterNoticeActions.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ChatPageFixture;
using EngineFixture::MyUid;

namespace {

// setRole tells this value from the lesson identities by comparison alone, so it must differ from
// each of them. It lets one int column of test data carry either an identity or ownership.
constexpr int Owner = -1; // the user owns the class
constexpr quint64 OwnerUid = 2300;
// The service knows the notice by this id, which travels in the message's contentID, while the
// chat engine knows the same notice by NoticeMsg. The two differ so that a mix-up shows in the
// compared requests and calls.
constexpr quint64 NoticeId = 880021;
constexpr quint64 NoticeMsg = 10002;

// The class with the user in a role (a lesson identity, or Owner), and the students and staff
// the reminders choose among: 5 a student, 12 an auditor, 7 a logged-out student, 8 a removed
// student, 9 a teacher, 10 a head teacher (11 is no member).
void setRole(int role)
{
    ClusterBuilder info(Group);
    info.named(QStringLiteral("Class 7B")).settings().school(31);
    // Without the Owner role somebody else owns the class, so the teacher rows test what the
    // identity alone allows.
    info.owner(role == Owner ? MyUid : OwnerUid);
    // An owner is given the lesson identity of a student, so the rights seen in the Owner rows can
    // come only from owning the class.
    info.member(MyUid, role == Owner ? int(ClusterMemberInfo::Student) : role);
    info.member(Peer, ClusterMemberInfo::Teacher).member(OwnerUid, ClusterMemberInfo::Teacher);
    info.member(5, ClusterMemberInfo::Student).member(12, ClusterMemberInfo::Auditor);
    info.member(7, ClusterMemberInfo::Student);
    // This member is built by hand because the short form of member() takes just an id and an
    // identity, and here the status has to be set too.
    ClusterMemberInfo removed;
    removed.id = 8;
    removed.lessonIdentity = ClusterMemberInfo::Student;
    removed.memberStatus = 255;
    info.member(removed);
    info.member(9, ClusterMemberInfo::Teacher).member(10, ClusterMemberInfo::AssistantTeacher);
    // choose() calls setRole again while a page is open, so adding a class that is already there
    // has to take effect at once for the role checks that follow.
    ContactsEngine::instance()->addCluster(info);
    // Being logged out is told to the contacts engine and not to the member record: in the class
    // itself 7 looks just like student 5.
    ContactsEngine::instance()->setLoggedOutUser(7, true);
}

// Builds the notice on top of a text message. confirm decides whether students are asked to
// confirm or just to read, which later picks the label of the reminder; noRevoke marks a notice
// that may not be recalled.
ChatMsg notice(quint64 talker, bool confirm = false, bool noRevoke = false)
{
    ChatMsg msg = text(Group, NoticeMsg, talker);
    // Both types are changed, since text() made a text message and the row would otherwise keep
    // one type of each kind.
    msg.setType(ChatMsgType::ClusterNotice);
    msg.setOriginnalType(ChatMsgType::ClusterNotice);
    QJsonObject content{{"title", "Trip"}, {"noticeContent", "Bring a packed lunch."}, {"isConfirm", confirm ? 1 : 0}};
    if (noRevoke)
        content.insert(QStringLiteral("noRevoke"), 1);
    msg.setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    // The id is stored as text in the extra data and not in the JSON content, so a message of
    // another type can carry it too, as details() does with a text row.
    msg.encodeToExtra(QStringLiteral("contentID"), QString::number(NoticeId));
    return msg;
}

// Builds the service's answer envelope. An errno of 1 means success here; the error text is "x"
// even then, so the code under test has to go by the number.
QJsonDocument reply(int errorNo, const QJsonObject &data = {})
{
    return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", errorNo}, {"error", "x"}}}, {"data", data}});
}

// Finds a menu entry by its exact text. When there is none the null result makes choose() pick
// nothing, and the test then fails on the missing effect, not here.
QAction *entryOf(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Each test stores a notice, opens a page on the class and then either picks a menu entry through
// choose() or asks the row for an action. What happened is read from outside the page: requests at
// the loopback server, signals on the bus, recorded engine calls, operation labels and pop-ups.
class TestNoticeActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not just around each function, so every
    // row starts with a new server and page.
    void init();
    void cleanup();

    void menuActionsAreATeachers_data();
    void menuActionsAreATeachers();
    void shareShowsThePoster();
    void recall_data();
    void recall();
    void aRefusedDeletionKeepsTheMessage();
    void details_data();
    void details();
    void remindChoosesTheStudents_data();
    void remindChoosesTheStudents();
    void remindReplies_data();
    void remindReplies();
    void aStudentsRemindIsRefused();
    void studentsToRemindFromAnyReply_data();
    void studentsToRemindFromAnyReply();

private:
    void openNotice(int role, const ChatMsg &msg);
    // Chooses the menu entry of the notice, with the user in that role by then.
    void choose(const QString &entry, int roleWhenChosen);

    // Declared before the page, so that even without cleanup the page would be destroyed first and
    // the server it talks to last.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ChatPage> m_page;
    // Filled by the poster factory that init installs; its size is the number of posters made in
    // the current row.
    QList<ClusterNoticeActions::Poster> m_posters;
};

void TestNoticeActions::init()
{
    addSchool();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // The server is new for each row, so the engine's addresses have to be set again before a page
    // sends its first request.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    // Deletion succeeds unless a test says otherwise: aRefusedDeletionKeepsTheMessage sets another
    // reply for the same path, and the later one counts.
    m_server->setReply(KivHttpManager::DeleteClusterNoticePath, reply(1));
    m_posters.clear();
    // The factory records what the poster would show and returns a bare widget in its place. The
    // object name lets shareShowsThePoster recognise that widget inside the dialog.
    ClusterNoticeActions::setPosterFactory([this](const ClusterNoticeActions::Poster &poster) -> QWidget * {
        m_posters << poster;
        auto *widget = new QWidget;
        widget->setObjectName(QStringLiteral("poster"));
        return widget;
    });
    // The list of shown pop-ups is static and outlives a test, so those of an earlier row would
    // otherwise be counted here.
    SimpleMessagePopup::clearShown();
}

void TestNoticeActions::cleanup()
{
    // The factory is static but captures this object, so it must not stay installed once the tests
    // are over.
    ClusterNoticeActions::setPosterFactory(nullptr);
    // The page goes first, then pending work gets its turn while the server still exists, and the
    // server goes last. In another order a late request or reply could meet an object that is
    // already gone.
    m_page.reset();
    settle();
    m_server.reset();
}

// The class and both messages have to be in place before the page opens, since the page is opened
// on what is stored. The text message 10001 puts an ordinary row ahead of the notice.
void TestNoticeActions::openNotice(int role, const ChatMsg &msg)
{
    setRole(role);
    store(text(Group, 10001));
    store(msg);
    m_page = std::make_unique<ChatPage>();
    m_page->open(Group);
}

void TestNoticeActions::choose(const QString &entry, int roleWhenChosen)
{
    // This runs while the menu is up, after its entries were made for the role the page was opened
    // with. The role changes just before the entry is returned, so the action has to check the
    // role again. With a page opened as Owner and Student passed here, ID_Share is found and
    // chosen, yet no poster may appear.
    KivModal::setMenuAnswer([entry, roleWhenChosen](QMenu *menu, const QPoint &) -> QAction * {
        setRole(roleWhenChosen);
        return entryOf(menu, entry);
    });
    // The answer must be installed before the click, because the menu asks for it during this
    // call.
    m_page->rightClick(NoticeMsg);
}

void TestNoticeActions::menuActionsAreATeachers_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("acts");
    QTest::newRow("the owner") << Owner << true;
    QTest::newRow("a teacher") << int(ClusterMemberInfo::Teacher) << true;
    // setRole gives the class to OwnerUid in this row, so the identity alone has to be enough.
    QTest::newRow("a head teacher, not the owner") << int(ClusterMemberInfo::AssistantTeacher) << true;
    QTest::newRow("a student") << int(ClusterMemberInfo::Student) << false;
    QTest::newRow("an auditor") << int(ClusterMemberInfo::Auditor) << false;
}

void TestNoticeActions::menuActionsAreATeachers()
{
    QFETCH(int, role);
    QFETCH(bool, acts);
    // The page is opened as Owner in every row, so the menu offers all three entries. The row's
    // role takes effect only once an entry is chosen.
    openNotice(Owner, notice(MyUid));
    auto *bus = ImSignalObject::instance();
    QSignalSpy editor(bus, &ImSignalObject::signalCreateClusterNotice);
    ModalAnswerer answers;

    // Sharing opens the poster in a dialog that would wait for the user; rejecting it lets
    // choose() return.
    answers.answerDialog(QDialog::Rejected);
    choose(QStringLiteral("ID_Share"), role);
    QCOMPARE(m_posters.size(), acts ? 1 : 0);

    choose(QStringLiteral("ID_Edit"), role);
    QCOMPARE(editor.size(), acts ? 1 : 0);
    if (acts) {
        // These can be read only when the role acts: for the other roles the spy is empty and
        // first() would have nothing to return.
        QCOMPARE(editor.first().at(0).toBool(), true);
        QCOMPARE(editor.first().at(1).toULongLong(), NoticeId);
        QCOMPARE(editor.first().at(2).value<ClusterID>(), Group);
        QCOMPARE(editor.first().at(3).value<QWidget *>(), nullptr);
    }

    // This answers the recall question, the second dialog after the poster. Editing opens none and
    // only raises the signal, hence the 2 dialogs expected at the end.
    answers.answerDialog(KivMessageBox::Yes);
    choose(QStringLiteral("ID_Undo_WithDraw"), role);
    // Recalled once the service deleted the notice.
    settle();
    // For a role that may not act an empty list matches at once, so it is the settling beforehand
    // that gives an unwanted recall time to show up.
    QTRY_COMPARE(engineCalls(QStringLiteral("requestUndoChatMsg")),
                 acts ? QStringList{QStringLiteral("601 10002 0")} : QStringList());
    // The labels come in the order of the choices: share, edit, recall. A refused role leaves no
    // label either, so its attempts are not recorded as done.
    QCOMPARE(operationLabels(), acts ? (QStringList{QStringLiteral("分享通知"), QStringLiteral("编辑通知"),
                                                    QStringLiteral("撤回")})
                                     : QStringList());
    // A student was asked nothing at all.
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), acts ? 2 : 0);
}

void TestNoticeActions::shareShowsThePoster()
{
    openNotice(Owner, notice(Peer));
    ModalAnswerer answers;
    // Stays -1 when no dialog is asked or it is of another class, so the comparison with 5 below
    // also proves that the framed dialog was used.
    int dialogType = -1;
    QString title;
    QString center;
    // The dialog can be relied on only while it is being answered, so its type, title and centre
    // widget are copied out here and compared after choose() has returned.
    answers.answerDialog([&](QDialog *dialog) {
        auto *framed = qobject_cast<KivCustomNormalDialog *>(dialog);
        if (framed) {
            dialogType = framed->dialogType();
            title = framed->titleText();
            center = framed->centerWidget() ? framed->centerWidget()->objectName() : QString();
        }
        return int(QDialog::Rejected);
    });
    choose(QStringLiteral("ID_Share"), Owner);
    QCOMPARE(m_posters.size(), 1);
    const ClusterNoticeActions::Poster poster = m_posters.first();
    QCOMPARE(poster.contentId, NoticeId);
    QCOMPARE(poster.teacherName, QStringLiteral("Amara Diallo"));
    QCOMPARE(poster.content, QStringLiteral("Bring a packed lunch."));
    QCOMPARE(poster.sendTime, timeOf(NoticeMsg));
    QCOMPARE(poster.className, QStringLiteral("Class 7B"));
    QCOMPARE(dialogType, 5);
    QCOMPARE(title, QStringLiteral("ID_Notice_ShareNotice"));
    QCOMPARE(center, QStringLiteral("poster"));
}

void TestNoticeActions::recall_data()
{
    // undone lists the expected engine calls, labels the recorded operations and deletions the
    // number of requests to the deletion path. They are separate because they can differ: the
    // noRevoke row records its label but deletes and recalls nothing.
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("noRevoke");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("undone");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("deletions");
    // The middle number is NoticeMsg, the message to recall; the service's own id for the notice
    // does not appear in this call.
    const QStringList recalled{QStringLiteral("601 10002 0")};
    const QStringList label{QStringLiteral("撤回")};
    QTest::newRow("Yes: recalled, no time limit") << Owner << false << int(KivMessageBox::Yes) << recalled << label << 1;
    QTest::newRow("a teacher: no time limit either")
        << int(ClusterMemberInfo::Teacher) << false << int(KivMessageBox::Yes) << recalled << label << 1;
    QTest::newRow("No: nothing") << Owner << false << int(KivMessageBox::No) << QStringList() << QStringList() << 0;
    QTest::newRow("noRevoke: the event only") << Owner << true << int(KivMessageBox::Yes) << QStringList() << label << 0;
}

void TestNoticeActions::recall()
{
    QFETCH(int, role);
    QFETCH(bool, noRevoke);
    QFETCH(int, answer);
    QFETCH(QStringList, undone);
    QFETCH(QStringList, labels);
    QFETCH(int, deletions);
    ChatMsg msg = notice(MyUid, false, noRevoke);
    // Sent long ago: notices have no recall limit.
    msg.setTime(timeOf(NoticeMsg) - 30 * 24 * 3600);
    openNotice(Owner, msg);
    ModalAnswerer answers;
    answers.answerDialog(answer);
    // The menu offers no recall of a noRevoke notice: it is chosen on a menu opened before.
    if (noRevoke) {
        // The slot is called by name while the menu is up, and the null result means that the menu
        // itself chooses nothing. A renamed slot would still compile and fail only at run time,
        // where the count of boxes below would be 0 instead of 1.
        KivModal::setMenuAnswer([this, role](QMenu *, const QPoint &) -> QAction * {
            setRole(role);
            QMetaObject::invokeMethod(m_page->widget(), "onMenuUndoClusterNotice");
            return nullptr;
        });
        m_page->rightClick(NoticeMsg);
    } else {
        choose(QStringLiteral("ID_Undo_WithDraw"), role);
    }
    // The question is asked in every row, noRevoke included, so that row shows that a Yes alone
    // does not lead to a deletion.
    const QList<KivModal::Asked> boxes = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("ID_Notice_RecallNoticeTip"));
    // The message is recalled once the service deleted the notice.
    QCOMPARE(engineCalls(QStringLiteral("requestUndoChatMsg")), QStringList());
    QCOMPARE(operationLabels(), labels);
    // There is a reply to wait for only when a deletion was sent. In the other rows the check
    // after settle() proves that nothing came.
    if (deletions)
        QTRY_COMPARE(engineCalls(QStringLiteral("requestUndoChatMsg")), undone);
    settle();
    QCOMPARE(m_server->requestsTo(KivHttpManager::DeleteClusterNoticePath).size(), deletions);
    // Compared once more after settling, so that a second recall arriving late would fail the test
    // too.
    QCOMPARE(engineCalls(QStringLiteral("requestUndoChatMsg")), undone);
}

void TestNoticeActions::aRefusedDeletionKeepsTheMessage()
{
    // Replaces the successful reply from init before the page can send anything.
    m_server->setReply(KivHttpManager::DeleteClusterNoticePath, reply(400000));
    openNotice(Owner, notice(MyUid));
    ModalAnswerer answers;
    answers.answerDialog(KivMessageBox::Yes);
    choose(QStringLiteral("ID_Undo_WithDraw"), Owner);
    QTRY_COMPARE(popups(), QStringList{QStringLiteral("ID_WebProxyError_ClusterNotice")});
    // The pop-up proves that the refusal has arrived; settling after it leaves time for a recall
    // that should not follow.
    settle();
    QCOMPARE(m_server->requestsTo(KivHttpManager::DeleteClusterNoticePath).size(), 1);
    QCOMPARE(engineCalls(QStringLiteral("requestUndoChatMsg")), QStringList());
    QCOMPARE(SimpleMessagePopup::shown().first().parent.data(), static_cast<QWidget *>(m_page->widget()));
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    ChatMsgPtr stored;
    // The list of calls shows that no recall was requested; reading the message back shows that
    // the stored notice was not marked as recalled in some other way.
    QVERIFY(ChatEngine::instance()->getChatMsg(Group, NoticeMsg, stored));
    QVERIFY(!stored->isUndone());
}

void TestNoticeActions::details_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sentStatus");
    QTest::addColumn<QList<quint64>>("opened");
    QTest::newRow("a sent notice") << int(ChatMsgType::ClusterNotice) << int(ChatMsg::Sent)
                                   << QList<quint64>{NoticeId};
    QTest::newRow("a notice being sent") << int(ChatMsgType::ClusterNotice) << int(ChatMsg::Sending)
                                         << QList<quint64>{};
    QTest::newRow("a text row") << int(ChatMsgType::Text) << int(ChatMsg::Sent) << QList<quint64>{};
}

void TestNoticeActions::details()
{
    QFETCH(int, type);
    QFETCH(int, sentStatus);
    QFETCH(QList<quint64>, opened);
    ChatMsg msg = notice(Peer);
    // The text row carries the same contentID as a notice, so it shows that the type of the
    // message decides and not the presence of an id.
    if (type == int(ChatMsgType::Text)) {
        msg = text(Group, NoticeMsg, Peer);
        msg.encodeToExtra(QStringLiteral("contentID"), QString::number(NoticeId));
    }
    msg.setSentStatus(ChatMsg::SentStatus(sentStatus));
    // Opened as a student: viewing the details is not kept for teachers as the menu actions are.
    openNotice(int(ClusterMemberInfo::Student), msg);
    QSignalSpy details(ImSignalObject::instance(), &ImSignalObject::signalViewClusterNoticeDetails);
    m_page->ask(NoticeMsg, ChatItemModelRole::ViewNoticeDetailsRole);
    // The ids are gathered from all signals, so one comparison covers both a missing signal and a
    // repeated one.
    QList<quint64> asked;
    for (const QList<QVariant> &call : details) {
        QCOMPARE(call.at(0).toInt(), 0);
        asked << call.at(1).toULongLong();
    }
    QCOMPARE(asked, opened);
}

void TestNoticeActions::remindChoosesTheStudents_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("label");
    QTest::newRow("asks to confirm") << true << QStringLiteral("提醒未确认学生");
    QTest::newRow("asks to read") << false << QStringLiteral("提醒未读学生");
}

void TestNoticeActions::remindChoosesTheStudents()
{
    QFETCH(bool, confirm);
    QFETCH(QString, label);
    // The reply mixes everything the choice has to sort out. 5 and the text "12" stay; 7 is logged
    // out, 8 removed, 9 and 10 are staff, 11 is no member and the second 5 is a duplicate, which
    // leaves "5,12". The key is spelled as the code under test reads it.
    m_server->setReply(KivHttpManager::ClusterNoticeDetailsPath,
                       reply(1, {{"unconfim_list", QJsonArray{5, "12", 7, 8, 9, 10, 11, 5}}}));
    m_server->setReply(KivHttpManager::RemindStudentConfirmPath, reply(1));
    openNotice(Owner, notice(MyUid, confirm));
    m_page->ask(NoticeMsg, ChatItemModelRole::RemindStudentNoticeRole);
    // The label is there as soon as the action was asked for, before either reply has come in.
    QCOMPARE(operationLabels(), QStringList{label});
    // The reminder is sent only after the details have arrived, so once it is there the details
    // request can be read with first() as well.
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::RemindStudentConfirmPath).size(), 1);
    const LoopbackHttpRequest asked = m_server->requestsTo(KivHttpManager::ClusterNoticeDetailsPath).first();
    QCOMPARE(asked.form.value(QStringLiteral("cid")), QString::number(NoticeId));
    const LoopbackHttpRequest sent = m_server->requestsTo(KivHttpManager::RemindStudentConfirmPath).first();
    QCOMPARE(sent.form.value(QStringLiteral("cid")), QString::number(NoticeId));
    QCOMPARE(sent.form.value(QStringLiteral("uids")), QStringLiteral("5,12"));
    QCOMPARE(sent.form.value(QStringLiteral("group_name")), QStringLiteral("Class 7B"));
    QCOMPARE(sent.form.value(QStringLiteral("group_id")), QString::number(Group.id()));
    QTRY_COMPARE(popups(), QStringList{QStringLiteral("ID_Notice_RemindBySystemNotice")});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
}

void TestNoticeActions::remindReplies_data()
{
    QTest::addColumn<int>("detailsErrorNo");
    QTest::addColumn<int>("remindErrorNo");
    QTest::addColumn<int>("reminders");
    QTest::addColumn<QStringList>("shown");
    // The refused reply still lists student 5, so the missing reminder is due to the error number
    // and not to an empty list.
    QTest::newRow("details refused: nothing sent, nothing shown") << 2 << 1 << 0 << QStringList();
    QTest::newRow("reminded") << 1 << 1 << 1 << QStringList{QStringLiteral("ID_Notice_RemindBySystemNotice")};
    QTest::newRow("400201: the notice error") << 1 << 400201 << 1 << QStringList{QStringLiteral("ID_WebProxyError_ClusterNotice")};
    QTest::newRow("400000: the notice error") << 1 << 400000 << 1 << QStringList{QStringLiteral("ID_WebProxyError_ClusterNotice")};
    QTest::newRow("2: logged only") << 1 << 2 << 1 << QStringList();
}

void TestNoticeActions::remindReplies()
{
    QFETCH(int, detailsErrorNo);
    QFETCH(int, remindErrorNo);
    QFETCH(int, reminders);
    QFETCH(QStringList, shown);
    m_server->setReply(KivHttpManager::ClusterNoticeDetailsPath, reply(detailsErrorNo, {{"unconfim_list", QJsonArray{5}}}));
    m_server->setReply(KivHttpManager::RemindStudentConfirmPath, reply(remindErrorNo));
    // A teacher who neither owns the class nor sent the notice may remind as well.
    openNotice(int(ClusterMemberInfo::Teacher), notice(Peer));
    m_page->ask(NoticeMsg, ChatItemModelRole::RemindStudentNoticeRole);
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::ClusterNoticeDetailsPath).size(), 1);
    if (reminders)
        QTRY_COMPARE(m_server->requestsTo(KivHttpManager::RemindStudentConfirmPath).size(), reminders);
    if (!shown.isEmpty())
        QTRY_VERIFY(!popups().isEmpty());
    // Nothing signals that a request or pop-up will not come, so a fixed wait gives unwanted ones
    // time to arrive before the exact comparisons.
    QTest::qWait(100);
    QCOMPARE(m_server->requestsTo(KivHttpManager::RemindStudentConfirmPath).size(), reminders);
    QCOMPARE(popups(), shown);
}

void TestNoticeActions::aStudentsRemindIsRefused()
{
    m_server->setReply(KivHttpManager::ClusterNoticeDetailsPath, reply(1, {{"unconfim_list", QJsonArray{5}}}));
    openNotice(int(ClusterMemberInfo::Student), notice(Peer));
    // A student's card asks for its notice's details itself when it is made; the refused
    // reminder asks nothing more.
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::ClusterNoticeDetailsPath).size(), 1);
    // Drops the request the card made for itself, so whatever is found below was caused by the
    // reminder.
    m_server->clearRequests();
    m_page->ask(NoticeMsg, ChatItemModelRole::RemindStudentNoticeRole);
    QTest::qWait(100);
    QVERIFY(m_server->requestsTo(KivHttpManager::ClusterNoticeDetailsPath).isEmpty());
    QVERIFY(m_server->requestsTo(KivHttpManager::RemindStudentConfirmPath).isEmpty());
    QCOMPARE(operationLabels(), QStringList());
}

void TestNoticeActions::studentsToRemindFromAnyReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QString>("students");
    QTest::newRow("ids as numbers and texts") << QByteArray(R"({"error_info":{"errno":1},"data":{"unconfim_list":[5,"12"]}})")
                                              << 1 << "5,12";
    QTest::newRow("none") << QByteArray(R"({"error_info":{"errno":1},"data":{"unconfim_list":[]}})") << 1 << "";
    QTest::newRow("not JSON") << QByteArray("<html>") << 0 << "";
    // The list is read even without an error number, which comes back as 0. Whether to go on is
    // therefore up to the caller, who has to look at the number.
    QTest::newRow("no error_info") << QByteArray(R"({"data":{"unconfim_list":[5]}})") << 0 << "5";
    // 5 is a student of the class, so a text taken for a one-item list would show up as "5".
    QTest::newRow("a list that is no list") << QByteArray(R"({"error_info":{"errno":1},"data":{"unconfim_list":"5"}})")
                                            << 1 << "";
    // Only whole positive ids count. 5.5 and "5x" must not be cut down to 5: that is a real
    // student, so the result would become "5,12" instead of "12".
    QTest::newRow("ids that are no ids") << QByteArray(R"({"error_info":{"errno":1},"data":{"unconfim_list":[null,{},"x",-5,5.5,"5x",12]}})")
                                         << 1 << "12";
}

void TestNoticeActions::studentsToRemindFromAnyReply()
{
    QFETCH(QByteArray, body);
    QFETCH(int, errorNo);
    QFETCH(QString, students);
    setRole(Owner);
    // Starts at a value that no row expects, so an error number of 0 has to be written by the
    // call.
    int read = -1;
    QCOMPARE(ClusterNoticeActions::studentsToRemind(body, ContactsEngine::instance()->clusterInfo(Group, false), &read),
             students);
    QCOMPARE(read, errorNo);
    // Without class information nobody can be recognised as a student, so the result is empty
    // whatever the body holds.
    QCOMPARE(ClusterNoticeActions::studentsToRemind(body, nullptr, &read), QString());
}

// The class is declared in this source file, so its moc output has to be included below the
// declaration; without it the program would not link.
QTEST_MAIN(TestNoticeActions)
#include "tst_noticeactions.moc"
