// The requests that switch the group page's tabs from outside its tab bar: by number from the
// host bus, by name from a web page with the script that answers it, to create an activity,
// the bus's homework and score openers, and the swipe.
#include "EngineFixture.h"
#include "GroupPageFixture.h"
#include "MessageModelFixture.h"

#include <KivChat/common/GroupChatPageIndex.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/mainwindow/GroupWebTabs.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivTouchSupport/KivGesture.h>
#include <KivUtils/StateStore.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace GroupPageFixture;
using MessageModelFixture::settle;

// Every case drives a fresh GroupPage from outside its tab bar and then reads back which tab is
// checked. init() builds the page after the school is in place. A case adds the class with the
// role it needs, opens it, and sends its request through ImSignalObject, StateStore or KivGesture.
// Requests sent through StateStore are read only after settle(), while those on the bus and the
// swipe are checked at once. checkedTabs() is compared as a whole list, so a second checked tab
// fails a case as surely as a wrong one.
class TestGroupTabRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabByNumber_data();
    void tabByNumber();
    void tabByName_data();
    void tabByName();
    void scriptValuesReachThePageUnchanged_data();
    void scriptValuesReachThePageUnchanged();
    void createActivity();
    void busOpenersOfThePagesClass();
    void swipe_data();
    void swipe();

private:
    GroupPage &page() { return *m_page; }

    std::unique_ptr<GroupPage> m_page;
};

// The class is left to the cases, because they need the user in it in different roles:
// createActivity() as a teacher, the others as a student.
void TestGroupTabRequests::init()
{
    MessageModelFixture::addSchool();
    m_page = std::make_unique<GroupPage>();
}

void TestGroupTabRequests::cleanup()
{
    // Assigning a new page in init() would build it before the old one was deleted. Resetting here
    // keeps two pages from listening to the shared bus and store at once.
    m_page.reset();
}

// The test starts on the score tab, so "btnScore" in a row that asks for something else means that
// the request was ignored.
void TestGroupTabRequests::tabByNumber_data()
{
    QTest::addColumn<ClusterID>("key");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("checked");
    QTest::newRow("4: the LMS course") << Class << 4 << "btnLMS";
    QTest::newRow("3: the course detail") << Class << 3 << "btnCourse";
    QTest::newRow("5: the score") << Class << 5 << "btnScore";
    QTest::newRow("6: the class files") << Class << 6 << "btnFile";
    QTest::newRow("0: back to the chat") << Class << 0 << "btnChat";
    QTest::newRow("7: nothing") << Class << 7 << "btnScore";
    // Number 4 does switch tabs in the first row, so here only the class can be the reason that
    // nothing moves.
    QTest::newRow("another class: nothing") << ClusterID(809, ClusterType::Course) << 4 << "btnScore";
}

void TestGroupTabRequests::tabByNumber()
{
    QFETCH(ClusterID, key);
    QFETCH(int, item);
    QFETCH(QString, checked);
    addClass(Class, ClusterMemberInfo::Student);
    page().open(Class);
    // Starting away from the chat makes number 0 a real move and gives the ignored requests a tab
    // to stay on.
    page().widget()->onClickBtnScore(true);
    auto *bus = ImSignalObject::instance();
    // No settle() follows, so the switch has to be finished by the time emit returns.
    emit bus->chatWithAndActive(key, item, false);
    QCOMPARE(page().checkedTabs(), QStringList{checked});
}

// The test starts on the course tab, so the two rows that are ignored expect "btnCourse". An empty
// "answered" means that neither web view may get the script.
void TestGroupTabRequests::tabByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("answered"); // the view that got the script: "lms", "score" or none
    QTest::newRow("lms") << "lms"
                         << "btnLMS"
                         << "lms";
    QTest::newRow("score") << "score"
                           << "btnScore"
                           << "score";
    QTest::newRow("chat") << "chat"
                          << "btnChat" << QString();
    QTest::newRow("kejie: the course detail, no script") << "kejie"
                                                         << "btnCourse" << QString();
    QTest::newRow("banjiwenjian: the class files") << "banjiwenjian"
                                                   << "btnFile" << QString();
    QTest::newRow("another name: nothing") << "homework"
                                           << "btnCourse" << QString();
    QTest::newRow("no name: nothing") << QString() << "btnCourse" << QString();
}

// Checks both halves of a request by name: the tab that ends up checked, and the one view, if
// there is one, that runs the answering script.
void TestGroupTabRequests::tabByName()
{
    QFETCH(QString, name);
    QFETCH(QString, checked);
    QFETCH(QString, answered);
    addClass(Class, ClusterMemberInfo::Student);
    page().open(Class);
    page().widget()->onClickBtnCourse(true);
    StateStore::instance()->requestNativeTab(name, QStringLiteral("refresh"), QStringLiteral("1"));
    settle();
    QCOMPARE(page().checkedTabs(), QStringList{checked});
    // Both arguments are double-quoted literals, so the value "1" reaches the page as text and not
    // as the number 1.
    const QStringList script{QStringLiteral(R"(window.kivClientAPI.callback("refresh", "1"))")};
    LMSWebWidget *lms = page().lmsView();
    LMSWebWidget *score = page().scoreView();
    // A view the page has not made counts as one without scripts. The check therefore holds both
    // for a missing view and for one that exists but was not addressed.
    QCOMPARE(lms ? lms->scripts() : QStringList(), answered == QLatin1String("lms") ? script : QStringList());
    QCOMPARE(score ? score->scripts() : QStringList(), answered == QLatin1String("score") ? script : QStringList());
}

// Each row holds text that would change the script if it were pasted in without care, by ending a
// literal, being taken for a placeholder or breaking the line.
void TestGroupTabRequests::scriptValuesReachThePageUnchanged_data()
{
    QTest::addColumn<QString>("callback");
    QTest::addColumn<QString>("value");
    QTest::newRow("a quote ending the string") << "done');alert(1);('"
                                               << "x";
    // With two chained arg() calls the second would also replace the %2 inside the first value,
    // turning "a%2b" into "asecondb".
    QTest::newRow("a placeholder in the first") << "a%2b"
                                                << "second";
    QTest::newRow("a placeholder in the second") << "first"
                                                 << "%1%2";
    QTest::newRow("quotes, a backslash and a line separator")
        << QString::fromUtf8("\"\\\u2028") << QStringLiteral("{\"a\": 'b'}");
}

// The script is taken apart again instead of being compared with a fixed text. Its arguments are
// parsed as JSON, and the values that come out must equal those that went in.
void TestGroupTabRequests::scriptValuesReachThePageUnchanged()
{
    QFETCH(QString, callback);
    QFETCH(QString, value);
    addClass(Class, ClusterMemberInfo::Student);
    page().open(Class);
    StateStore::instance()->requestNativeTab(QStringLiteral("lms"), callback, value);
    settle();
    const QStringList scripts = page().lmsView()->scripts();
    QCOMPARE(scripts.size(), 1);
    const QString prefix = QStringLiteral("window.kivClientAPI.callback(");
    // Checking both ends first makes the cut below exact: mid() drops the prefix and chopped(1)
    // the closing bracket, which leaves only the two literals and their comma.
    QVERIFY(scripts.first().startsWith(prefix) && scripts.first().endsWith(QLatin1Char(')')));
    // The arguments are exactly two string literals holding the values as they came.
    const QString arguments = scripts.first().mid(prefix.size()).chopped(1);
    // JSON allows this separator unescaped inside a string, so the parsing below would accept it.
    // Older JavaScript engines take it for the end of the line, hence a check of its own.
    QVERIFY(!arguments.contains(QChar(0x2028)));
    // Brackets turn the argument list into an array, so "first", "%1%2" parses as ["first",
    // "%1%2"]. A single arg() does not scan the text it inserts, so placeholders in the values
    // survive here too.
    const QJsonArray parsed = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(arguments).toUtf8()).array();
    QCOMPARE(parsed.size(), 2);
    QCOMPARE(parsed.at(0).toString(), callback);
    QCOMPARE(parsed.at(1).toString(), value);
    QCOMPARE(GroupWebTabs::callbackScript(callback, value), scripts.first());
}

// The script is compared literally: this request has single-quoted literals and an empty second
// argument, unlike the double-quoted answers to a request by name.
void TestGroupTabRequests::createActivity()
{
    addClass(Class, ClusterMemberInfo::Teacher);
    page().open(Class);
    StateStore::instance()->requestCreateActivity();
    settle();
    QCOMPARE(page().checkedTabs(), QStringList{QStringLiteral("btnLMS")});
    QCOMPARE(page().lmsView()->scripts(),
             QStringList{QStringLiteral("window.kivClientAPI.callback('createActivity', '')")});
}

// Score and homework requests carry a class id, and only that of the open class moves the page.
// The last argument is an extra query, which must end the address after an "&": "term=2" gives
// "&term=2".
void TestGroupTabRequests::busOpenersOfThePagesClass()
{
    addClass(Class, ClusterMemberInfo::Student);
    page().open(Class);
    auto *bus = ImSignalObject::instance();
    // 809 is not the open class, so the page stays on the chat, where it opened.
    emit bus->openScore(809, 1, 2, QStringLiteral("term=2"));
    QCOMPARE(page().checkedTabs(), QStringList{QStringLiteral("btnChat")});
    emit bus->openScore(Class.id(), 1, 2, QStringLiteral("term=2"));
    QCOMPARE(page().checkedTabs(), QStringList{QStringLiteral("btnScore")});
    QVERIFY(page().scoreView()->address().endsWith(QLatin1String("&term=2")));
    // Homework has no tab of its own here: it opens in the LMS view, with the reload button
    // showing.
    emit bus->openHomework(Class.id(), 1, 2, QStringLiteral("homeworkId=4"));
    QCOMPARE(page().checkedTabs(), QStringList{QStringLiteral("btnLMS")});
    QVERIFY(page().lmsView()->address().endsWith(QLatin1String("&homeworkId=4")));
    QVERIFY(page().button("btnReload")->isVisible());
}

// A positive delta goes to the previous visible tab and a negative one to the next, wrapping at
// both ends. From the score, 40 gives the course; from the files, the last tab, -40 gives the
// chat.
void TestGroupTabRequests::swipe_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("to");
    // Visible tabs: chat, LMS, course, score, files.
    QTest::newRow("right from the chat: round to the last") << "btnChat" << int(Qt::Horizontal) << 40 << "btnFile";
    QTest::newRow("left from the chat: the next shown") << "btnChat" << int(Qt::Horizontal) << -40 << "btnLMS";
    QTest::newRow("left from the last: round to the first") << "btnFile" << int(Qt::Horizontal) << -40 << "btnChat";
    QTest::newRow("right from the score") << "btnScore" << int(Qt::Horizontal) << 40 << "btnCourse";
    QTest::newRow("vertical: nothing") << "btnChat" << int(Qt::Vertical) << 40 << "btnChat";
}

void TestGroupTabRequests::swipe()
{
    QFETCH(QString, from);
    QFETCH(int, orientation);
    QFETCH(int, delta);
    QFETCH(QString, to);
    addClass(Class, ClusterMemberInfo::Student);
    page().open(Class);
    // The page opens on the chat, so only the other starting tabs need a click.
    if (from != QLatin1String("btnChat"))
        page().button(from.toLatin1().constData())->click();
    // The return value is true in every row, the vertical one included, so it does not tell
    // whether the tab moved. The checked tab does.
    QVERIFY(KivGesture::instance()->swipe(page().widget(), Qt::Orientation(orientation), delta));
    QCOMPARE(page().checkedTabs(), QStringList{to});
}

QTEST_MAIN(TestGroupTabRequests)
#include "tst_grouptabrequests.moc"
