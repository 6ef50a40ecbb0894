// The LMS activity card: its sizes, its click regions, the link it opens (a short link expanded
// first, only web addresses), its cover cached by address, the micro-lecture detail request and
// the usage event.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "MessageItemsFixture.h"

#include <KivChat/carditems/ChatMessageLmsActivityCardItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/common/ShortLinks.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivUtils/KivTrack.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// Checks the LMS activity card against a real HTTP server on the local machine, which stands in
// for the web service. init() starts the server, points the engine's base addresses at it and adds
// the course the messages belong to. make() builds, measures and paints a card, and click() sends
// it mouse events. Opened links arrive as signals, usage as tracked events and network traffic as
// the server's list of requests. Answers come asynchronously, so a test sets the reply before the
// action that asks for it and then runs the event loop until the result is there.
const ClusterID Course(701, ClusterType::Course);

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The conversation matters as much as the content: its record supplies the school and class that
// go out with a click.
ChatMsgPtr cardMessage(const QJsonObject &content, const ClusterID &id = Course)
{
    ChatMsgPtr msg = message(Teacher, ChatMsgType::LmsActivityCard, json(content));
    msg->setClusterID(id);
    return msg;
}

// Measures as the height tests need it, by bounding rectangle and not by advance, and at weight
// 63. The borders of 248, 396 and 198 px hold for this way of measuring.
int widthAt(const QString &text, int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(63);
    return QFontMetrics(font).boundingRect(text).width();
}

// The longest run of 'n' whose width stays at most limit, and one more.
QString runOfWidth(int limit, int pixelSize, bool beyond)
{
    QString text;
    // If each letter took 8 px, a limit of 248 would stop at 31 letters, and beyond would return
    // 32 with 256 px. The text is made from the font in use, so it sits at the border on each
    // machine.
    while (widthAt(text + QLatin1Char('n'), pixelSize) <= limit)
        text += QLatin1Char('n');
    return beyond ? text + QLatin1Char('n') : text;
}

// A real, decodable picture for the cover test. The buffer has to be open for writing before the
// image is saved into it.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestLmsCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titleHeights_data();
    void titleHeights();
    void descriptionHeights_data();
    void descriptionHeights();
    void menuTargetEdge_data();
    void menuTargetEdge();
    void linksOpened_data();
    void linksOpened();
    void shortLinkIsExpandedFirst_data();
    void shortLinkIsExpandedFirst();
    void rowDestroyedBeforeTheAnswer();
    void releaseAfterDoubleClickIsIgnored();
    void coverIsCachedByItsAddress();
    void requestCollectionRunsOnce();
    void usageEventProperties();
    void noClusterRecordOpensNothing();

private:
    // A card with the index and the full-height option its events need. It owns the item, so
    // leaving the scope destroys the card, which rowDestroyedBeforeTheAnswer makes use of.
    struct Card
    {
        std::unique_ptr<ChatMessageLmsActivityCardItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
    };
    Card make(const QJsonObject &content, const ClusterID &id = Course);
    int bubbleHeight(const QJsonObject &content);
    void click(Card &card, const QPoint &pos, QEvent::Type type = QEvent::MouseButtonRelease);

    Rows m_rows;
    // One temporary folder for the whole run, removed at its end. Each test works in a subfolder
    // of its own.
    QTemporaryDir m_dir;
    // New for each test and each data row, so its list of requests starts empty and can be
    // compared by exact number.
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestLmsCard::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Runs before each data row as well. The server has to listen before its address can be handed to
// the engine.
void TestLmsCard::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    m_rows.start();
    // Function and data row name the folder, so a cover stored by one test is not found by
    // another. A test without data rows has no tag, and its folder name simply ends with the dash.
    ChatEngine::instance()->setDataDir(m_dir.filePath(QStringLiteral("chat-%1-%2")
                                                          .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                               QString::fromLatin1(QTest::currentDataTag()))));
    const QString base = m_server->baseUrl().toString();
    // The first address ends in /web, so a cover path such as /covers/a.png is fetched from
    // /web/covers/a.png. Service calls go to the bare address.
    CoreEngine::instance()->setBaseUrls(base + QStringLiteral("/web"), base);
    // linksOpened and usageEventProperties expect these values again: the name Biology, school 77
    // and the user's role as a student.
    ContactsEngine::instance()->addCluster(ClusterBuilder(Course)
                                               .named(QStringLiteral("Biology"))
                                               .school(77)
                                               .member(EngineFixture::MyUid, ClusterMemberInfo::Student)
                                               .member(Teacher, ClusterMemberInfo::Teacher));
}

// Objects waiting for deletion are destroyed here and not at some later turn of the event loop, so
// they are gone before the server is.
void TestLmsCard::cleanup()
{
    m_rows.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_server.reset();
}

// Measures the card in a rectangle without height first, then uses the height it asks for as the
// real one. After the first paint the model's record is emptied, so that the tests see what their
// own events caused.
TestLmsCard::Card TestLmsCard::make(const QJsonObject &content, const ClusterID &id)
{
    Card card;
    card.item = std::make_unique<ChatMessageLmsActivityCardItem>(cardMessage(content, id), m_rows.model());
    card.index = m_rows.add(false);
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    paintRow(card.item.get(), card.index);
    m_rows.model()->clearRequests();
    return card;
}

// The height of the bubble alone, without the rest of the row. The tests compare two of these, so
// fixed parts of the card cancel out.
int TestLmsCard::bubbleHeight(const QJsonObject &content)
{
    Card card = make(content);
    return card.item->getItemSize(card.option.rect, card.index).height();
}

// For a release, the press is sent first, making a complete click. Any other type is sent alone,
// so a double-click arrives without a press before it.
void TestLmsCard::click(Card &card, const QPoint &pos, QEvent::Type type)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    if (type == QEvent::MouseButtonRelease)
        card.item->processEvent(&press, m_rows.model(), card.option, card.index);
    QMouseEvent event(type, QPointF(pos), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    card.item->processEvent(&event, m_rows.model(), card.option, card.index);
}

// A second line adds 20 px. The wider title is one letter beyond 248 px, so its exact width
// depends on the font.
void TestLmsCard::titleHeights_data()
{
    QTest::addColumn<bool>("beyond");
    QTest::addColumn<int>("growth");
    QTest::newRow("248 px: one line") << false << 0;
    QTest::newRow("249 px: two lines") << true << 20;
}

// The base is a title of one letter, which surely fits on a line. What the longer title adds to it
// is the second line or nothing.
void TestLmsCard::titleHeights()
{
    QFETCH(bool, beyond);
    QFETCH(int, growth);
    const QString title = runOfWidth(248, 14, beyond);
    // Confirms that the title made for this font is really on the intended side of the border.
    QCOMPARE(widthAt(title, 14) > 248, beyond);
    const int base = bubbleHeight({{QStringLiteral("title"), QStringLiteral("n")}});
    QCOMPARE(bubbleHeight({{QStringLiteral("title"), title}}) - base, growth);
}

// Lines are 18 px high, and 396 is twice 198. A single text up to 396 px takes two lines, 36 px,
// and a wider one three, 54. With a line break, the first part has one line and the second may use
// 198 px before it needs another.
void TestLmsCard::descriptionHeights_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("height");

    QTest::newRow("396 px") << runOfWidth(396, 13, false) << 36;
    QTest::newRow("397 px") << runOfWidth(396, 13, true) << 54;
    QTest::newRow("two parts, the second empty") << "first\n" << 36;
    QTest::newRow("two parts, the second 199 px") << "first\n" + runOfWidth(198, 13, true) << 54;
    QTest::newRow("two parts, the second 198 px") << "first\n" + runOfWidth(198, 13, false) << 36;
}

// For a description of three lines the card grows by 18 px, and 18 + 36 gives the expected 54.
void TestLmsCard::descriptionHeights()
{
    QFETCH(QString, description);
    QFETCH(int, height);
    const int base = bubbleHeight({{QStringLiteral("title"), QStringLiteral("T")}});
    const int withDesc =
        bubbleHeight({{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("linkDes"), description}});
    // Without a description the card keeps the two-line box of 36 px.
    QCOMPARE(withDesc - base + 36, height);
}

// The offsets are relative to the target, so they stay right if the card's size changes. One pixel
// to the left has to count as the card itself.
void TestLmsCard::menuTargetEdge_data()
{
    QTest::addColumn<QPoint>("offset"); // from the target's top-left corner
    QTest::addColumn<bool>("menu");

    QTest::newRow("inside, top-left") << QPoint(0, 0) << true;
    QTest::newRow("inside, near the right") << QPoint(20, 5) << true;
    QTest::newRow("just left of it") << QPoint(-1, 5) << false;
}

// A click in the corner either shows the menu or opens the link, never both and never neither.
void TestLmsCard::menuTargetEdge()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, menu);
    Card card = make({{QStringLiteral("title"), QStringLiteral("Quiz")},
                      {QStringLiteral("linkDes"), QStringLiteral("Week 3")},
                      {QStringLiteral("linkUrl"), QStringLiteral("https://lms.example/a/1")}});
    const QRect area = card.item->getItemSize(card.option.rect, card.index).adjusted(12, 12, -12, -4);
    // The target is larger than the button drawn: 10 px more at each side and 15 px above and
    // below. At 40 x 50 this leaves 20 x 20 for the button.
    const QRect target(QPoint(area.right() - 30, area.top() + 79), QSize(40, 50));
    QCOMPARE(card.item->getMoreRectRect(card.option, card.index).adjusted(-10, -15, 10, 15), target);
    const QPoint pos = target.topLeft() + offset;
    // Each point tried lies inside the card's content, so a click that misses the menu has to open
    // the link.
    QVERIFY(card.item->contentRect(card.option, card.index).contains(pos));
    QSignalSpy opened(ImSignalObject::instance(), &ImSignalObject::signalSharedCardClicked);
    click(card, pos);
    QCOMPARE(m_rows.model()->roles().contains(ChatItemModelRole::ShowMenuRole), menu);
    QCOMPARE(opened.size(), menu ? 0 : 1);
}

void TestLmsCard::linksOpened_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opens");

    QTest::newRow("https") << "https://lms.example/a/1" << true;
    QTest::newRow("http") << "http://lms.example/a/1" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

// Sends a click near the top-left corner, away from the menu button, and checks that just web
// addresses open. The signal carries the link, the school and the conversation's id.
void TestLmsCard::linksOpened()
{
    QFETCH(QString, link);
    QFETCH(bool, opens);
    Card card = make({{QStringLiteral("title"), QStringLiteral("Quiz")}, {QStringLiteral("linkUrl"), link}});
    QSignalSpy opened(ImSignalObject::instance(), &ImSignalObject::signalSharedCardClicked);
    click(card, card.item->contentRect(card.option, card.index).topLeft() + QPoint(4, 4));
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (opens) {
        QCOMPARE(opened.at(0).at(0).toString(), link);
        QCOMPARE(opened.at(0).at(1).toULongLong(), quint64(77));
        QCOMPARE(opened.at(0).at(2).toULongLong(), Course.id());
    }
    // The click is reported whatever it opened.
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("MessageOperation")).size(), 1);
}

// The address in the answer is checked like a direct one, so a short link that leads to a local
// file opens nothing. An answer without an address, or one that is not JSON, is handled the same
// way.
void TestLmsCard::shortLinkIsExpandedFirst_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("opened"); // empty: nothing opens

    QTest::newRow("expanded") << QByteArray(R"({"data":{"lUrl":"https://lms.example/long"}})")
                              << "https://lms.example/long";
    QTest::newRow("expanded to a local file") << QByteArray(R"({"data":{"lUrl":"file:///etc/passwd"}})") << "";
    QTest::newRow("no long address") << QByteArray(R"({"data":{}})") << "";
    QTest::newRow("no JSON") << QByteArray("<html>") << "";
}

void TestLmsCard::shortLinkIsExpandedFirst()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, opened);
    // Set before the click, as the request starts with it.
    m_server->setReply(QStringLiteral("/infra/short-url/api/get"), answer);
    // The host comes from the application's own list, so the card is sure to treat the link as a
    // short one.
    const QString shortLink = QStringLiteral("https://%1/abc").arg(KivChat::shortUrlHosts().first());
    Card card = make({{QStringLiteral("title"), QStringLiteral("Quiz")}, {QStringLiteral("linkUrl"), shortLink}});
    QSignalSpy spy(ImSignalObject::instance(), &ImSignalObject::signalSharedCardClicked);
    click(card, card.item->contentRect(card.option, card.index).topLeft() + QPoint(4, 4));
    QCOMPARE(spy.size(), 0); // not before the answer
    // Runs the event loop until the request has reached the server.
    QTRY_COMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().at(0).form.value(QStringLiteral("sUrl")), shortLink);
    if (opened.isEmpty()) {
        // That nothing opens can only be seen by waiting: the answer gets 100 ms to arrive and be
        // handled.
        QTest::qWait(100);
        QCOMPARE(spy.size(), 0);
    } else {
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), opened);
    }
}

// The card is destroyed while its request is still under way. The answer then has to be dropped
// without opening anything and without touching the card.
void TestLmsCard::rowDestroyedBeforeTheAnswer()
{
    m_server->setReply(QStringLiteral("/infra/short-url/api/get"),
                       QByteArray(R"({"data":{"lUrl":"https://lms.example/long"}})"));
    const QString shortLink = QStringLiteral("https://%1/abc").arg(KivChat::shortUrlHosts().first());
    QSignalSpy spy(ImSignalObject::instance(), &ImSignalObject::signalSharedCardClicked);
    {
        Card card = make({{QStringLiteral("linkUrl"), shortLink}});
        click(card, card.item->contentRect(card.option, card.index).topLeft() + QPoint(4, 4));
    }
    // The request arrives even though the card is gone, which proves that there was an answer to
    // ignore.
    QTRY_COMPARE(m_server->requests().size(), 1);
    QTest::qWait(100);
    QCOMPARE(spy.size(), 0);
}

// The release right after a double-click neither opens the link nor is tracked. After a pause of
// 170 ms the same click works again.
void TestLmsCard::releaseAfterDoubleClickIsIgnored()
{
    Card card = make({{QStringLiteral("linkUrl"), QStringLiteral("https://lms.example/a")}});
    const QPoint pos = card.item->contentRect(card.option, card.index).topLeft() + QPoint(4, 4);
    QSignalSpy spy(ImSignalObject::instance(), &ImSignalObject::signalSharedCardClicked);
    click(card, pos, QEvent::MouseButtonDblClick);
    click(card, pos);
    QCOMPARE(spy.size(), 0);
    QVERIFY(KivTrack::instance()->events(QStringLiteral("MessageOperation")).isEmpty());
    QTest::qWait(170);
    click(card, pos);
    QCOMPARE(spy.size(), 1);
}

// The first card loads its cover over the network, and the second one with the same address has it
// as soon as it is made.
void TestLmsCard::coverIsCachedByItsAddress()
{
    m_server->setReply(QStringLiteral("/web/covers/a.png"), pngBytes(), 200, "image/png");
    const QJsonObject content{{QStringLiteral("imgUrl"), QStringLiteral("/covers/a.png")}};
    Card first = make(content);
    QTRY_VERIFY(first.item->hasCover());
    QCOMPARE(m_server->requests().size(), 1);
    Card second = make(content);
    // The event loop has not been waited on since the second card was made, so the picture cannot
    // come from a new download.
    QVERIFY(second.item->hasCover());
    // Gives a needless second request time to show up before the count is compared.
    QTest::qWait(50);
    QCOMPARE(m_server->requests().size(), 1);
}

// A second call while the first is still waiting is ignored, so there is one request and one page.
// The flag is cleared once the answer has been handled.
void TestLmsCard::requestCollectionRunsOnce()
{
    Card card = make({{QStringLiteral("title"), QStringLiteral("Quiz")}});
    m_server->setReply(KivHttpManager::MicroLectureDetailPath,
                       QByteArray(R"({"error_info":{"errno":1,"error":""},"data":{"collectionId":55}})"));
    QSignalSpy pages(ImSignalObject::instance(), &ImSignalObject::openMicrolectureSubWidget);
    card.item->requestCollection(QStringLiteral("9"), 12);
    card.item->requestCollection(QStringLiteral("9"), 12);
    QVERIFY(card.item->isRequestingCollection());
    QTRY_COMPARE(pages.size(), 1);
    QVERIFY(!card.item->isRequestingCollection());
    QCOMPARE(m_server->requests().size(), 1);
    // cid is the collection number from the answer, lid the second argument of the call.
    QVERIFY(pages.at(0).at(1).toString().endsWith(QStringLiteral("routerTo=detail&cid=55&lid=12")));
    QCOMPARE(pages.at(0).at(2).toSize(), QSize(972, 376));
}

// One click gives one event. The link's name comes from the message, and the class name, school,
// class id and role come from the course added in init(), the ids as text.
void TestLmsCard::usageEventProperties()
{
    Card card = make({{QStringLiteral("linkUrl"), QStringLiteral("https://lms.example/a")},
                      {QStringLiteral("linkName"), QStringLiteral("Moodle")}});
    click(card, card.item->contentRect(card.option, card.index).topLeft() + QPoint(4, 4));
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("MessageOperation"));
    QCOMPARE(events.size(), 1);
    const QMap<QString, QVariant> p = events.at(0).properties;
    QCOMPARE(p.value(QStringLiteral("chat_type")).toString(), QStringLiteral("群聊"));
    QCOMPARE(p.value(QStringLiteral("operation_type")).toString(), QStringLiteral("查看详情"));
    QCOMPARE(p.value(QStringLiteral("msg_type")).toString(), QStringLiteral("链接卡片—Moodle"));
    QCOMPARE(p.value(QStringLiteral("is_reply_msg")).toBool(), false);
    QCOMPARE(p.value(QStringLiteral("class_name")).toString(), QStringLiteral("Biology"));
    QCOMPARE(p.value(QStringLiteral("school_id")).toString(), QStringLiteral("77"));
    QCOMPARE(p.value(QStringLiteral("class_id")).toString(), QString::number(Course.id()));
    QCOMPARE(p.value(QStringLiteral("class_role")).toString(), QStringLiteral("学生"));
    QVERIFY(!p.contains(QStringLiteral("multiselect_id")));
}

// A conversation the contacts engine does not know has no school or class to send along. The click
// then does nothing at all, not even the tracking that linksOpened sees for a refused link.
void TestLmsCard::noClusterRecordOpensNothing()
{
    const ClusterID unknown(799, ClusterType::Course);
    Card card = make({{QStringLiteral("linkUrl"), QStringLiteral("https://lms.example/a")}}, unknown);
    QSignalSpy spy(ImSignalObject::instance(), &ImSignalObject::signalSharedCardClicked);
    click(card, card.item->contentRect(card.option, card.index).topLeft() + QPoint(4, 4));
    QCOMPARE(spy.size(), 0);
    QVERIFY(KivTrack::instance()->events(QStringLiteral("MessageOperation")).isEmpty());
}

// Supplies main(). The moc output follows it, as the test class is declared in this .cpp file.
QTEST_MAIN(TestLmsCard)
#include "tst_lmscard.moc"
