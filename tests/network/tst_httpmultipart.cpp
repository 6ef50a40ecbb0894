// The host's HTTP manager beyond form posts: multipart posts, the pages' named requests and the
// reading of their replies, plain downloads that redirect, and callers that wait in a local loop.
#include "EngineFixture.h"
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivHttpResponseParser.h>
#include <KivUtils/KivNetworkAccessManager.h>
#include <KivUtils/KivUtils.h>

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Builds the envelope the tests treat as a service answer. An errorNo of 1 stands for acceptance
// and carries an empty error text, while another number gets the text "refused". For example,
// serviceReply(1, {"id": 5}) gives error_info with errno 1 and a data object holding the id.
QJsonDocument serviceReply(int errorNo, const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{
        {"error_info", QJsonObject{{"errno", errorNo}, {"error", errorNo == 1 ? "" : "refused"}}},
        {"data", data},
    });
}

// Ties a request to its receiver. The callers pass a live object and depend on this link when they
// expect no callback after its deletion, so the pointer must not be swapped for a null one.
QSharedPointer<CommonPostParamPod> podFor(QObject *receiver)
{
    return QSharedPointer<CommonPostParamPod>::create(0, receiver, false, false);
}

// The length is given because the count of 23 takes in the literal's closing zero byte after its
// 22 written bytes. Comparisons with the received body therefore also show that a zero byte and
// the bytes outside ASCII pass through the upload unchanged.
const QByteArray Png("\x89PNG\r\n\x1a\n-picture-bytes", 23);

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data, if there is one, and
// runs it once per row, with init() before and cleanup() after each row.
class TestHttpMultipart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void multipartFieldsArriveInOrder();
    void aFieldNameIsTakenOnce_data();
    void aFieldNameIsTakenOnce();
    void noReplyReachesADeletedReceiver();
    void aLocalEventLoopWaitEnds();
    void pathsWithAndWithoutTheLeadingSlashAreOne_data();
    void pathsWithAndWithoutTheLeadingSlashAreOne();
    void namedRequestsReachTheirPaths();
    void schoolAuthInfoIsRead_data();
    void schoolAuthInfoIsRead();
    void redirectsAreFollowedByTheCaller_data();
    void redirectsAreFollowedByTheCaller();
    void failedRepliesHaveTheirTexts();

private:
    // Made anew in init(), so registered replies and recorded requests do not carry over from one
    // row to the next.
    std::unique_ptr<LoopbackHttpServer> m_server;
};

// The server has to exist before the engine gets its addresses, because they are built from the
// server's own base URL. A failed check here makes Qt Test skip the test function.
void TestHttpMultipart::init()
{
    EngineFixture::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    KivEngine::CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web",
                                                   m_server->baseUrl().toString());
}

// Takes the server down but leaves the engine's base URLs as they are. They point at a server that
// is gone until the next init() replaces them.
void TestHttpMultipart::cleanup()
{
    m_server.reset();
}

void TestHttpMultipart::multipartFieldsArriveInOrder()
{
    const QString path = "/api/upload/cover";
    m_server->setReply(path, serviceReply(1, QJsonObject{{"url", "http://x/cover.png"}}));
    // The body and the parts map are filled side by side: the body holds what is sent, the map
    // holds the index, kind and size per field name. Both go to the append calls and to the post.
    auto multiPart = KivHttpManager::createMultiPart();
    const HttpParts parts = HttpParts::create();
    QVERIFY(KivHttpManager::appendTextPart(multiPart, "title", QString::fromUtf8("Fractions \xc2\xbd"), parts));
    QVERIFY(KivHttpManager::appendImagePart(multiPart, "cover", Png, parts));
    QVERIFY(KivHttpManager::appendTextPart(multiPart, "id", "77", parts));
    // Indexes count from 0 in the order of the append calls, across text and image parts alike, so
    // title is 0 and cover is 1.
    QCOMPARE(parts->value("title").index, 0);
    QCOMPARE(parts->value("cover").index, 1);
    QCOMPARE(parts->value("cover").kind, HttpPartPod::Image);
    QCOMPARE(parts->value("cover").size, Png.size());

    QObject receiver;
    HandlerParam reply;
    KivHttpManager::noSetHeaderCommonPost(multiPart, parts, [&reply](HandlerParam r) { reply = r; }, path,
                                          podFor(&receiver));
    // The handler runs on a later turn of the event loop, so the macro keeps processing events
    // until the reply pointer is set or its time runs out.
    QTRY_VERIFY(reply);
    QCOMPARE(reply->pareseErrorNo(), 1);
    // value(0) yields an empty request when none arrived, so the checks below fail in the ordinary
    // way instead of reading past the end of the list.
    const LoopbackHttpRequest request = m_server->requestsTo(path).value(0);
    QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data"));
    QCOMPARE(request.parts.size(), 3);
    QCOMPARE(request.parts.at(0).name, QString("title"));
    QCOMPARE(QString::fromUtf8(request.parts.at(0).body), QString::fromUtf8("Fractions \xc2\xbd"));
    QCOMPARE(request.parts.at(1).name, QString("cover"));
    // appendImagePart was given no file name, and the field name is expected in its place.
    QCOMPARE(request.parts.at(1).fileName, QString("cover"));
    QCOMPARE(request.parts.at(1).contentType, QByteArray("image/png"));
    QCOMPARE(request.parts.at(1).body, Png);
    QCOMPARE(request.parts.at(2).name, QString("id"));
    QCOMPARE(request.parts.at(2).body, QByteArray("77"));
}

// The rows run against a body that already has the field "title". The quote row would close the
// quoted name in the part's header and start a filename parameter, and the line break row would
// start a header line of its own, so both are expected to be refused.
void TestHttpMultipart::aFieldNameIsTakenOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a new name") << "other" << true;
    QTest::newRow("the same name again") << "title" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a quote that would end the header") << "a\"; filename=\"x" << false;
    QTest::newRow("a line break") << "a\r\nX-Injected: 1" << false;
}

void TestHttpMultipart::aFieldNameIsTakenOnce()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    auto multiPart = KivHttpManager::createMultiPart();
    const HttpParts parts = HttpParts::create();
    QVERIFY(KivHttpManager::appendTextPart(multiPart, "title", "a", parts));
    // The expected warning must be announced before the call that logs it. An announced message
    // that does not appear also fails the test, so this is done for the refused rows alone.
    if (!taken)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("multipart: field name refused"));
    QCOMPARE(KivHttpManager::appendTextPart(multiPart, name, "b", parts), taken);
    // A refused name must leave the map as it was: "other" brings it to 2 entries, while "title" a
    // second time keeps it at 1.
    QCOMPARE(parts->size(), taken ? 2 : 1);
    // Without a body or a map nothing is added.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("multipart: no body"));
    QVERIFY(!KivHttpManager::appendImagePart({}, "x", Png, parts));
}

// The receiver is destroyed before the event loop has turned, so the reply can only come after it
// is gone. The request itself is still expected at the server; just the callback is dropped.
void TestHttpMultipart::noReplyReachesADeletedReceiver()
{
    const QString path = "/api/upload/slow";
    m_server->setReply(path, serviceReply(1, QJsonObject()));
    auto receiver = std::make_unique<QObject>();
    int calls = 0;
    auto multiPart = KivHttpManager::createMultiPart();
    const HttpParts parts = HttpParts::create();
    KivHttpManager::appendTextPart(multiPart, "id", "1", parts);
    KivHttpManager::noSetHeaderCommonPost(multiPart, parts, [&calls](HandlerParam) { ++calls; }, path,
                                          podFor(receiver.get()));
    receiver.reset();
    QTRY_COMPARE(m_server->requestsTo(path).size(), 1);
    // The server having the request does not mean that the reply has travelled back. The extra 200
    // ms give a wrong callback the time to show up.
    QTest::qWait(200);
    QCOMPARE(calls, 0);
}

// Checks that a reply gets through while the caller sits in a nested QEventLoop. The loop's exit
// code tells the two endings apart: quit() from the handler gives 0, the guard timer gives 1 after
// five seconds, so a missing reply fails the test instead of hanging it.
void TestHttpMultipart::aLocalEventLoopWaitEnds()
{
    const QString path = "/api/microlecture.api.php";
    m_server->setReply(path, serviceReply(1, QJsonObject{{"id", 5}}));
    QObject receiver;
    // As the blocking callers do: the reply goes into a holder shared with the waiting code.
    auto holder = std::make_shared<HandlerParam>();
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop]() { loop.exit(1); });
    guard.start(5000);
    KivHttpManager::noSetHeaderCommonPost(
        {{"action", "getConfig"}},
        [holder, &loop](HandlerParam r) {
            *holder = r;
            // The holder is filled before the loop is told to quit, because the waiting code reads
            // it as soon as exec() returns.
            loop.quit();
        },
        path + "?action=getConfig", podFor(&receiver));
    // The reply was registered under the bare path while the request carries a query, so success
    // also depends on the server matching without the query.
    QCOMPARE(loop.exec(), 0);
    QVERIFY(*holder);
    QCOMPARE((*holder)->getDataJsonObject().value("id").toInt(), 5);
}

// The four rows are the combinations of a reply path and a request path with and without the first
// slash.
void TestHttpMultipart::pathsWithAndWithoutTheLeadingSlashAreOne_data()
{
    QTest::addColumn<QString>("replyPath");
    QTest::addColumn<QString>("requestPath");
    QTest::newRow("both with") << "/api/x" << "/api/x";
    QTest::newRow("reply without") << "api/x" << "/api/x";
    QTest::newRow("request without") << "/api/x" << "api/x";
    QTest::newRow("both without") << "api/x" << "api/x";
}

void TestHttpMultipart::pathsWithAndWithoutTheLeadingSlashAreOne()
{
    QFETCH(QString, replyPath);
    QFETCH(QString, requestPath);
    m_server->setReply(replyPath, serviceReply(1, QJsonObject{{"one", true}}));
    QObject receiver;
    HandlerParam reply;
    KivHttpManager::noSetHeaderCommonPost({}, [&reply](HandlerParam r) { reply = r; }, requestPath, podFor(&receiver));
    QTRY_VERIFY(reply);
    QVERIFY(reply->getDataJsonObject().value("one").toBool());
    // One request was sent, and looking it up under either spelling must find that same one.
    QCOMPARE(m_server->requestsTo(replyPath).size(), 1);
    QCOMPARE(m_server->requestsTo(requestPath).size(), 1);
}

void TestHttpMultipart::namedRequestsReachTheirPaths()
{
    m_server->setReply(KivHttpManager::ClusterNoticeDetailsPath, serviceReply(1, QJsonObject{{"content_id", "88"}}));
    m_server->setReply(KivHttpManager::SchoolAuthInfoPath, serviceReply(1, QJsonObject{{"SID", "31"}}));
    QObject receiver;
    int replies = 0;
    // isOk() adds 1 or 0, so a refused reply leaves the count below 2 and the wait further down
    // runs into its time limit.
    KivHttpManager::requestClusterNoticeDetails("88", [&replies](HandlerParam r) { replies += r->isOk(); },
                                                podFor(&receiver));
    KivHttpManager::requestGetSchoolAuthInfo(31, [&replies](HandlerParam r) { replies += r->isOk(); },
                                             podFor(&receiver));
    QTRY_COMPARE(replies, 2);
    QCOMPARE(m_server->requestsTo(KivHttpManager::ClusterNoticeDetailsPath).value(0).form.value("cid"),
             QString("88"));
    // The id goes in as the number 31 and is compared as text, since form fields travel as
    // strings.
    QCOMPARE(m_server->requestsTo(KivHttpManager::SchoolAuthInfoPath).value(0).form.value("sid"), QString("31"));
}

// The rows cover what the parser hands on. A failed transfer has no service number and gives -1
// with the transfer's text. The last row has errno 1 but a string as data, which still counts as
// accepted and merely yields no name.
void TestHttpMultipart::schoolAuthInfoIsRead_data()
{
    QTest::addColumn<int>("networkError");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("accepted") << 0 << QByteArray(R"({"error_info":{"errno":1,"error":""},"data":{"SID":"31","name":"Hill School"}})")
                              << 1 << "" << "Hill School";
    QTest::newRow("refused") << 0 << QByteArray(R"({"error_info":{"errno":4001,"error":"no school"},"data":[]})")
                             << 4001 << "no school" << "";
    QTest::newRow("failed transfer") << 502 << QByteArray("Bad Gateway") << -1 << "Bad Gateway" << "";
    QTest::newRow("data not an object") << 0 << QByteArray(R"({"error_info":{"errno":1},"data":"x"})") << 1 << ""
                                        << "";
}

// Needs no server traffic, as the reply object is built by hand. The callback must run inside the
// parse call, because the count is checked directly after it.
void TestHttpMultipart::schoolAuthInfoIsRead()
{
    QFETCH(int, networkError);
    QFETCH(QByteArray, body);
    QFETCH(int, errorNo);
    QFETCH(QString, text);
    QFETCH(QString, name);
    const auto reply = HandlerParam::create(networkError, networkError ? QString("Bad Gateway") : QString(), body,
                                            QUrl("http://127.0.0.1:1/kivbase/api/school/getAuthInfo"));
    // A warning is expected when either the transfer or the service failed. The row with unusable
    // data has errno 1 and so expects none.
    if (networkError != 0 || errorNo != 1)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("school auth info failed"));
    int calls = 0;
    KivHttpResponseParser::parseRequestGetSchoolAuthInfo(
        reply, [&](const QByteArray &data, int network, int number, const QString &error) {
            // Counted before the comparisons, because a failing QCOMPARE returns from this lambda
            // only and the count would otherwise be wrong as well.
            ++calls;
            QCOMPARE(network, networkError);
            QCOMPARE(number, errorNo);
            QCOMPARE(error, text);
            QCOMPARE(QJsonDocument::fromJson(data).object().value("name").toString(), name);
        });
    QCOMPARE(calls, 1);
}

// Among the rows that do not redirect, 304 shows that a 3xx code alone is not enough, and 0 is
// what a reply without an HTTP status reads as.
void TestHttpMultipart::redirectsAreFollowedByTheCaller_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("redirects");
    for (int status : {301, 302, 303, 307, 308})
        QTest::newRow(qPrintable(QString::number(status))) << status << true;
    for (int status : {200, 304, 404, 0})
        QTest::newRow(qPrintable(QString::number(status))) << status << false;
}

// Every row checks the classification, and those that redirect go on to a real download. With 302,
// the first reply raises hops to 1 and leads to the new path, whose 200 ends the chain and fills
// the picture.
void TestHttpMultipart::redirectsAreFollowedByTheCaller()
{
    QFETCH(int, status);
    QFETCH(bool, redirects);
    QCOMPARE(KivUtils::isRedirecting(status), redirects);
    if (!redirects)
        return;
    m_server->redirectPath("/thumbs/old.png", "/thumbs/new.png", status);
    m_server->setReply("/thumbs/new.png", Png, 200, "image/png");
    KivNetworkAccessManager manager;
    QUrl url = m_server->baseUrl();
    url.setPath("/thumbs/old.png");
    QByteArray picture;
    int hops = 0;
    // A named std::function is needed because the finished handler starts the next download
    // through it. The reply pointer is captured by value, as the local variable is gone by the
    // time the handler runs.
    std::function<void(const QUrl &)> fetch = [&](const QUrl &target) {
        QNetworkReply *reply = manager.get(QNetworkRequest(target));
        QObject::connect(reply, &QNetworkReply::finished, &manager, [&, reply]() {
            const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            // Hops go up just for redirecting replies. The limit allows four of them to be
            // followed; a fifth would be read as the result, so a redirect circle ends.
            if (KivUtils::isRedirecting(code) && ++hops < 5) {
                // Resolving against the reply's own URL turns a relative target into a full
                // address and leaves an absolute one unchanged.
                fetch(reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl()));
                return;
            }
            picture = reply->readAll();
        });
    };
    fetch(url);
    QTRY_COMPARE(picture, Png);
    // The manager left the redirection to its caller.
    QCOMPARE(hops, 1);
}

// Compares two routes to the same text instead of fixed wording, so texts can change freely. The
// pairs show the mapping: a 502 with an empty body becomes (502, -1), a service refusal becomes
// (0, 4001), and a null reply becomes (-1, 0).
void TestHttpMultipart::failedRepliesHaveTheirTexts()
{
    const auto failed = HandlerParam::create(502, QString("Bad Gateway"), QByteArray(), QUrl());
    const auto refused = HandlerParam::create(0, QString(), QByteArray(R"({"error_info":{"errno":4001}})"), QUrl());
    QCOMPARE(KivEngine::WebProxyError::convertResponseError(failed), KivEngine::WebProxyError::convertGeneralError(502, -1));
    QCOMPARE(KivEngine::WebProxyError::convertResponseError(refused),
             KivEngine::WebProxyError::convertGeneralError(0, 4001));
    QCOMPARE(KivEngine::WebProxyError::convertResponseError({}), KivEngine::WebProxyError::convertGeneralError(-1, 0));
}

QTEST_MAIN(TestHttpMultipart)
#include "tst_httpmultipart.moc"
