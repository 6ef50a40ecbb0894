// The windows and pages the messages page opens for the host: notice windows within their
// limits, homepage pop-ups and the help centre (the service's own pages only), the assistant's
// text, the micro-lecture page and the search entries.
#include "EngineFixture.h"
#include "MainWindowFixture.h"
#include "UrlCapture.h"

#include <KivChat/mainwindow/SearchClassWidget.h>
#include <KivChat/notices/ClusterNoticeDetailsWidget.h>
#include <KivChat/notices/CreateClusterNoticeWidget.h>
#include <KivChat/web/AssistantHelpWidget.h>
#include <KivChat/web/ClusterHomepageWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWebControl/KivWebView.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

namespace {

// init() hands this to the engine as the base of the service's pages. A URL built by appending a
// path to it counts as the service's own in the rows below, and a URL's path() then starts with
// its "/web".
const QString WebBase = QStringLiteral("https://web.example/web");

// Walks all top-level widgets, so a window counts until it is destroyed, whether it is visible or
// hidden. That is why the tests call settle() after a close before they count again. Qt promises
// no order for the list, so take first() where one window is expected or where any of them will
// do.
template<typename T>
QList<T *> windowsOf()
{
    QList<T *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(window))
            windows << found;
    }
    return windows;
}

// The texts of the popups recorded since init() last cleared the record, so a count covers the
// whole test so far and not just the last signal.
QStringList popups()
{
    QStringList out;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        out << shown.text;
    return out;
}

} // namespace

// Each test builds a messages page of its own, emits a signal on the ImSignalObject singleton as
// the host would, and then reads the outcome from the top-level windows, the recorded popups, the
// captured links, the engine's calls or the page now active. The bus, the engine, the popup record
// and the list of top-level windows are shared by the whole process. So init() sets up the school,
// the base URLs and an empty popup record before each data row, and cleanup() checks after it that
// no notice or help window is left over.
class TestPageWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noticeWindowsWithinTheirLimits();
    void windowsOpenOverThePageInsideTheScreen_data();
    void windowsOpenOverThePageInsideTheScreen();
    void toDoListHearsOfItsDetailsWindows_data();
    void toDoListHearsOfItsDetailsWindows();
    void homepagePopUpOnlyForTheServicesPages_data();
    void homepagePopUpOnlyForTheServicesPages();
    void helpCentreOpensADocumentByNumber();
    void helpCentreLinks_data();
    void helpCentreLinks();
    void assistantTextOnlyInAnAssistantConversation();
    void microlecturePage();
    void courseLinkByMembership_data();
    void courseLinkByMembership();
    void lmsCourseLinkByMembership_data();
    void lmsCourseLinkByMembership();
    void searchEntriesOpenTheirPages();
};

void TestPageWindows::init()
{
    MainWindowFixture::addSchool();
    CoreEngine::instance()->setBaseUrls(WebBase, QStringLiteral("https://api.example"));
    SimpleMessagePopup::clearShown();
}

// Runs after each data row, when the page, a local of the test, is already gone. A window that
// outlives its page fails the row that opened it instead of upsetting the counts of a later one.
void TestPageWindows::cleanup()
{
    settle();
    QVERIFY(windowsOf<ClusterNoticeDetailsWidget>().isEmpty());
    QVERIFY(windowsOf<CreateClusterNoticeWidget>().isEmpty());
    QVERIFY(windowsOf<AssistantHelpWidget>().isEmpty());
}

// The windows still open at the end are not closed here: they have to go with the page, which
// cleanup() checks.
void TestPageWindows::noticeWindowsWithinTheirLimits()
{
    MessageMainWidget main;
    auto *bus = ImSignalObject::instance();
    for (quint64 content = 1; content <= 10; ++content)
        emit bus->signalViewClusterNoticeDetails(0, content);
    QCOMPARE(windowsOf<ClusterNoticeDetailsWidget>().size(), 10);
    QVERIFY(popups().isEmpty());

    // The eleventh is refused, over the messages page.
    emit bus->signalViewClusterNoticeDetails(0, 11);
    QCOMPARE(windowsOf<ClusterNoticeDetailsWidget>().size(), 10);
    QCOMPARE(popups(), QStringList{QStringLiteral("ID_Notice_CloseNoticeWidgetTip")});
    QCOMPARE(SimpleMessagePopup::shown().first().parent.data(), &main);
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);

    // Editors count apart.
    emit bus->signalCreateClusterNotice(true, 77, Group, nullptr);
    // The signal's arguments come back from the editor as isEdit(), contentId() and target().
    const auto editors = windowsOf<CreateClusterNoticeWidget>();
    QCOMPARE(editors.size(), 1);
    QVERIFY(editors.first()->isEdit());
    QCOMPARE(editors.first()->contentId(), quint64(77));
    QCOMPARE(editors.first()->target(), Group);
    // One editor is open already, so nine of these ten fit and the last is refused: ten editors,
    // and a second popup after the one for the details windows.
    for (quint64 content = 1; content <= 10; ++content)
        emit bus->signalCreateClusterNotice(false, 0, Group, nullptr);
    QCOMPARE(windowsOf<CreateClusterNoticeWidget>().size(), 10);
    QCOMPARE(popups().size(), 2);

    // A closed window frees its place at once.
    ClusterNoticeDetailsWidget *first = windowsOf<ClusterNoticeDetailsWidget>().first();
    first->close();
    settle();
    // Nine details windows are left after the close, so this one makes ten again and the popup
    // count stays at 2.
    emit bus->signalViewClusterNoticeDetails(0, 12);
    QCOMPARE(windowsOf<ClusterNoticeDetailsWidget>().size(), 10);
    QCOMPARE(popups().size(), 2);
    // Looked up by its content, since the order of the windows says nothing about which came last.
    bool opened = false;
    for (auto *window : windowsOf<ClusterNoticeDetailsWidget>())
        opened = opened || (window->contentId() == 12 && window->isVisible());
    QVERIFY(opened);
}

void TestPageWindows::windowsOpenOverThePageInsideTheScreen_data()
{
    // The editor's numbers: the first page's centre is at x = -100 + 480 = 380, and half of 544 to
    // the left of it gives 108. The second page's centre is at 300 + 480 = 780, which would put
    // the editor at 508 to 1052, so it is moved left to 800 - 544 = 256. Its height of 637 exceeds
    // the screen's 600, so the top stays at 0 and the bottom hangs over.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("page");
    QTest::addColumn<QRect>("placed");
    // On the offscreen platform's 800 x 600 screen, under a page at least 910 wide; the windows'
    // own sizes are 1072 x 700 (details, cut to the screen), 544 x 637 (editor, at least) and
    // 1200 x 800 (help centre).
    const QRect page(-100, 0, 960, 600);
    QTest::newRow("notice details: cut to the screen") << "details" << page << QRect(0, 0, 800, 600);
    QTest::newRow("notice editor: centred across the page, its top at the screen's")
        << "editor" << page << QRect(108, 0, 544, 637);
    QTest::newRow("notice editor over a page past the screen's right edge: inside the screen")
        << "editor" << QRect(300, 100, 960, 500) << QRect(256, 0, 544, 637);
    QTest::newRow("help centre: cut to the screen") << "help" << page << QRect(0, 0, 800, 600);
}

void TestPageWindows::windowsOpenOverThePageInsideTheScreen()
{
    QFETCH(QString, kind);
    QFETCH(QRect, page);
    QFETCH(QRect, placed);
    MessageMainWidget main;
    // Without a frame, frameGeometry() equals the geometry set on the next line, so the expected
    // places need no allowance for a title bar. The flag is set before show() because changing
    // window flags hides a widget that is already shown.
    main.setWindowFlag(Qt::FramelessWindowHint);
    main.setGeometry(page);
    main.show();
    QApplication::setActiveWindow(&main);
    auto *bus = ImSignalObject::instance();
    QWidget *opened = nullptr;
    if (kind == QLatin1String("details")) {
        emit bus->signalViewClusterNoticeDetails(0, 5);
        // value(0) gives a null pointer for an empty list, so a window that did not open fails the
        // check below instead of crashing in first().
        opened = windowsOf<ClusterNoticeDetailsWidget>().value(0);
    } else if (kind == QLatin1String("editor")) {
        emit bus->signalCreateClusterNotice(false, 0, Group, nullptr);
        opened = windowsOf<CreateClusterNoticeWidget>().value(0);
    } else {
        emit bus->signalShowAssistantHelpWidget(HelpWidgetType::Home, false, QStringLiteral("42"), QString());
        opened = windowsOf<AssistantHelpWidget>().value(0);
    }
    QVERIFY(opened && opened->isVisible());
    // Guards the expected numbers: if the page had been resized, for instance to its minimum
    // width, the window's place would be measured against another rectangle.
    QCOMPARE(main.frameGeometry(), page);
    QCOMPARE(opened->frameGeometry(), placed);
    opened->close();
}

// fromPage is both the page number sent with the signal and the one expected of the window. The
// to-do list's own signal carries no page number, and its window has to report page 3 all the
// same.
void TestPageWindows::toDoListHearsOfItsDetailsWindows_data()
{
    QTest::addColumn<bool>("fromToDoList");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<QList<quint64>>("updated");
    QTest::newRow("the host's to-do list") << true << 3 << QList<quint64>{4040};
    QTest::newRow("page 3") << false << 3 << QList<quint64>{4040};
    QTest::newRow("a chat") << false << 0 << QList<quint64>{};
    QTest::newRow("page 1") << false << 1 << QList<quint64>{};
}

void TestPageWindows::toDoListHearsOfItsDetailsWindows()
{
    QFETCH(bool, fromToDoList);
    QFETCH(int, fromPage);
    QFETCH(QList<quint64>, updated);
    MessageMainWidget main;
    auto *bus = ImSignalObject::instance();
    // Set up before the window opens, so an update sent on opening would be caught too: the to-do
    // list is to be told when the window closes, not earlier.
    QSignalSpy todo(bus, &ImSignalObject::signalUpdateTodoItem);
    if (fromToDoList)
        emit bus->openNoticeSubWidget(nullptr, 4040);
    else
        emit bus->signalViewClusterNoticeDetails(fromPage, 4040);
    settle();
    const auto windows = windowsOf<ClusterNoticeDetailsWidget>();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->fromPage(), fromPage);
    QVERIFY(todo.isEmpty());
    windows.first()->close();
    settle();
    // Comparing the whole list also catches a second update for the same close.
    QList<quint64> told;
    for (const QList<QVariant> &call : todo)
        told << call.at(0).toULongLong();
    QCOMPARE(told, updated);
}

void TestPageWindows::homepagePopUpOnlyForTheServicesPages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<QStringList>("browser");
    QTest::newRow("the service's page") << WebBase + "/client/doc/1" << true << QStringList{};
    QTest::newRow("another site: the browser") << "https://elsewhere.example/doc" << false
                                               << QStringList{"https://elsewhere.example/doc"};
    QTest::newRow("a local file: refused") << "file:///home/me/secret.html" << false << QStringList{};
    QTest::newRow("a script: refused") << "javascript:alert(1)" << false << QStringList{};
}

void TestPageWindows::homepagePopUpOnlyForTheServicesPages()
{
    QFETCH(QString, url);
    QFETCH(bool, popup);
    QFETCH(QStringList, browser);
    // The file and javascript schemes are captured as well, so handing a refused link to the
    // desktop would show up in opened() and fail the comparison with the empty list.
    UrlCapture links({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                      QStringLiteral("javascript")});
    MessageMainWidget main;
    auto *bus = ImSignalObject::instance();
    emit bus->signalPopupClusterHomepage(Course, url);
    // This local hides the popups() helper for the rest of the function.
    const auto popups = windowsOf<ClusterHomepageWidget>();
    QCOMPARE(popups.size(), popup ? 1 : 0);
    if (popup)
        QCOMPARE(popups.first()->webView()->url(), QUrl(url));
    QStringList opened;
    for (const QUrl &link : links.opened())
        opened << link.toString();
    QCOMPARE(opened, browser);
}

void TestPageWindows::helpCentreOpensADocumentByNumber()
{
    MessageMainWidget main;
    auto *bus = ImSignalObject::instance();
    // With false as the second argument the third is a document's number, which becomes the last
    // part of the path. With true, as in helpCentreLinks(), it is a whole URL.
    emit bus->signalShowAssistantHelpWidget(HelpWidgetType::Home, false, QStringLiteral("42"),
                                            QStringLiteral("Start & more"));
    auto windows = windowsOf<AssistantHelpWidget>();
    QCOMPARE(windows.size(), 1);
    AssistantHelpWidget *help = windows.first();
    QVERIFY(help->isVisible());
    const QUrl shown = help->webView()->url();
    QCOMPARE(shown.toString(QUrl::RemoveQuery), WebBase + "/client/basic/helper/pc/42");
    // The "&" has to be escaped in the URL. Unescaped it would end the item, and the title would
    // be read back as just "Start ".
    QCOMPARE(QUrlQuery(shown).queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded),
             QStringLiteral("Start & more"));

    // One help centre at a time: the next request goes to it.
    emit bus->signalShowAssistantHelpWidget(HelpWidgetType::Home, false, QStringLiteral("7"), QStringLiteral("B"));
    // Compares pointers, so the same window must have been reused. Its titles then pile up in the
    // order of the requests.
    QCOMPARE(windowsOf<AssistantHelpWidget>(), QList<AssistantHelpWidget *>{help});
    QCOMPARE(help->webView()->url().path(), QStringLiteral("/web/client/basic/helper/pc/7"));
    QCOMPARE(help->titles(), (QStringList{QStringLiteral("Start & more"), QStringLiteral("B")}));
    help->close();
    settle();
    // The page has to forget the closed window: a request sent to the old one would leave no help
    // centre open.
    emit bus->signalShowAssistantHelpWidget(HelpWidgetType::Home, false, QStringLiteral("8"), QStringLiteral("C"));
    QCOMPARE(windowsOf<AssistantHelpWidget>().size(), 1);
    windowsOf<AssistantHelpWidget>().first()->close();
}

// An empty "loaded" means the help centre still opens but its view is given no address.
void TestPageWindows::helpCentreLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QStringList>("browser");
    QTest::newRow("the service's page") << WebBase + "/client/help?id=3" << WebBase + "/client/help?id=3"
                                        << QStringList{};
    QTest::newRow("another site: the browser") << "http://elsewhere.example/x" << QString()
                                               << QStringList{"http://elsewhere.example/x"};
    QTest::newRow("a local file: refused") << "file:///etc/passwd" << QString() << QStringList{};
}

void TestPageWindows::helpCentreLinks()
{
    QFETCH(QString, url);
    QFETCH(QString, loaded);
    QFETCH(QStringList, browser);
    UrlCapture links;
    {
        // The page is declared after the capture and so goes first. The help window is left open
        // on purpose, for cleanup() to check that it went with the page.
        MessageMainWidget main;
        auto *bus = ImSignalObject::instance();
        emit bus->signalShowAssistantHelpWidget(HelpWidgetType::Home, true, url, QStringLiteral("Help"));
        const auto windows = windowsOf<AssistantHelpWidget>();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->webView()->url().toString(), loaded);
        QStringList opened;
        for (const QUrl &link : links.opened())
            opened << link.toString();
        QCOMPARE(opened, browser);
    }
    // The messages page closes it when it goes.
}

// The same signal is sent twice, first with a group open and then with the assistant. Exactly one
// call at the end also shows that the text refused in the group was not kept back and sent later.
void TestPageWindows::assistantTextOnlyInAnAssistantConversation()
{
    MainPage main;
    auto *bus = ImSignalObject::instance();
    open(Group);
    settle();
    emit bus->signalSendAssistantText(QStringLiteral("what is new"), QStringLiteral("menu-3"));
    QCOMPARE(engineCalls(QStringLiteral("sendText")), QStringList());
    open(Assistant);
    settle();
    emit bus->signalSendAssistantText(QStringLiteral("what is new"), QStringLiteral("menu-3"));
    const QStringList sent = engineCalls(QStringLiteral("sendText"));
    QCOMPARE(sent.size(), 1);
    // The recorded call starts with the number of the assistant's conversation, 9000, followed by
    // the text.
    QVERIFY(sent.first().startsWith(QStringLiteral("9000 what is new")));
    QVERIFY(sent.first().contains(QStringLiteral("menu-3")));
}

void TestPageWindows::microlecturePage()
{
    MainPage main;
    open(Group);
    settle();
    // Created after the group has opened and settled, so that opening it does not add to the
    // count.
    QSignalSpy active(ImSignalObject::instance(), &ImSignalObject::activeSubmodule);
    auto *bus = ImSignalObject::instance();
    emit bus->showMicrolecture(WebBase + "/client/micro/1", 1);
    QCOMPARE(main.widget()->getCurrentActiveItem(), Shown::Microlecture);
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.first().at(0).toInt(), 1);
}

// "70x" begins with digits, but the whole text has to be a number. It ends on the search page,
// like the id of a course the user is not in.
void TestPageWindows::courseLinkByMembership_data()
{
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<bool>("opened");
    QTest::newRow("a course of the user's") << QString::number(Course.id()) << true;
    QTest::newRow("another course") << "9999" << false;
    QTest::newRow("no number") << "70x" << false;
}

void TestPageWindows::courseLinkByMembership()
{
    QFETCH(QString, courseId);
    QFETCH(bool, opened);
    MainPage main;
    auto *bus = ImSignalObject::instance();
    QSignalSpy active(bus, &ImSignalObject::chatWithAndActive);
    emit bus->menuSearchOpenCourseForUrlInvoke(courseId);
    settle();
    if (opened) {
        QCOMPARE(main.widget()->getCurrentActiveItem(), Shown::GroupChat);
        // Entry 1 is the group page's, between those of the one-to-one and the assistant pages.
        QCOMPARE(main.named().at(1), Course.toString());
        QVERIFY(!active.isEmpty());
        QCOMPARE(active.last().at(0).value<ClusterID>(), Course);
        QCOMPARE(active.last().at(1).toInt(), 4);
    } else {
        QCOMPARE(main.widget()->getCurrentActiveItem(), Shown::SearchClass);
        QVERIFY(active.isEmpty());
    }
}

void TestPageWindows::lmsCourseLinkByMembership_data()
{
    QTest::addColumn<quint64>("courseId");
    QTest::addColumn<bool>("member");
    QTest::newRow("a course of the user's") << Course.id() << true;
    QTest::newRow("another course") << quint64(9999) << false;
}

// For a member no page changes: the answer goes back over the bus with the URL, the course and the
// caller's data. Otherwise there is no answer and the search page opens.
void TestPageWindows::lmsCourseLinkByMembership()
{
    QFETCH(quint64, courseId);
    QFETCH(bool, member);
    MainPage main;
    const Shown before = main.widget()->getCurrentActiveItem();
    auto *bus = ImSignalObject::instance();
    QSignalSpy back(bus, &ImSignalObject::signalWeChatCallBackForLms);
    const auto data = QSharedPointer<QVariant>::create(QStringLiteral("state"));
    emit bus->menuSearchLmsCourse(QStringLiteral("https://lms.example/a"), courseId, data);
    if (member) {
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().at(0).toString(), QStringLiteral("https://lms.example/a"));
        QCOMPARE(back.first().at(2).toULongLong(), courseId);
        // Comparing shared pointers compares addresses, so the caller's own object has to come
        // back, not another with an equal value.
        QCOMPARE(back.first().at(3).value<QSharedPointer<QVariant>>(), data);
        QCOMPARE(main.widget()->getCurrentActiveItem(), before);
    } else {
        QVERIFY(back.isEmpty());
        QCOMPARE(main.widget()->getCurrentActiveItem(), Shown::SearchClass);
    }
}

// Mind the names: menuSearchOpenCourse leads to the SearchClass page and menuSearchOpenClass to
// SearchPublicCourse. Each of the two signals is expected to announce the submodule once, which
// makes two.
void TestPageWindows::searchEntriesOpenTheirPages()
{
    MainPage main;
    auto *bus = ImSignalObject::instance();
    QSignalSpy active(bus, &ImSignalObject::activeSubmodule);
    emit bus->menuSearchOpenCourse(QStringLiteral("7788"));
    QCOMPARE(main.widget()->getCurrentActiveItem(), Shown::SearchClass);
    QVERIFY(main.page<SearchClassWidget>());
    emit bus->menuSearchOpenClass(QStringLiteral("5566"), true);
    QCOMPARE(main.widget()->getCurrentActiveItem(), Shown::SearchPublicCourse);
    QCOMPARE(active.size(), 2);
}

QTEST_MAIN(TestPageWindows)
#include "tst_pagewindows.moc"
