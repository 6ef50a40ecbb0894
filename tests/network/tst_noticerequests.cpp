// The class-notice requests of the host's HTTP manager, over the loopback service: the fields
// arrive at their paths unchanged, one reply each, on the GUI thread, none once the receiver
// is gone.
#include "EngineFixture.h"
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivHttpManager.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Request = std::function<void(KivHttpManager::Done, QSharedPointer<CommonPostParamPod>)>;
using Fields = QMap<QString, QString>;

// The same answer serves all request rows. An errno of 1 is what isOk() accepts here, and the
// content_id lets the test see that the data came through.
QJsonDocument accepted()
{
    return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}},
                                     {"data", QJsonObject{{"content_id", "880021"}}}});
}

} // namespace

// Lets Qt Test store the std::function in a data column and fetch it again. Fields needs no such
// line, because Qt declares a QMap of known types by itself.
Q_DECLARE_METATYPE(Request)

class TestNoticeRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldsArriveAtThePath_data();
    void fieldsArriveAtThePath();
    void noReplyOnceTheReceiverIsGone_data();
    void noReplyOnceTheReceiverIsGone();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

// The engine's addresses come from the server's base URL, so the server is created and checked
// first.
void TestNoticeRequests::init()
{
    EngineFixture::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    KivEngine::CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "web",
                                                   m_server->baseUrl().toString());
}

void TestNoticeRequests::cleanup()
{
    m_server.reset();
}

// Shared by both data slots, so a row added here is tested for its fields and for a deleted
// receiver. Each row wraps one manager call with fixed arguments and leaves the handler and the
// pod to the test.
static void addRequests()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Fields>("fields");

    QTest::newRow("details") << Request([](auto done, auto pod) {
        KivHttpManager::requestClusterNoticeDetails("880021", done, pod);
    }) << KivHttpManager::ClusterNoticeDetailsPath
                             << Fields{{"cid", "880021"}};
    QTest::newRow("remind") << Request([](auto done, auto pod) {
        // The group name has spaces and an ampersand, which must not split the form, and the two
        // uids stay one comma-separated field.
        KivHttpManager::requestRemindStudentConfirm("880021", "Class 7B & co", "501", "2001,2003", done, pod);
    }) << KivHttpManager::RemindStudentConfirmPath
                            << Fields{{"cid", "880021"},
                                      {"group_name", "Class 7B & co"},
                                      {"group_id", "501"},
                                      {"uids", "2001,2003"}};
    QTest::newRow("delete") << Request([](auto done, auto pod) {
        // Three different numbers are used so that swapped arguments would show up in the wrong
        // fields, which are compared as text.
        KivHttpManager::requestDeleteClusterNotice(2002, 880021, 501, done, pod);
    }) << KivHttpManager::DeleteClusterNoticePath
                            << Fields{{"uid", "2002"}, {"cid", "880021"}, {"group_id", "501"}};
}

void TestNoticeRequests::fieldsArriveAtThePath_data()
{
    addRequests();
}

void TestNoticeRequests::fieldsArriveAtThePath()
{
    QFETCH(Request, request);
    QFETCH(QString, path);
    QFETCH(Fields, fields);

    m_server->setReply(path, accepted());
    QObject receiver;
    int calls = 0;
    bool onGuiThread = false;
    HandlerParam reply;
    // The handler captures local variables by reference, which holds because the test waits for
    // the reply before it returns.
    request(
        [&](HandlerParam r) {
            ++calls;
            reply = r;
            // The receiver was created on the thread that runs the test, so its thread is the one
            // to compare with.
            onGuiThread = QThread::currentThread() == receiver.thread();
        },
        QSharedPointer<CommonPostParamPod>::create(0, &receiver, false, false));
    QCOMPARE(calls, 0); // on a later turn
    QTRY_COMPARE(calls, 1);
    // Leaves time for a second callback, which the repeated check would then catch.
    QTest::qWait(50);
    QCOMPARE(calls, 1);
    QVERIFY(onGuiThread);
    QVERIFY(reply && reply->isOk());
    QCOMPARE(reply->pareseErrorNo(), 1);
    QCOMPARE(reply->getDataJsonObject().value("content_id").toString(), QString("880021"));

    const QList<LoopbackHttpRequest> requests = m_server->requestsTo(path);
    QCOMPARE(requests.size(), 1);
    // Looks up the expected fields one by one, so further fields in the form would not fail the
    // test.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QCOMPARE(requests.first().form.value(it.key()), it.value());
}

void TestNoticeRequests::noReplyOnceTheReceiverIsGone_data()
{
    addRequests();
}

// The receiver is deleted before the event loop turns, ahead of the reply. The request must still
// arrive once, which shows that the silence comes from the missing receiver and not from a request
// that was never sent.
void TestNoticeRequests::noReplyOnceTheReceiverIsGone()
{
    QFETCH(Request, request);
    QFETCH(QString, path);

    m_server->setReply(path, accepted());
    int calls = 0;
    auto *receiver = new QObject;
    request([&calls](HandlerParam) { ++calls; },
            QSharedPointer<CommonPostParamPod>::create(0, receiver, false, false));
    delete receiver;
    QTRY_COMPARE(m_server->requestsTo(path).size(), 1);
    // The reply needs time to return after the server has recorded the request, so the count is
    // read after a pause.
    QTest::qWait(100);
    QCOMPARE(calls, 0);
}

QTEST_MAIN(TestNoticeRequests)
#include "tst_noticerequests.moc"
