/*
 * Clicks and hovers on rows of chat text and checks what follows: requests on the host bus,
 * addresses handed to the system's opener, roles requested of the item model, log lines and cursor
 * shapes. A loopback HTTP server, new for each run of a test, plays the service that expands short
 * links and finds microlecture collections. The usual order is to prepare the server's reply,
 * create the recorders, add a row, click, then compare. Recorders must exist before the click,
 * because they see only what happens while they live.
 */
#include "LogCapture.h"
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include "TextRows.h"
#include "UrlCapture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyHelper.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivUtils/KivUtils.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;
using namespace TextRows;

namespace {

// The engine's first base address in init; the second is the loopback server's, where the lookups
// counted by the tests arrive.
const QString Web = QStringLiteral("https://web.kiv.cn");
// Ends in the question mark on purpose: all() recognises the page by this prefix, and the exact
// comparison appends the query straight to it.
const QString SignedPage = Web + QStringLiteral("/client/basic/helper/young/?");
const QString ShortPath = QStringLiteral("/infra/short-url/api/get");
const QString DetailPath = QStringLiteral("/api/microlecture.api.php");

// Everything a click made happen: requests on the host bus, in order, then the addresses given
// to the system's opener ("signed <address>" for the signed page, "open <address>" otherwise).
class Outcomes : public QObject
{
public:
    // The bus is a singleton that outlives the recorder, so each connection names this as its
    // context and ends when the recorder is destroyed. Arguments are flattened to text, which lets
    // one list comparison check the kind, the order and the values of all requests together.
    Outcomes()
    {
        auto *bus = ImSignalObject::instance();
        connect(bus, &ImSignalObject::menuSearchOpenClass, this, [this](const QString &sn, bool flag) {
            m_bus << QStringLiteral("class %1 %2").arg(sn, flag ? "true" : "false");
        });
        connect(bus, &ImSignalObject::menuSearchOpenCourse, this,
                [this](const QString &id) { m_bus << QStringLiteral("course %1").arg(id); });
        connect(bus, &ImSignalObject::menuAddContacts, this, [this](const QString &a, const QString &b) {
            m_bus << QStringLiteral("add contacts '%1' '%2'").arg(a, b);
        });
        connect(bus, &ImSignalObject::menuSearchUserBySecretKey, this,
                [this](const QString &key) { m_bus << QStringLiteral("find user %1").arg(key); });
        connect(bus, &ImSignalObject::signalSharedLinkClicked, this,
                [this](const QString &url, quint64 school, quint64 cluster) {
                    m_bus << QStringLiteral("shared %1 school %2 cluster %3").arg(url).arg(school).arg(cluster);
                });
        connect(bus, &ImSignalObject::openMicrolectureSubWidget, this,
                [this](int type, const QString &url, const QSize &size, quint64 id, QWidget *parent) {
                    m_bus << QStringLiteral("microlecture %1 %2 %3x%4 %5 %6")
                                 .arg(type)
                                 .arg(url)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(id)
                                 .arg(parent ? "parent" : "no parent");
                });
    }

    // Builds the list afresh from both sources on each call, so it can be polled by QTRY_COMPARE
    // while replies are still arriving.
    QStringList all() const
    {
        QStringList seen = m_bus;
        for (const QUrl &url : m_urls.opened()) {
            const QString text = url.toString(QUrl::FullyEncoded);
            if (text.startsWith(SignedPage))
                seen << QStringLiteral("signed ") + QUrlQuery(url).queryItemValue("url", QUrl::FullyDecoded);
            else
                seen << QStringLiteral("open ") + text;
        }
        return seen;
    }
    QList<QUrl> opened() const { return m_urls.opened(); }

private:
    QStringList m_bus;
    // The schemes to watch. The refused schemes, file and javascript, are listed as well, so that
    // an unwanted opening of one would show up as an outcome.
    UrlCapture m_urls{{"http", "https", "file", "ftp", "weixin", "javascript"}};
};

// Wraps data in the service's reply envelope with errno 1, the value the successful replies here
// carry. An empty object as data gives a reply that succeeds but has no lUrl.
QByteArray expansion(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// The error text is the same for each errorNo, so only the number decides between found and
// refused. collectionId is a QJsonValue because the rows pass both a string, "9001", and a plain
// number, 0.
QByteArray detail(int errorNo, const QJsonValue &collectionId)
{
    return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", errorNo}, {"error", "not shared"}}},
                                     {"data", QJsonObject{{"collectionId", collectionId}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Links in message text: what a left click on one does, by its kind, short links expanded by
// the service first.
class TestTextLinks : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each test function, and for a function with a
    // _data partner, around each of its rows.
    void init();
    void cleanup();

    void clickOpensByKind_data();
    void clickOpensByKind();
    void signedPageCarriesItsParametersInOrder();
    void shortLinkOpensOnlyWhenExpanded();
    void sharedMicrolectureOpensItsCollection_data();
    void sharedMicrolectureOpensItsCollection();
    void oneCollectionLookupAtATime();
    void clickBesideALinkOnlyClearsTheSelections();
    void linkInATranslationOpens();
    void quoteShiftsTheTextAndOpensTheQuotedMessage();
    void complaintLinkOpensTheComplaint();
    void cursorShapes_data();
    void cursorShapes();

private:
    // Clicks inside the first characters of row's text, where its links start.
    void clickLink(int row = 0);

    TextList m_rows;
    // Replaced in init, so the counts from requestsTo start at zero and no prepared reply leaks
    // from one row into the next.
    std::unique_ptr<LoopbackHttpServer> m_server;
};

// The server has to be listening before its address is passed to the engine. If it is not, QVERIFY
// leaves init early and QtTest does not run the test itself.
void TestTextLinks::init()
{
    m_rows.start();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    CoreEngine::instance()->setBaseUrls(Web, m_server->baseUrl().toString());
}

void TestTextLinks::cleanup()
{
    m_server.reset();
    m_rows.stop();
}

void TestTextLinks::clickLink(int row)
{
    // The two extra pixels move the click off the boundary between two characters and onto the
    // third one, which is inside the link as long as the row's text begins with it.
    m_rows.click(row, m_rows.beforeChar(row, 2) + QPoint(2, 0));
}

void TestTextLinks::clickOpensByKind_data()
{
    QTest::addColumn<QString>("content");
    // Empty means that no lookup is expected. The value 500 is not a body but a marker that makes
    // the test fail the path with that status.
    QTest::addColumn<QByteArray>("expanded"); // the service's answer to a short link
    QTest::addColumn<QStringList>("outcomes");
    const QByteArray none;

    QTest::newRow("class link") << QStringLiteral("https://web.kiv.cn/class/join?sn=AB12 see") << none
                                << QStringList{"class AB12 false"};
    // Both sn and courseId are present, and sn decides: no course request may appear beside the
    // class one.
    QTest::newRow("a class link naming its course opens the class")
        << QStringLiteral("https://web.kiv.cn/class/join?sn=AB12&courseId=7") << none
        << QStringList{"class AB12 false"};
    QTest::newRow("course link") << QStringLiteral("https://web.kiv.cn/course/detail?courseId=77") << none
                                 << QStringList{"course 77"};
    // One click gives two requests, and their order counts: the contacts request with empty
    // arguments comes first, then the search by key.
    QTest::newRow("contact key") << QStringLiteral("https://web.kiv.cn/u?userSecretKey=K9x") << none
                                 << QStringList{"add contacts '' ''", "find user K9x"};
    // The link names neither school nor cluster, so the expected 77 and 501 depend on the
    // fixture's chat and change with it.
    QTest::newRow("shared from an LMS activity")
        << QStringLiteral("https://web.kiv.cn/act/1?from=lms") << none
        << QStringList{"shared https://web.kiv.cn/act/1?from=lms school 77 cluster 501"};
    QTest::newRow("the service's shared document: the system opens it")
        << QStringLiteral("https://web.kiv.cn/kivdocs/main/shared/d1") << none
        << QStringList{"open https://web.kiv.cn/kivdocs/main/shared/d1"};
    QTest::newRow("the service's platform page") << QStringLiteral("https://web.kiv.cn/s/cplatform/p2") << none
                                                 << QStringList{"open https://web.kiv.cn/s/cplatform/p2"};
    // Has the same path prefix as the shared document above, which shows that the path alone does
    // not earn a direct opening; the host must match too.
    QTest::newRow("a shared-document path on another host: the signed page")
        << QStringLiteral("https://evil.example.com/kivdocs/main/shared/x") << none
        << QStringList{"signed https://evil.example.com/kivdocs/main/shared/x"};
    QTest::newRow("www gets a scheme") << QStringLiteral("www.kiv.cn/page") << none
                                       << QStringList{"signed http://www.kiv.cn/page"};
    // The ampersand must reach the opener as typed. Left as an entity from the markup, it would
    // make the address differ from the expected one.
    QTest::newRow("an address with a query, entities undone")
        << QStringLiteral("https://news.example.com/a?x=1&y=2") << none
        << QStringList{"signed https://news.example.com/a?x=1&y=2"};
    QTest::newRow("an angle bracket, entity undone")
        << QStringLiteral("https://news.example.com/a<b") << none << QStringList{"signed https://news.example.com/a<b"};
    QTest::newRow("ftp gets http in front")
        << QStringLiteral("ftp://files.kiv.cn/a.pdf") << none << QStringList{"signed http://ftp://files.kiv.cn/a.pdf"};

    // The expanded address is sorted by the same kinds as a typed one: c1 expands to a class link
    // with sn=ZZ, so the outcome is a class request and no page opens.
    QTest::newRow("short link to a class")
        << QStringLiteral("https://kiv.link/c1")
        << expansion(QJsonObject{{"lUrl", "https://web.kiv.cn/class/join?sn=ZZ"}}) << QStringList{"class ZZ false"};
    // Shows a second short-link host, and that the weixin scheme gets no http in front.
    QTest::newRow("short link to weixin: passed unchanged")
        << QStringLiteral("https://t.kiv.cn/w") << expansion(QJsonObject{{"lUrl", "weixin://dl/business/?t=abc"}})
        << QStringList{"signed weixin://dl/business/?t=abc"};
    // The file's path contains the shared-document part on purpose: it must not be taken for the
    // service's own document and opened.
    QTest::newRow("short link to a local file: refused")
        << QStringLiteral("https://kiv.link/f")
        << expansion(QJsonObject{{"lUrl", "file:///tmp/kivdocs/main/shared/run.sh"}}) << QStringList();
    QTest::newRow("short link to a script: refused")
        << QStringLiteral("https://kiv.link/j") << expansion(QJsonObject{{"lUrl", "javascript:alert(1)"}})
        << QStringList();
    // The lookup succeeds but the reply holds no lUrl, so there is nothing to open.
    QTest::newRow("short link without a long address")
        << QStringLiteral("https://kiv.link/n") << expansion(QJsonObject{}) << QStringList();
    QTest::newRow("short link the service fails")
        << QStringLiteral("https://kiv.link/e") << QByteArray("500") << QStringList();
}

// Typed links act during the click itself, so their outcome is compared at once. Short links need
// the reply first and take the extra steps below.
void TestTextLinks::clickOpensByKind()
{
    QFETCH(QString, content);
    QFETCH(QByteArray, expanded);
    QFETCH(QStringList, outcomes);
    if (expanded == "500")
        m_server->failPath(ShortPath, 500);
    else if (!expanded.isEmpty())
        m_server->setReply(ShortPath, expanded);
    LogCapture log;
    Outcomes seen;
    m_rows.add(Student, content);

    clickLink();
    // Nothing may open before the reply. Once the request has arrived, a fixed 100 ms is left for
    // handling the answer, because the rows that expect no outcome offer nothing to poll for.
    if (!expanded.isEmpty()) {
        QVERIFY(seen.all().isEmpty());
        QTRY_COMPARE(m_server->requestsTo(ShortPath).size(), 1);
        QTest::qWait(100);
    }
    QCOMPARE(seen.all(), outcomes);
    // The user's contact key is never logged.
    QVERIFY(log.containing(QStringLiteral("K9x")).isEmpty());
}

// Rebuilds the whole expected address, since all() reduces a signed page to its url parameter and
// would miss a wrong order or a wrong signature.
void TestTextLinks::signedPageCarriesItsParametersInOrder()
{
    LogCapture log;
    Outcomes seen;
    m_rows.add(Student, QStringLiteral("www.kiv.cn/p?q=1&token=K7s"));
    clickLink();
    QCOMPARE(seen.opened().size(), 1);

    // Both signatures cover the target and the time, so the expected ones must be computed from
    // the same server time that the page was signed with.
    const QString t = QString::number(CoreEngine::instance()->serverTime());
    const QString target = QStringLiteral("http://www.kiv.cn/p?q=1&token=K7s");
    const QString sign = WebProxyHelper::getSignKey({{"url", target}, {"timeStamp", t}});
    const QString newSign = KivUtils::generateHeaders({{"url", target}, {"timeStamp", t}}, t, "1000");
    const QString domain = m_server->baseUrl().toString().mid(7);
    const auto encoded = [](const QString &text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); };
    // All values go into one arg call because the encoded ones contain sequences such as %3A and
    // %2F. In chained calls, the %3 or %2 in them would be taken for a place marker and replaced.
    QCOMPARE(seen.opened().first().toString(QUrl::FullyEncoded),
             SignedPage
                 + QStringLiteral("lang=en_US&sign=%1&timeStamp=%2&url=%3&domain=%4&newSign=%5")
                       .arg(sign, t, encoded(target), encoded(domain), encoded(newSign)));
    // The log names the page and the link without their queries: no signature, no token.
    const QList<LogCapture::Record> lines =
        log.containing(QStringLiteral("ChatMessageTextItem::openUrl, openUrl url: "));
    QCOMPARE(lines.size(), 1);
    // The page is logged without its closing question mark, hence the length less one, and the
    // link is cut before ?q=1.
    QCOMPARE(lines.first().message, QStringLiteral("ChatMessageTextItem::openUrl, openUrl url: %1 link: %2")
                                        .arg(SignedPage.left(SignedPage.size() - 1),
                                             QStringLiteral("http://www.kiv.cn/p")));
    QVERIFY(log.containing(QStringLiteral("K7s")).isEmpty());
    QVERIFY(log.containing(sign).isEmpty());
}

// Covers the time before an answer and the time after the request is given up; holdPath keeps the
// server from replying at all.
void TestTextLinks::shortLinkOpensOnlyWhenExpanded()
{
    m_server->holdPath(ShortPath);
    // Set before the clicks so that both requests run under the short limit and the test can
    // outwait it.
    KivNetworkUtil::instance()->setDefaultTimeout(300);
    Outcomes seen;
    m_rows.add(Student, QStringLiteral("https://kiv.link/c1"));
    clickLink();
    clickLink();
    // Each click posts the address, and nothing opens while the service has not answered.
    QTRY_COMPARE(m_server->requestsTo(ShortPath).size(), 2);
    for (const LoopbackHttpRequest &request : m_server->requestsTo(ShortPath)) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.form.value("sUrl"), QStringLiteral("https://kiv.link/c1"));
    }
    // At about 50 ms the requests are still pending; with the further 400 ms both are well past
    // their 300 ms limit.
    QTest::qWait(50);
    QVERIFY(seen.all().isEmpty());
    // Nor once the requests have timed out.
    QTest::qWait(400);
    QVERIFY(seen.all().isEmpty());
}

void TestTextLinks::sharedMicrolectureOpensItsCollection_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QString>("warning");
    // The place marker takes the collection's number, while lid=42 is carried over from the
    // clicked link. With "9001" in the reply the page gets cid=9001.
    const QString page = QStringLiteral("microlecture 0 https://web.kiv.cn/client/pages/microlecture/im/"
                                        "?routerTo=detail&cid=%1&lid=42 972x376 20001 no parent");
    QTest::newRow("found") << 200 << detail(1, "9001") << QStringList{page.arg(9001)} << QString();
    // A refusal still opens the page, with cid=0, and leaves a warning in the log. This differs
    // from a network error, where no page opens.
    QTest::newRow("refused by the service: the page with no collection")
        << 200 << detail(1044, 0) << QStringList{page.arg(0)}
        << QStringLiteral("networkError=0, errorNo=1044, errorString=not shared");
    // No usable reply arrives, so the warning shows the HTTP status as networkError, with errorNo
    // -1 and an empty error text.
    QTest::newRow("network error: nothing")
        << 502 << QByteArray() << QStringList() << QStringLiteral("networkError=502, errorNo=-1, errorString=");
}

// Follows the link's ltKey to the service and the returned collection into the opened page.
void TestTextLinks::sharedMicrolectureOpensItsCollection()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, outcomes);
    QFETCH(QString, warning);
    if (status == 200)
        m_server->setReply(DetailPath, reply);
    else
        m_server->failPath(DetailPath, status);
    LogCapture log;
    Outcomes seen;
    m_rows.add(Student, QStringLiteral("https://web.kiv.cn/m?ltKey=LT5&lid=42"));
    clickLink();

    QTRY_COMPARE(m_server->requestsTo(DetailPath).size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo(DetailPath).first();
    // The link's ltKey is sent as id, and byShareKey=1 goes with it; lid is not needed until the
    // page is opened.
    QCOMPARE(request.form.value("id"), QStringLiteral("LT5"));
    QCOMPARE(request.form.value("byShareKey"), QStringLiteral("1"));
    // With no outcome to wait for, the logged failure marks the end of the lookup. Only after it
    // does an empty list prove that nothing opened.
    if (outcomes.isEmpty())
        QTRY_VERIFY(!log.containing(QStringLiteral("networkError=")).isEmpty());
    else
        QTRY_COMPARE(seen.all(), outcomes);
    QCOMPARE(seen.all(), outcomes);
    if (!warning.isEmpty())
        QVERIFY(!log.containing(warning).isEmpty());
}

// Unlike short links, where each click posts, a second click during a pending lookup must send
// nothing.
void TestTextLinks::oneCollectionLookupAtATime()
{
    m_server->holdPath(DetailPath);
    KivNetworkUtil::instance()->setDefaultTimeout(300);
    LogCapture log;
    m_rows.add(Student, QStringLiteral("https://web.kiv.cn/m?ltKey=LT5&lid=42"));
    clickLink();
    QTRY_COMPARE(m_server->requestsTo(DetailPath).size(), 1);
    clickLink();
    // These 100 ms lie within the 300 ms limit, so the first lookup is still held when the count
    // is checked.
    QTest::qWait(100);
    QCOMPARE(m_server->requestsTo(DetailPath).size(), 1);
    // Once the first has failed, the next click asks again.
    QTRY_VERIFY(!log.containing(QStringLiteral("networkError=")).isEmpty());
    clickLink();
    QTRY_COMPARE(m_server->requestsTo(DetailPath).size(), 2);
    // Waiting for the second failure also means that no lookup is left pending when cleanup
    // destroys the server.
    QTRY_COMPARE(log.containing(QStringLiteral("networkError=")).size(), 2);
}

void TestTextLinks::clickBesideALinkOnlyClearsTheSelections()
{
    Outcomes seen;
    m_rows.add(Student, QStringLiteral("www.kiv.cn is the site"));
    m_rows.add(Teacher, QStringLiteral("Selected"));
    // Selects text in the other row, so that there is a selection for the click to clear.
    m_rows.doubleClick(1, m_rows.beforeChar(1, 1));
    // Forgets what the double click itself requested; a ClearSelectionRole found below must then
    // come from the single click.
    m_rows.model()->requests.clear();

    // Index 19 falls inside "site", well behind the link, which takes up indexes 0 to 9.
    m_rows.click(0, m_rows.beforeChar(0, 19) + QPoint(2, 0));
    QVERIFY(seen.all().isEmpty());
    QVERIFY(m_rows.model()->rolesOf(0).contains(ChatItemModelRole::ClearSelectionRole));
    QCOMPARE(m_rows.selections(), (QStringList{"", ""}));
}

// The text itself, "Mira", holds no link, so both isContainLink and the opened course can come
// only from the translation.
void TestTextLinks::linkInATranslationOpens()
{
    Outcomes seen;
    ChatMsgPtr msg = message(Student, ChatMsgType::Text, QStringLiteral("Mira"));
    msg->setTranslated(QStringLiteral("https://web.kiv.cn/course/detail?courseId=5"));
    msg->encodeToExtra(QStringLiteral("translateStatus"), 1);
    m_rows.add(msg);
    QVERIFY(m_rows.row(0)->isContainLink());

    // The translation starts under the text's line (17) and the rule (11).
    m_rows.click(0, m_rows.beforeChar(0, 0) + QPoint(6, 17 + 11));
    QCOMPARE(seen.all(), QStringList{"course 5"});
}

void TestTextLinks::quoteShiftsTheTextAndOpensTheQuotedMessage()
{
    Outcomes seen;
    const ChatMsgPtr quoted = storedMessage(Teacher, QStringLiteral("Where is the form?"));
    ChatMsgPtr msg = message(Student, ChatMsgType::Text, QStringLiteral("https://web.kiv.cn/course/detail?courseId=8"));
    // The quoted message is stored first, because the new one refers to it only by its ID.
    msg->setQuoteMsgID(quoted->msgID());
    m_rows.add(msg);
    const QRect bubble = m_rows.bubble(0);

    // The quote block is 34 high; the text starts 12 under it.
    const QPoint inQuote = bubble.topLeft() + QPoint(15 + 20, 8 + 10);
    // A click on the quote asks the model for the quoted message and must not reach the course
    // link in the text below it.
    m_rows.click(0, inQuote);
    QCOMPARE(m_rows.model()->rolesOf(0).count(ChatItemModelRole::ViewQuoteMessageRole), 1);
    QVERIFY(seen.all().isEmpty());

    // The position for the character does not include the quote, so the test adds the shift
    // itself: 34 + 12 = 46 pixels down.
    m_rows.click(0, m_rows.beforeChar(0, 2) + QPoint(2, 34 + 12));
    QCOMPARE(seen.all(), QStringList{"course 8"});
}

void TestTextLinks::complaintLinkOpensTheComplaint()
{
    ChatMsgPtr msg = message(Student, ChatMsgType::Text, QStringLiteral("Pay here"));
    // This flag in the message's extra data is what gives the bubble its warning and complaint
    // link; the text "Pay here" has no link of its own.
    msg->encodeToExtra(QStringLiteral("IsSensitiveMsg"), true);
    m_rows.add(msg);
    const QRect bubble = m_rows.bubble(0);
    QFont font;
    font.setPixelSize(12);
    // Measures the text's ID itself, so the result fits only while the warning is shown
    // untranslated and in a 12-pixel font.
    const int warning = QFontMetrics(font).horizontalAdvance(QStringLiteral("ID_ChatMsgView_Tip1"));

    // The link stands 4 pixels behind the warning's last line, at the foot of the bubble.
    m_rows.click(0, QPoint(bubble.left() + warning + 4 + 5, bubble.bottom() - 5));
    QCOMPARE(m_rows.model()->rolesOf(0).count(ChatItemModelRole::FraudComplaintsRole), 1);
    // The same height but on the warning's own words: the count staying at 1 shows that only the
    // link reacts.
    m_rows.click(0, QPoint(bubble.left() + 5, bubble.bottom() - 5));
    QCOMPARE(m_rows.model()->rolesOf(0).count(ChatItemModelRole::FraudComplaintsRole), 1);
}

void TestTextLinks::cursorShapes_data()
{
    // Places are given by name because their coordinates depend on the bubble, which exists only
    // once the test has added its row.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("shape");
    QTest::newRow("on a link") << "link" << int(Qt::PointingHandCursor);
    QTest::newRow("on the text") << "text" << int(Qt::IBeamCursor);
    QTest::newRow("on the avatar") << "avatar" << int(Qt::PointingHandCursor);
    QTest::newRow("in the bubble's margin") << "margin" << int(Qt::ArrowCursor);
    QTest::newRow("beside the bubble") << "beside" << int(Qt::ArrowCursor);
}

void TestTextLinks::cursorShapes()
{
    QFETCH(QString, where);
    QFETCH(int, shape);
    m_rows.add(Student, QStringLiteral("www.kiv.cn and more words"));
    const QRect bubble = m_rows.bubble(0);
    QPoint at;
    if (where == QLatin1String("link"))
        at = m_rows.beforeChar(0, 2) + QPoint(2, 0);
    else if (where == QLatin1String("text"))
        at = m_rows.beforeChar(0, 16);
    else if (where == QLatin1String("avatar"))
        at = m_rows.row(0)->avatarRect(m_rows.option(0)).center();
    else if (where == QLatin1String("margin"))
        at = bubble.topLeft() + QPoint(5, 3);
    else
        at = QPoint(bubble.right() + 40, bubble.center().y());
    // The hover has to be handled before the cursor is read, since it is what sets the shape on
    // the view.
    QVERIFY(m_rows.hover(0, at));
    QCOMPARE(int(m_rows.view()->cursor().shape()), shape);
}

// QTEST_MAIN supplies the main function that runs the private slots. As the Q_OBJECT class is
// defined in a .cpp, its moc output must be included after the class.
QTEST_MAIN(TestTextLinks)
#include "tst_textlinks.moc"
