// A message's content and extra are read once, with the record: painting the conversation
// list's rows and the conversation's rows again parses no JSON at all. Every parse of the
// process is counted here, in front of Qt's own parser.
#include "ChatListFixture.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageModelFixture.h"
#include "ViewFixture.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListViewItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>

#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <atomic>
#include <dlfcn.h>

using namespace KivEngine;

namespace {

// Atomic because the count covers the whole process, whichever thread parses. Each test sets it to
// zero just before the part it measures.
std::atomic<int> s_parses{0};

} // namespace

// Exported by the test program (ENABLE_EXPORTS), so that the libraries' calls reach it first.
QJsonDocument QJsonDocument::fromJson(const QByteArray &json, QJsonParseError *error)
{
    using Parse = QJsonDocument (*)(const QByteArray &, QJsonParseError *);
    // RTLD_NEXT looks for the symbol after this program in the search order and so finds Qt's own
    // function; calling fromJson by name would come back here without end. The mangled name
    // encodes the signature and has to match the Qt in use, or dlsym returns null. Being static,
    // the lookup is done once.
    static const auto qtParse =
        reinterpret_cast<Parse>(dlsym(RTLD_NEXT, "_ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError"));
    // Counted before the parser runs, so text that fails to parse counts too.
    ++s_parses;
    return qtParse(json, error);
}

namespace {

// The same user as the message fixture's peer, so that one table of contents serves the
// conversation list and the message view.
constexpr quint64 Talker = MessageModelFixture::Peer;

// The last messages and messages of the table: kinds whose lines and rows read their content
// or extra.
void addKinds()
{
    // The kind travels as a plain int, and the tests turn it back with ChatMsgType(type).
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("extra");

    // Plain words that happen to look like JSON: drawing them must not lead to a parse either.
    QTest::newRow("text") << int(ChatMsgType::Text) << QStringLiteral("{\"look\": 1}") << QString();
    QTest::newRow("event: renamed") << int(ChatMsgType::Event)
                                    << QStringLiteral(R"({"type":2,"newName":"7C","oldName":"7B"})")
                                    << QString();
    QTest::newRow("event: joined") << int(ChatMsgType::Event)
                                   << QStringLiteral(R"({"type":4,"uids":[%1]})").arg(Talker)
                                   << QString();
    QTest::newRow("mute") << int(ChatMsgType::Mute)
                          << QStringLiteral(R"({"Type":1,"OperatorUID":%1,"TargetUID":%2,"IsMute":true,"Duration":600})")
                                 .arg(Talker)
                                 .arg(MessageModelFixture::Classmate)
                          << QString();
    QTest::newRow("class notice") << int(ChatMsgType::ClusterNotice)
                                  << QStringLiteral(R"({"title":"Trip","noticeContent":"Bring a coat"})")
                                  << QStringLiteral(R"({"contentID":"880021","hasRead":false})");
    // Here the content is empty and the data sits in the extra, so this row covers the other of
    // the two texts; the pin notice does the same.
    QTest::newRow("blocked") << int(ChatMsgType::Shielded) << QString()
                             << QStringLiteral(R"({"opUID":%1,"opTime":1772355600})").arg(Talker);
    QTest::newRow("sticker") << int(ChatMsgType::Emotion)
                             << QStringLiteral(R"({"pkgId":1,"id":2,"name_en":"Wave","name_zh":"Wave"})")
                             << QString();
    QTest::newRow("contact card") << int(ChatMsgType::Card)
                                  << QStringLiteral(R"({"uid":%1,"name":"Ms. Lin"})").arg(Talker)
                                  << QString();
    QTest::newRow("file") << int(ChatMsgType::File)
                          << QStringLiteral(R"({"fileName":"plan.pdf","fileSize":"2048"})")
                          << QStringLiteral(R"({"transferState":0})");
    QTest::newRow("activity card") << int(ChatMsgType::LmsActivityCard)
                                   << QStringLiteral(R"({"linkName":"Quiz","title":"Week 3"})")
                                   << QString();
    QTest::newRow("homepage card") << int(ChatMsgType::ClusterHomepage)
                                   << QStringLiteral(R"({"title":"Our page","des":"About us"})")
                                   << QString();
    QTest::newRow("assistant") << int(ChatMsgType::Assistant)
                               << QStringLiteral(R"({"title":"Tip","richContent":"<b>Hello</b>"})")
                               << QString();
    // The id is that of the first message messageRowsParseNothingOnRepaint() stores.
    QTest::newRow("pin notice") << int(ChatMsgType::MessageTop) << QString()
                                << QStringLiteral(R"({"operation":1,"msgID":10001})");
}

} // namespace

class TestPaintParses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void conversationRowsParseNothingOnRepaint_data();
    void conversationRowsParseNothingOnRepaint();
    void messageRowsParseNothingOnRepaint_data();
    void messageRowsParseNothingOnRepaint();
    void recordsParseWhenTheirTextChangesOnly();

private:
    IdTexts m_texts;
};

void TestPaintParses::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestPaintParses::conversationRowsParseNothingOnRepaint_data()
{
    addKinds();
}

void TestPaintParses::conversationRowsParseNothingOnRepaint()
{
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(QString, extra);
    ChatListFixture::reset();
    // Fixed, so that the rows do not depend on the language of the machine.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English, QLocale::UnitedStates));
    const ClusterID group(501, ClusterType::Group);
    EngineFixture::addUser(Talker, QStringLiteral("Amara Diallo"));
    ChatListFixture::addClusterInfo(group, false, false, QStringLiteral("Class 7B"), 1, Talker);
    Session session(group);
    session.setMsgTime(ChatListFixture::now() - 600);
    session.setMsgType(ChatMsgType(type));
    session.setMsgContent(content);
    session.setMsgExtra(extra);
    session.setTalkerUID(Talker);
    session.setMsgID(20001);
    session.setMsgLocalID(7);
    // The session is filled in completely before the engine gets it, and the list is opened after
    // that.
    ChatEngine::instance()->addSession(session);
    ChatListModel *model = ChatListFixture::open();
    const QModelIndex index = model->index(ChatListFixture::rowOf(model, group), 0);
    // An invalid index would leave nothing to draw, and the count of zero would then prove
    // nothing.
    QVERIFY(index.isValid());

    AbstractItemViewTooltiper tooltiper;
    const ChatListViewItem delegate(&tooltiper);
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    // Each call asks the delegate for the height at the given width and draws the row on a fresh
    // pixmap. The pixmap is declared before the painter so that the painter is destroyed first, as
    // it must end before its device goes.
    const auto paint = [&](int width) {
        option.rect = QRect(QPoint(0, 0), QSize(width, delegate.sizeHint(option, index).height()));
        QPixmap pixmap(option.rect.size());
        QPainter painter(&pixmap);
        delegate.paint(&painter, option, index);
    };
    // The first paint stays outside the count, which is about repainting; the counter is reset
    // right after it.
    paint(330);
    s_parses = 0;
    for (int i = 0; i < 3; ++i)
        paint(330);
    paint(280); // a narrower list lays the line out again, from what the record kept
    QCOMPARE(s_parses.load(), 0);
    ChatListFixture::close();
}

void TestPaintParses::messageRowsParseNothingOnRepaint_data()
{
    addKinds();
}

void TestPaintParses::messageRowsParseNothingOnRepaint()
{
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(QString, extra);
    using namespace MessageModelFixture;
    addSchool();
    storeRun(Group, 10001, 10004);
    // Stored right after the four plain messages, as the one row of the kind under test.
    ChatMsg message = text(Group, 10005);
    message.setType(ChatMsgType(type));
    message.setContent(content);
    message.setExtra(extra);
    store(message);
    ChatMsg reply = text(Group, 10006, Classmate);
    // The reply quotes the message under test, so its content is also read for the quote, not just
    // for its own row.
    reply.setQuoteMsgID(10005);
    store(reply);

    ViewFixture::ViewPage page;
    page.show();
    page.open(Group);
    QVERIFY(page.model()->rowCount() > 0);
    // Draws the page once before counting, like the first paint in the conversation list test.
    page.widget()->grab();
    s_parses = 0;
    for (int i = 0; i < 3; ++i)
        page.widget()->grab();
    // A page 120 pixels narrower makes the rows lay out again. settle() lets that happen before
    // the count is read, so a parse during layout would be caught as well as one during painting.
    page.widget()->resize(ViewFixture::PageWidth - 120, ViewFixture::PageHeight);
    settle();
    page.widget()->grab();
    QCOMPARE(s_parses.load(), 0);
}

// A record parses its text once when it is set, and again only when a key is written into it.
void TestPaintParses::recordsParseWhenTheirTextChangesOnly()
{
    ChatMsg message;
    s_parses = 0;
    message.setContent(QStringLiteral(R"({"fileName":"plan.pdf","fileSize":"2048"})"));
    message.setExtra(QStringLiteral("plain words are no object"));
    // One parse for two texts: the content is an object and is parsed, while the extra is plain
    // words and never reaches the parser.
    QCOMPARE(s_parses.load(), 1);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(message.decodeFromContent(QStringLiteral("fileName")).toString(), QStringLiteral("plan.pdf"));
        // A key that is missing, here because the extra is no object, gives the default passed in,
        // without a new attempt to parse.
        QCOMPARE(message.decodeFromExtra(QStringLiteral("hasRead"), false).toBool(), false);
    }
    // A copy takes over what was already parsed, so reading from it leaves the count at 1.
    const ChatMsg copy = message;
    QCOMPARE(copy.contentJson().object().value(QStringLiteral("fileSize")).toString(), QStringLiteral("2048"));
    QCOMPARE(s_parses.load(), 1);
    message.encodeToExtra(QStringLiteral("hasRead"), true);
    // Writing the key changes the text and costs one parse, from 1 to 2; the read after it costs
    // none.
    QCOMPARE(s_parses.load(), 2);
    QCOMPARE(message.decodeFromExtra(QStringLiteral("hasRead"), false).toBool(), true);
    // The plain words could not hold a key, so an object with just the new key takes their place.
    QCOMPARE(message.extra(), QStringLiteral(R"({"hasRead":true})"));
    // The copy made before the write keeps its own text, so writing into one record does not reach
    // another.
    QCOMPARE(copy.extra(), QStringLiteral("plain words are no object"));
}

QTEST_MAIN(TestPaintParses)
#include "tst_paintparses.moc"
