// The host's HTTP manager as the plug-in's pages and rows use it.
#include "EngineFixture.h"
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

// Sends requests through the HTTP manager to a loopback server and checks both what the server
// received and what the reply object makes of the answer. Each data row gets a new server, and
// init() points the engine at its address before a request is made. Answers share one JSON
// envelope, in which errno 1 means accepted and other numbers mean refused. post() covers the
// common case of one form and one awaited reply; tests with other parameters or timing call the
// manager themselves.
QJsonDocument serviceReply(int errorNo, const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{
        {"error_info", QJsonObject{{"errno", errorNo}, {"error", errorNo == 1 ? "" : "refused"}}},
        {"data", data},
    });
}

} // namespace

class TestHttpManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void postsTheFormToTheServicePath();
    void recentOpenNamesTheFile();
    void replies_data();
    void replies();
    void replyAfterTheReceiverIsGoneIsDropped();

private:
    // Posts and waits for the one reply; null when none came.
    HandlerParam post(const QString &path, QObject *receiver);

    std::unique_ptr<LoopbackHttpServer> m_server;
    // Set by each post(): true if the handler ran before the manager's call returned.
    bool m_replyInsideCall = false;
};

void TestHttpManager::init()
{
    // The reset comes before the base addresses are set, so nothing it does can undo them.
    EngineFixture::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // The host points its network layer at the service's address.
    KivEngine::CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "web",
                                                   m_server->baseUrl().toString());
}

void TestHttpManager::cleanup()
{
    m_server.reset();
}

HandlerParam TestHttpManager::post(const QString &path, QObject *receiver)
{
    HandlerParam reply;
    int calls = 0;
    KivHttpManager::noSetHeaderCommonPost(
        {{"noticeId", "42"}},
        [&reply, &calls](HandlerParam r) {
            reply = r;
            ++calls;
        },
        path, QSharedPointer<CommonPostParamPod>::create(0, receiver, false, false));
    // Read before the wait below first runs the event loop, so a count above 0 here can only come
    // from a handler called inside the request.
    m_replyInsideCall = calls != 0;
    if (!QTest::qWaitFor([&calls] { return calls > 0; }, 5000))
        return {};
    // A handler called more than once also gives null, so a caller's check of the reply catches
    // duplicates as well as silence.
    return calls == 1 ? reply : HandlerParam();
}

void TestHttpManager::postsTheFormToTheServicePath()
{
    m_server->setReply("/kivbase/api/class/notice/confim", serviceReply(1, QJsonObject{{"ok", true}}));
    QObject receiver;
    const HandlerParam reply = post("/kivbase/api/class/notice/confim", &receiver);
    QVERIFY(reply);
    QVERIFY(!m_replyInsideCall); // replies come on a later event-loop turn
    // Exactly one request: a form sent twice would fail here even though a single reply came back.
    QCOMPARE(m_server->requestsTo("/kivbase/api/class/notice/confim").size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo("/kivbase/api/class/notice/confim").first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.form.value("noticeId"), QString("42"));
    QVERIFY(reply->requestUrl().toString().endsWith("/kivbase/api/class/notice/confim"));
}

void TestHttpManager::recentOpenNamesTheFile()
{
    const QString path = "/api/user/addRecentOpen";
    m_server->setReply(path, serviceReply(1, QJsonObject()));
    QObject receiver;
    int calls = 0;
    // A good reply adds 1, and a null one or one with another errno adds 100. The sum is 1 only
    // for a single good reply, so one comparison covers both the count and the content.
    KivHttpManager::requestAddRecntOpen(
        false, 777, 1, 1, 0, 0, 0, 0, [&calls](HandlerParam r) { calls += r && r->pareseErrorNo() == 1 ? 1 : 100; },
        QSharedPointer<CommonPostParamPod>::create(0, &receiver, false, false));
    QTRY_COMPARE(calls, 1);
    // value(0) gives an empty request if the list has none, so the checks below fail with a
    // message instead of reading past the end.
    const LoopbackHttpRequest request = m_server->requestsTo(path).value(0);
    QCOMPARE(request.form.value("is_folder"), QString("0"));
    QCOMPARE(request.form.value("reference_id"), QString("777"));
    QCOMPARE(request.form.value("reference_type"), QString("1"));
    QCOMPARE(request.form.value("space_type"), QString("1"));
}

void TestHttpManager::replies_data()
{
    QTest::addColumn<QString>("setup");
    // isOk tells whether the transfer worked, errorNo what the service said. A refusal with 2001
    // is therefore still ok, and -1 stands for an answer without a readable errno, as with an HTTP
    // error or a body that is not JSON.
    QTest::addColumn<bool>("isOk");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<bool>("hasData");

    QTest::newRow("accepted") << "accepted" << true << 1 << true;
    QTest::newRow("refused by the service") << "refused" << true << 2001 << false;
    QTest::newRow("data is an array") << "array" << true << 1 << true;
    QTest::newRow("HTTP error") << "http-error" << false << -1 << false;
    QTest::newRow("not JSON") << "text" << true << -1 << false;
}

// The expected warning is registered before the post. QtTest fails a row whose expected message
// never comes, so the "http-error" and "text" rows also prove that the failure is logged.
void TestHttpManager::replies()
{
    QFETCH(QString, setup);
    QFETCH(bool, isOk);
    QFETCH(int, errorNo);
    QFETCH(bool, hasData);

    const QString path = "/useroperating/robot/evaluate";
    if (setup == "accepted")
        m_server->setReply(path, serviceReply(1, QJsonObject{{"id", 9}}));
    else if (setup == "refused")
        m_server->setReply(path, serviceReply(2001, QJsonValue()));
    else if (setup == "array")
        m_server->setReply(path, serviceReply(1, QJsonArray{1, 2}));
    else if (setup == "http-error")
        m_server->failPath(path, 502);
    else
        m_server->setTextReply(path, "<html>proxy</html>");
    // Failed transfers are logged by the network layer.
    if (setup == "http-error" || setup == "text")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("network task failed"));

    QObject receiver;
    const HandlerParam reply = post(path, &receiver);
    QVERIFY(reply);
    QCOMPARE(reply->isOk(), isOk);
    QCOMPARE(reply->networkError() == 0, isOk);
    QCOMPARE(reply->pareseErrorNo(), errorNo);
    if (setup == "array")
        QCOMPARE(reply->getDataJsonArray().size(), 2);
    else
        QCOMPARE(!reply->getDataJsonObject().isEmpty(), hasData);
    // The HTTP status itself is handed on as the network error, so 502 is expected here and not a
    // general failure code.
    if (setup == "http-error")
        QCOMPARE(reply->networkError(), 502);
}

void TestHttpManager::replyAfterTheReceiverIsGoneIsDropped()
{
    m_server->setReply("/slow", serviceReply(1, QJsonObject()));
    int calls = 0;
    auto *receiver = new QObject;
    KivHttpManager::noSetHeaderCommonPost(
        {}, [&calls](HandlerParam) { ++calls; }, "/slow",
        QSharedPointer<CommonPostParamPod>::create(0, receiver, false, false));
    // No event loop has run since the post, so the receiver goes before a reply can be delivered.
    // It is on the heap so that the test can choose this moment.
    delete receiver;
    // Waits for the request to reach the server first; otherwise 0 calls could merely mean that
    // nothing was sent. The 100 ms after it give the reply time to come back and be dropped.
    QTRY_COMPARE(m_server->requestsTo("/slow").size(), 1);
    QTest::qWait(100);
    QCOMPARE(calls, 0);
}

QTEST_MAIN(TestHttpManager)
#include "tst_httpmanager.moc"
