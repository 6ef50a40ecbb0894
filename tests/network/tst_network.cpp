/*
 * Runs network tasks against a loopback server and checks what their callbacks receive. A task
 * comes from the KivNetworkUtil singleton, which supplies the base URL and default time-out, and
 * is then run either with a receiver and callback or as a future that is continued with then().
 * Because the singleton outlives each test, init() points it at a fresh server and cleanup() puts
 * its settings back. The tests expect a single delivery on the receiver's thread, failures that
 * arrive as results, and silence once the receiver is destroyed.
 */
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include "WorkerThread.h"

#include <KivUtils/KivNetworkResult.h>
#include <KivUtils/KivNetworkTask.h>
#include <KivUtils/KivNetworkUtil.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <memory>

using ResultPtr = std::shared_ptr<KivNetworkResult>;

namespace {

// What the callback of a task saw.
struct Outcome
{
    // Counted rather than flagged, so that a second delivery is noticed too.
    int calls = 0;
    ResultPtr result;
    // Stays null in tests whose callback does not record it.
    QThread *thread = nullptr;
};

// Here the tests treat errno 0 as success, and an errno other than 0 makes the result a failed one
// with this error text.
QJsonDocument serviceReply(int errorNo, const QString &error, const QJsonObject &data = QJsonObject())
{
    return QJsonDocument(QJsonObject{
        {"error_info", QJsonObject{{"errno", errorNo}, {"error", error}}},
        {"data", data},
    });
}

// A loopback port that nobody listens on.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The number is read while the probe still listens,
    // and the probe's destructor then closes it, so a later connection finds no listener.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resolveUrl_data();
    void resolveUrl();
    void postsFieldsAndDeliversOnLaterTurn();
    void deliversOnReceiverThread();
    void runsFromAnyThreadWithEventLoop();
    void failuresAreFailedResults_data();
    void failuresAreFailedResults();
    void receiverGoneNeverCalled_data();
    void receiverGoneNeverCalled();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

// A new server per row keeps the request counts exact, since several tests expect a total of one
// request.
void TestNetwork::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    KivNetworkUtil::instance()->setBaseUrl(m_server->baseUrl());
}

// The default time-out is put back along with the base URL, because one failure row lowers it to
// 200 ms and a later test expects DefaultTimeoutMs on a new task.
void TestNetwork::cleanup()
{
    m_server.reset();
    KivNetworkUtil::instance()->setBaseUrl(QUrl());
    KivNetworkUtil::instance()->setDefaultTimeout(KivNetworkTask::DefaultTimeoutMs);
}

// The rows fix how base and path join. "api/" with "/user" must not give two slashes, and a base
// and path with no slash between them get one. A full URL ignores the base, and a relative path
// without a base gives an empty URL.
void TestNetwork::resolveUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slashes joined once") << "http://host:81/api/"
                                         << "/user/info?id=3"
                                         << "http://host:81/api/user/info?id=3";
    QTest::newRow("bare base") << "https://host"
                               << "a/b"
                               << "https://host/a/b";
    QTest::newRow("full URL as it is") << "http://host"
                                       << "https://other/x?y=1"
                                       << "https://other/x?y=1";
    QTest::newRow("no base") << ""
                             << "/a"
                             << "";
}

void TestNetwork::resolveUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    KivNetworkUtil::instance()->setBaseUrl(QUrl(base));
    // Just the row without a base logs a warning, and it has to be announced before resolveUrl()
    // is called.
    if (base.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no base URL"));
    QCOMPARE(KivNetworkUtil::instance()->resolveUrl(path).toString(), expected);
}

// Follows one successful post from the field map to the server's record and back to the callback.
void TestNetwork::postsFieldsAndDeliversOnLaterTurn()
{
    const QJsonDocument reply = serviceReply(KivNetworkResult::ServiceSuccess, "", QJsonObject{{"id", 7}});
    m_server->setReply("/kivbase/api/echo", reply);

    const QMap<QString, QVariant> fields{
        {"name", "Li Lei & Han+Mei = 100%"},
        {"count", 3},
        {"ids", QVariantList{11, 12}},
    };
    auto task = KivNetworkUtil::instance()->getPostByUrlEncodeTask("/kivbase/api/echo", fields);
    QCOMPARE(task->timeout(), KivNetworkTask::DefaultTimeoutMs);

    QObject receiver;
    Outcome outcome;
    task->run(&receiver, [&outcome](ResultPtr result) {
        ++outcome.calls;
        outcome.result = result;
        outcome.thread = QThread::currentThread();
    });
    // Dropping the caller's handle straight after run() must not cancel the request; the callback
    // is still expected below.
    task.reset();
    // run() must return before the callback is called, so callers can finish their own setup
    // first.
    QCOMPARE(outcome.calls, 0);

    QTRY_COMPARE(outcome.calls, 1);
    QCOMPARE(outcome.thread, QThread::currentThread());
    QVERIFY(outcome.result->isSuccess());
    QCOMPARE(outcome.result->getErrorNo(), 0);
    QCOMPARE(outcome.result->getHttpStatus(), 200);
    QCOMPARE(QJsonDocument::fromJson(outcome.result->getBytesData()), reply);

    QCOMPARE(m_server->requests().size(), 1);
    const LoopbackHttpRequest request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QString("/kivbase/api/echo"));
    QVERIFY(request.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
    QCOMPARE(request.form.value("name"), QString("Li Lei & Han+Mei = 100%"));
    QCOMPARE(request.form.value("count"), QString("3"));
    QStringList ids = request.form.values("ids");
    // Sorted so that the check does not depend on the order in which the repeated field arrives.
    ids.sort();
    QCOMPARE(ids, QStringList({"11", "12"}));
    // A list becomes one field per element: name, count and two ids make 4.
    QCOMPARE(request.form.size(), 4);
}

// The task is run from the test thread, but its continuation is bound to an object of the worker
// thread, and that object decides where the callback runs.
void TestNetwork::deliversOnReceiverThread()
{
    m_server->setReply("/ok", serviceReply(KivNetworkResult::ServiceSuccess, ""));
    WorkerThread worker;

    // The callback writes the outcome on the worker thread while this thread polls it, so both
    // sides take the lock.
    QMutex mutex;
    Outcome outcome;
    auto task = KivNetworkUtil::instance()->getPostByUrlEncodeTask("/ok", {{"k", "v"}});
    task->run().then(worker.object, [&](ResultPtr result) {
        QMutexLocker lock(&mutex);
        ++outcome.calls;
        outcome.result = result;
        outcome.thread = QThread::currentThread();
    });

    // The lock is taken inside the polled lambda and released after each look. Holding it across
    // the wait would block the callback that the wait is for.
    QTRY_VERIFY([&] {
        QMutexLocker lock(&mutex);
        return outcome.calls == 1;
    }());
    QMutexLocker lock(&mutex);
    QCOMPARE(outcome.thread, &worker.thread);
    QVERIFY(outcome.result->isSuccess());
}

// The reverse of the previous case: the task is made and run on the worker thread, while the
// receiver lives on the test thread. The outcome needs no mutex, since it is touched here alone.
void TestNetwork::runsFromAnyThreadWithEventLoop()
{
    m_server->setReply("/from/worker", serviceReply(0, ""));
    WorkerThread worker;
    QObject receiver;
    Outcome outcome;

    // The request goes out on the worker's own network manager; the answer comes back here.
    QMetaObject::invokeMethod(worker.object, [&receiver, &outcome] {
        KivNetworkUtil::instance()->getPostByUrlEncodeTask("/from/worker", {})->run(&receiver, [&outcome](ResultPtr r) {
            ++outcome.calls;
            outcome.result = r;
            outcome.thread = QThread::currentThread();
        });
    });

    QTRY_COMPARE(outcome.calls, 1);
    QCOMPARE(outcome.thread, QThread::currentThread());
    QVERIFY(outcome.result->isSuccess());
    QCOMPARE(m_server->requestsTo("/from/worker").size(), 1);
}

// An HTTP status of 0 means that no HTTP answer came. An empty errorText means that the wording is
// not compared, though the test still wants some text.
void TestNetwork::failuresAreFailedResults_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("HTTP error status") << "fail" << int(KivNetworkResult::NetworkError) << 500 << "";
    QTest::newRow("unknown path") << "unknown" << int(KivNetworkResult::NetworkError) << 404 << "";
    QTest::newRow("service errno") << "errno" << 1001 << 200 << "token expired";
    // A service errno in the body wins over the HTTP status: the result reports 403001 rather than
    // NetworkError, and keeps 403 as its status.
    QTest::newRow("service errno on HTTP error") << "errno-403" << 403001 << 403 << "no right";
    QTest::newRow("reply not JSON") << "text" << int(KivNetworkResult::NotJsonError) << 200 << "";
    QTest::newRow("connection refused") << "refused" << int(KivNetworkResult::NetworkError) << 0 << "";
    QTest::newRow("no base address") << "no-base" << int(KivNetworkResult::NetworkError) << 0 << "";
    QTest::newRow("time-out of the task") << "hold" << int(KivNetworkResult::TimeoutError) << 0 << "";
    QTest::newRow("default time-out") << "hold-default" << int(KivNetworkResult::TimeoutError) << 0 << "";
}

// The setup word picks how the server or the utility is prepared, and the checks that follow are
// shared. "unknown" has no branch of its own, as leaving the path without a reply is what produces
// the 404.
void TestNetwork::failuresAreFailedResults()
{
    QFETCH(QString, setup);
    QFETCH(int, errorNo);
    QFETCH(int, httpStatus);
    QFETCH(QString, errorText);

    QString path = "/api/call";
    if (setup == "fail")
        m_server->failPath(path, 500);
    else if (setup == "errno")
        m_server->setReply(path, serviceReply(1001, "token expired"));
    else if (setup == "errno-403")
        m_server->setReply(path, serviceReply(403001, "no right"), 403);
    else if (setup == "text")
        m_server->setTextReply(path, "<html>gateway says hello</html>");
    else if (setup == "refused")
        path = QString("http://127.0.0.1:%1/api/call").arg(closedPort());
    else if (setup == "hold" || setup == "hold-default")
        m_server->holdPath(path);

    if (setup == "no-base") {
        KivNetworkUtil::instance()->setBaseUrl(QUrl());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no base URL"));
    }
    // The default is changed before the task is created, while the "hold" row sets the time-out on
    // the finished task. The two rows thus cover both ways to reach 200 ms.
    if (setup == "hold-default")
        KivNetworkUtil::instance()->setDefaultTimeout(200);
    auto task = KivNetworkUtil::instance()->getPostByUrlEncodeTask(path, {{"a", 1}});
    if (setup == "hold")
        task->setTimeout(200);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("network task failed"));
    QObject receiver;
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    task->run(&receiver, [&outcome](ResultPtr result) {
        ++outcome.calls;
        outcome.result = result;
    });
    // Even a failure known at once, such as the missing base address, must not call back from
    // inside run().
    QCOMPARE(outcome.calls, 0);

    QTRY_COMPARE(outcome.calls, 1);
    QVERIFY(!outcome.result->isSuccess());
    QCOMPARE(outcome.result->getErrorNo(), errorNo);
    QCOMPARE(outcome.result->getHttpStatus(), httpStatus);
    QVERIFY(!outcome.result->getErrorString().isEmpty());
    if (!errorText.isEmpty())
        QCOMPARE(outcome.result->getErrorString(), errorText);
    if (setup.startsWith("hold")) {
        // The 10 ms below the set 200 leave room for timer inaccuracy while still showing that the
        // task did wait.
        QVERIFY(clock.elapsed() >= 190);
        // The held request did reach the server, and the time-out did not cause a second attempt.
        QCOMPARE(m_server->requestsTo(path).size(), 1);
    }

    // Settled once: nothing more arrives afterwards.
    QTest::qWait(50);
    QCOMPARE(outcome.calls, 1);
}

void TestNetwork::receiverGoneNeverCalled_data()
{
    QTest::addColumn<bool>("whileServerHolds");
    QTest::newRow("destroyed right after run") << false;
    QTest::newRow("destroyed while the request is in flight") << true;
}

// Keeps two futures apart: answer belongs to the task and must finish in both rows, while
// delivered belongs to the continuation bound to the receiver and must not run.
void TestNetwork::receiverGoneNeverCalled()
{
    QFETCH(bool, whileServerHolds);

    const QString path = "/slow";
    if (whileServerHolds) {
        m_server->holdPath(path);
        // The held request ends through the 300 ms time-out set below, which logs this warning.
        // The other row succeeds and logs none.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("network task failed"));
    } else {
        m_server->setReply(path, serviceReply(0, ""));
    }
    // Connected before the task runs, so the arrival of the request cannot be missed.
    QSignalSpy received(m_server.get(), &LoopbackHttpServer::requestReceived);

    auto task = KivNetworkUtil::instance()->getPostByUrlEncodeTask(path, {});
    task->setTimeout(300);
    auto *receiver = new QObject;
    int calls = 0;
    kiv_async::Future<ResultPtr> answer = task->run();
    kiv_async::Future<void> delivered = answer.then(receiver, [&calls](ResultPtr) { ++calls; });

    // For the held row the receiver is deleted once the request is known to be at the server. In
    // the other row it goes before the event loop has turned.
    if (whileServerHolds)
        QVERIFY(received.wait());
    delete receiver;

    // The answer (or the time-out) comes after the receiver is gone.
    QTRY_VERIFY(answer.isDone());
    QCOMPARE(answer.result().value()->isSuccess(), !whileServerHolds);
    // Gives a callback that was wrongly queued a chance to run before the count is checked.
    QTest::qWait(20);
    QCOMPARE(received.count(), 1);
    QCOMPARE(calls, 0);
    // The continuation has not been settled, although the answer it waited for has.
    QCOMPARE(delivered.status(), 0);
}

// The tests need an event loop but no GUI, so a core application is enough. The moc include is
// required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
