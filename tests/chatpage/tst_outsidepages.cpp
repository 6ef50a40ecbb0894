// The two row actions that open pages outside the conversation: a class-homepage card asks the
// service for access, then has the messages page pop up the homepage or tells why not; the
// report link of a fraud warning opens the report page in a dialog until a report goes in.
#include "ChatPageFixture.h"
#include "EngineFixture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"
#include "SignalLog.h"

#include <KivChat/chatpage/FraudComplaintsWidget.h>
#include <KivChat/chatpage/OutsidePageActions.h>
#include <KivChat/common/PopupTimes.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivWebControl/KivWebView.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ChatPageFixture;

namespace {

// Comes after message 10001, the plain text row that the tests store first.
constexpr quint64 CardMsg = 10002;

// The data is empty even when access is granted: the error number alone decides, and the address
// of the homepage comes from the card.
QJsonDocument reply(int errorNo)
{
    return QJsonDocument(
        QJsonObject{{"error_info", QJsonObject{{"errno", errorNo}, {"error", "x"}}}, {"data", QJsonObject()}});
}

// The content is passed in as JSON, so that a test can leave out fields or give them the wrong
// type. Both types are set because text() made a text message.
ChatMsg card(const ClusterID &id, const QJsonObject &content)
{
    ChatMsg msg = text(id, CardMsg);
    msg.setType(ChatMsgType::ClusterHomepage);
    msg.setOriginnalType(ChatMsgType::ClusterHomepage);
    msg.setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    return msg;
}

} // namespace

// The card tests go through the loopback server: a click sends the access request, and its reply
// ends in a signal on the bus or in a tip. The report tests open a dialog from a row and answer it
// through ModalAnswerer, with no reply from the server set for them.
class TestOutsidePages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void accessFields_data();
    void accessFields();
    void grantedOpensThePopup_data();
    void grantedOpensThePopup();
    void refusedTellsWhy_data();
    void refusedTellsWhy();
    void notACardOrNotUsable();
    void complaintTarget_data();
    void complaintTarget();
    void submitClosesTheDialog();
    void closingWithoutSubmitEndsIt();

private:
    // The homepage card of the content in the group, clicked; the reply's turn waited for.
    void clickCard(const QJsonObject &content);

    // Created before the page and released after it, so the page does not outlive the server it
    // sends requests to.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ChatPage> m_page;
};

void TestOutsidePages::init()
{
    addSchool();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    // Access is granted by default; refusedTellsWhy replaces this reply before it clicks.
    m_server->setReply(OutsidePageActions::AccessTokenPath, reply(1));
    SimpleMessagePopup::clearShown();
}

void TestOutsidePages::cleanup()
{
    // The page is closed while the server still listens, and what is pending runs in between, so
    // no reply is left for a page or server that is gone.
    m_page.reset();
    settle();
    m_server.reset();
}

// Both messages are stored before the page opens. The reply can still be on its way when this
// returns, so callers wait for its effect with QTRY_COMPARE, and a signal spy has to exist before
// the call.
void TestOutsidePages::clickCard(const QJsonObject &content)
{
    store(text(Group, 10001));
    store(card(Group, content));
    m_page = std::make_unique<ChatPage>();
    m_page->open(Group);
    m_page->ask(CardMsg, ChatItemModelRole::ViewClusterHomepageRole);
}

void TestOutsidePages::accessFields_data()
{
    QTest::addColumn<QJsonObject>("content");
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<QString>("collectionId");
    QTest::addColumn<QString>("schoolId");
    QTest::newRow("texts") << QJsonObject{{"classId", "123"}, {"collectionId", "abc"}, {"schoolId", "9"}} << "123"
                           << "abc"
                           << "9";
    // The same ids as JSON numbers have to give the same form as the texts above.
    QTest::newRow("numbers") << QJsonObject{{"classId", 123}, {"collectionId", "abc"}, {"schoolId", 9}} << "123"
                             << "abc"
                             << "9";
    // Ids past 2^31 go whole.
    QTest::newRow("64-bit") << QJsonObject{{"classId", "3000000000"}, {"collectionId", "c"}, {"schoolId", "3000000001"}}
                            << "3000000000"
                            << "c"
                            << "3000000001";
    // A missing id is sent as "0" and a missing collection as an empty text; the fields themselves
    // are not left out, as the count of 3 in accessFields shows.
    QTest::newRow("absent") << QJsonObject() << "0" << QString() << "0";
    // "-4" becomes "0" and does not wrap to a huge unsigned number. The collection id holds the
    // separators of a form: sent unescaped, a&b=c would arrive as "a" plus an extra field b.
    QTest::newRow("not numbers") << QJsonObject{{"classId", "abc"}, {"schoolId", "-4"}, {"collectionId", "a&b=c"}}
                                 << "0"
                                 << "a&b=c"
                                 << "0";
}

void TestOutsidePages::accessFields()
{
    QFETCH(QJsonObject, content);
    QFETCH(QString, courseId);
    QFETCH(QString, collectionId);
    QFETCH(QString, schoolId);
    clickCard(content);
    QTRY_COMPARE(m_server->requestsTo(OutsidePageActions::AccessTokenPath).size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo(OutsidePageActions::AccessTokenPath).first();
    QCOMPARE(request.form.value("course_id"), courseId);
    QCOMPARE(request.form.value("collection_id"), collectionId);
    QCOMPARE(request.form.value("sid"), schoolId);
    // The exact count catches both a dropped field and one split in two by a separator.
    QCOMPARE(request.form.size(), 3);
}

void TestOutsidePages::grantedOpensThePopup_data()
{
    QTest::addColumn<QJsonObject>("content");
    QTest::addColumn<QString>("url");
    // ADDRESS is a placeholder: Qt Test calls the data function before init, so the address of the
    // row's server is not known yet.
    QTest::newRow("with its address") << QJsonObject{{"classId", "601"}, {"url", "ADDRESS"}} << "ADDRESS";
    // A card without an address still opens the pop-up; the signal then carries an empty text.
    QTest::newRow("without") << QJsonObject{{"classId", "601"}} << QString();
}

void TestOutsidePages::grantedOpensThePopup()
{
    QFETCH(QJsonObject, content);
    QFETCH(QString, url);
    // The address the card carries is a page of the service, which the pop-up opens.
    const QString address = CoreEngine::instance()->webBaseUrl() + "/client/basic/creation/doc/1/2/classgroup";
    // The placeholder is replaced both in the card and in the expected result, now that init has
    // set the base address.
    if (url == "ADDRESS") {
        content.insert("url", address);
        url = address;
    }
    // The spy has to be listening before the click, or a signal raised early would be missed.
    QSignalSpy popups(ImSignalObject::instance(), &ImSignalObject::signalPopupClusterHomepage);
    clickCard(content);
    QTRY_COMPARE(popups.size(), 1);
    QCOMPARE(popups.first().at(0).value<ClusterID>(), Group);
    QCOMPARE(popups.first().at(1).toString(), url);
    QVERIFY(SimpleMessagePopup::shown().isEmpty());
}

void TestOutsidePages::refusedTellsWhy_data()
{
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("identity") << OutsidePageActions::IdentityAbnormalErrorNo << 200
                              << "ID_CLUSTER_HOMEPAGE_IDENTITY_ABNORMAL";
    // An error number other than the identity one gets the general message about permission.
    QTest::newRow("refused") << 30403 << 200 << "ID_CLUSTER_HOMEPAGE_NO_PERMISSION";
    // The body says success with 1, but the HTTP status is 500: a failed request must not count as
    // access granted.
    QTest::newRow("server down") << 1 << 500 << "ID_CLUSTER_HOMEPAGE_NO_PERMISSION";
}

void TestOutsidePages::refusedTellsWhy()
{
    QFETCH(int, errorNo);
    QFETCH(int, status);
    QFETCH(QString, said);
    m_server->setReply(OutsidePageActions::AccessTokenPath, reply(errorNo), status);
    QSignalSpy popups(ImSignalObject::instance(), &ImSignalObject::signalPopupClusterHomepage);
    clickCard(QJsonObject{{"classId", "601"}});
    QTRY_COMPARE(SimpleMessagePopup::shown().size(), 1);
    QCOMPARE(SimpleMessagePopup::shown().first().text, said);
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, KivChat::TipPopupMs);
    // The tip and the homepage exclude each other, just as grantedOpensThePopup checks that no tip
    // is shown.
    QCOMPARE(popups.size(), 0);
}

void TestOutsidePages::notACardOrNotUsable()
{
    // A text row asks nothing; nor does a card once the user left the class.
    store(text(Group, 10001));
    store(card(Group, QJsonObject{{"classId", "601"}}));
    m_page = std::make_unique<ChatPage>();
    m_page->open(Group);
    // The row is asked for the homepage although it is plain text, so the check of the message
    // type has to be made by the action itself.
    m_page->ask(10001, ChatItemModelRole::ViewClusterHomepageRole);
    settle();
    QCOMPARE(m_server->requestsTo(OutsidePageActions::AccessTokenPath).size(), 0);
    // The user leaves after the page was opened and the card shown, so membership has to be
    // checked at the moment of the click. The card is otherwise the kind that grantedOpensThePopup
    // opens.
    ContactsEngine::instance()->removeMember(Group, EngineFixture::MyUid);
    m_page->ask(CardMsg, ChatItemModelRole::ViewClusterHomepageRole);
    settle();
    QCOMPARE(m_server->requestsTo(OutsidePageActions::AccessTokenPath).size(), 0);
}

void TestOutsidePages::complaintTarget_data()
{
    // A report names a channel and an id: channel 1 with the person in a one-to-one conversation,
    // channel 2 with the class in a group or course, where the talker's id is not used.
    QTest::addColumn<ClusterID>("conversation");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<int>("channel");
    QTest::addColumn<quint64>("id");
    QTest::newRow("one-to-one") << Friend << quint64(Peer) << 1 << quint64(Peer);
    // 5000000000 does not fit in 32 bits and would be cut to 705032704, so the id has to stay 64
    // bits wide all the way.
    QTest::newRow("one-to-one, 64-bit sender") << ClusterID(5000000000ull, ClusterType::Private)
                                               << quint64(5000000000ull) << 1 << quint64(5000000000ull);
    QTest::newRow("group") << Group << quint64(Peer) << 2 << Group.id();
    QTest::newRow("course") << Course << quint64(Peer) << 2 << Course.id();
    // 3000000000 fits in an unsigned 32-bit number but not in a signed one, where it would turn
    // negative.
    QTest::newRow("64-bit group") << ClusterID(3000000000ull, ClusterType::Group) << quint64(Peer) << 2
                                  << quint64(3000000000ull);
}

void TestOutsidePages::complaintTarget()
{
    QFETCH(ClusterID, conversation);
    QFETCH(quint64, talker);
    QFETCH(int, channel);
    QFETCH(quint64, id);
    // The target is worked out from the message alone, so nothing is stored and no page is opened.
    const ChatMsgPtr message = std::make_shared<ChatMsg>(text(conversation, 10001, talker));
    QCOMPARE(OutsidePageActions::complaintTarget(message), std::make_pair(channel, id));
    // The page's address carries both whole.
    const QUrlQuery query(QUrl(FraudComplaintsWidget::reportAddress(channel, id)));
    QCOMPARE(query.queryItemValue("channel"), QString::number(channel));
    QCOMPARE(query.queryItemValue("uid"), QString::number(id));
}

void TestOutsidePages::submitClosesTheDialog()
{
    store(text(Friend, 10001, Peer));
    m_page = std::make_unique<ChatPage>();
    m_page->open(Friend);
    ModalAnswerer answers;
    QString loaded;
    QSize size;
    QString title;
    // Becomes true only if the page's own call closed the dialog, so a dialog of another kind,
    // which is rejected below, fails the test.
    bool accepted = false;
    answers.answerDialog([&](QDialog *dialog) {
        auto *frame = qobject_cast<KivCustomNormalDialog *>(dialog);
        auto *widget = frame ? qobject_cast<FraudComplaintsWidget *>(frame->centerWidget()) : nullptr;
        if (!widget)
            return int(QDialog::Rejected);
        title = frame->titleText();
        size = widget->size();
        loaded = widget->webView()->url().toString();
        // The page says the report went in.
        widget->webView()->callBridge("widget", "returnBackFound");
        // Read straight after the bridge call and before the answer returns, so it shows that the
        // call itself accepted the dialog.
        accepted = dialog->result() == QDialog::Accepted;
        return dialog->result();
    });
    m_page->ask(10001, ChatItemModelRole::FraudComplaintsRole);
    QVERIFY(accepted);
    QCOMPARE(size, QSize(600, 483));
    QCOMPARE(title, QStringLiteral("ID_Sensitive_FraudComplaints"));
    // Channel 1 with the sender's id is what complaintTarget gives for a one-to-one conversation,
    // so this ties the row's action to the page that was loaded.
    QCOMPARE(loaded, FraudComplaintsWidget::reportAddress(1, Peer));
    QCOMPARE(operationLabels(), QStringList{QString::fromUtf8("消息投诉")});
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
}

void TestOutsidePages::closingWithoutSubmitEndsIt()
{
    store(text(Group, 10001, Peer));
    m_page = std::make_unique<ChatPage>();
    m_page->open(Group);
    ModalAnswerer answers;
    // Closes the dialog as a user would who sends no report.
    answers.answerDialog(int(QDialog::Rejected));
    m_page->ask(10001, ChatItemModelRole::FraudComplaintsRole);
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
    // Clean-up that was put off gets its turn before the top-level widgets are searched for a
    // leftover dialog.
    settle();
    // Nothing of the dialog stays.
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<KivCustomNormalDialog *>(top));
    // The label is recorded for opening the report page, so it is the same whether or not a report
    // goes in.
    QCOMPARE(operationLabels(), QStringList{QString::fromUtf8("消息投诉")});
}

QTEST_MAIN(TestOutsidePages)
#include "tst_outsidepages.moc"
