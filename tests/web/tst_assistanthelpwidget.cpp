// The help centre window: its history of documents and the addresses visited under each, the
// back step, the title, the load-failed page with refresh, the spinner, downloads, the page's
// call-backs and the share pop-up.
#include "EngineFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/web/AssistantHelpSharedWidget.h>
#include <KivChat/web/AssistantHelpWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivUtils/KivSettings.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/KivClustomNormalWidget.h>

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

const QString Web = QStringLiteral("http://127.0.0.1:1/web");

QUrl page(const QString &path)
{
    return QUrl(Web + path);
}

// The scripts the window has run in its page so far. Tests compare the whole list, so one script
// too many fails as well as a missing one.
QStringList scripts(AssistantHelpWidget &window)
{
    return window.webView()->webPage()->scripts();
}

// The exact script text by which the window tells the page of an event; a change in quotes or
// spacing breaks the comparisons.
QString callback(const QString &name)
{
    return QStringLiteral("window.kivClientAPI.callback('%1')").arg(name);
}

// Gives null for an unknown object name, and most callers use the result unchecked, so the names
// must match those the window sets.
QPushButton *button(AssistantHelpWidget &window, const char *name)
{
    return window.findChild<QPushButton *>(QLatin1String(name));
}

// The text the label shows, to compare with the window's own title().
QString titleShown(AssistantHelpWidget &window)
{
    return window.findChild<QLabel *>(QStringLiteral("titleLabel"))->text();
}

// Lets the window's 500 ms bursts end.
void pastBurst()
{
    // 100 ms more than the burst, so that a slightly late timer does not matter.
    QTest::qWait(600);
}

// The page's address changes to url, as a link followed inside it (or a redirect) does.
void follow(AssistantHelpWidget &window, const QString &path)
{
    window.webView()->webPage()->navigate(page(path));
}

} // namespace

// Most tests open a Home window, load pages with an answer chosen through
// QCefWebPage::setLoadAnswer() and then compare the history, title and buttons. Addresses and load
// results arrive later through the event loop, hence the many QTRY checks.
class TestAssistantHelpWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void aDocumentByNumberWithItsTitleWhole_data();
    void aDocumentByNumberWithItsTitleWhole();
    void changeDetailOnlyOnANonEmptyHistory();
    void addressesWithinABurstLeaveTheLater();
    void goingBackDropsTheNewestEntryFromItsFirstAddress();
    void aSecondBackClickWithinTheBurstIsIgnored();
    void goingBackFromAnAddressNeverRecordedKeepsTheEntry();
    void theBackButtonWithOneEntryOfOneAddress();
    void aFailedLoadShowsTheLoadFailedPageAndRefreshReloads();
    void theTitleStaysWhileTheLoadFailedPageShows();
    void theSpinnerOnlyForOtherTypes_data();
    void theSpinnerOnlyForOtherTypes();
    void downloadsAreSavedWhereTheUserChose_data();
    void downloadsAreSavedWhereTheUserChose();
    void closeDetailOnlyFromTheCloseButton();
    void thePagesLinkComesBackThroughTheBus();
    void theSharePopUpUnderTheShareButton();
    void theMaximiseButtonFollowsTheWindowState();
};

void TestAssistantHelpWidget::init()
{
    EngineFixture::reset();
    // The answer is static and outlives a window, so a test that left it at Fail or Hold would
    // change the next one.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);
}

void TestAssistantHelpWidget::aDocumentByNumberWithItsTitleWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "Getting started";
    // Each of these characters has a meaning of its own in an address and has to be escaped to
    // stay part of the title.
    QTest::newRow("ampersand, hash, plus, percent") << "Q&A #2 + 100% sure";
    // Put into the address unescaped, this title would add a second query item, y, which the count
    // of items in the test would show.
    QTest::newRow("a query of its own") << "x?title=evil&y=1";
}

void TestAssistantHelpWidget::aDocumentByNumberWithItsTitleWhole()
{
    QFETCH(QString, title);
    AssistantHelpWidget window(HelpWidgetType::Home);
    // The window lives on the stack, so it must not delete itself when closed.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // The largest 32-bit unsigned number: passed through a signed int on the way it would appear
    // as -1 in the path.
    window.openHelpDoc(4294967295u, title);
    const QUrl shown = window.webView()->url();
    QCOMPARE(shown.toString(QUrl::RemoveQuery), Web + "/client/basic/helper/pc/4294967295");
    const QUrlQuery query(shown);
    // Exactly one item shows that no ampersand of the title split the query.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
    QCOMPARE(query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded), title);
    QCOMPARE(window.title(), title);
    QCOMPARE(window.titles(), QStringList{title});
    QVERIFY(window.webView()->bridge(QStringLiteral("myAssistant")));
    QCOMPARE(window.webView()->webPage()->openLinkPolicy(), 1);
}

void TestAssistantHelpWidget::changeDetailOnlyOnANonEmptyHistory()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.openHelpDoc(1, QStringLiteral("One"));
    // The history was empty when the first document was opened, so the page is told nothing.
    QVERIFY(!scripts(window).contains(callback(QStringLiteral("changeDetail"))));
    window.openHelpDoc(2, QStringLiteral("Two"));
    // The whole list is compared: the second document sends the call-back once and nothing else.
    QCOMPARE(scripts(window), QStringList{callback(QStringLiteral("changeDetail"))});
    QCOMPARE(window.titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    // An address opens an entry of its own and sends nothing.
    window.openUrl(Web + "/client/help?id=3", QStringLiteral("Three"));
    QCOMPARE(scripts(window).size(), 1);
    QCOMPARE(window.titles().last(), QStringLiteral("Three"));
}

void TestAssistantHelpWidget::addressesWithinABurstLeaveTheLater()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.openUrl(Web + "/help/start", QStringLiteral("Help"));
    // The entry exists at once, but its address is recorded only when the page reports it.
    QTRY_COMPARE(window.history().last().urls, QStringList{Web + "/help/start"});
    // A redirect within the burst replaces the address.
    follow(window, QStringLiteral("/help/start/"));
    QCOMPARE(window.history().last().urls, QStringList{Web + "/help/start/"});
    // Now the 500 ms are over, so the next address is added to the list instead of replacing the
    // last one.
    pastBurst();
    follow(window, QStringLiteral("/help/second"));
    QCOMPARE(window.history().last().urls, (QStringList{Web + "/help/start/", Web + "/help/second"}));
    // The share pop-up shares where the page is.
    QCOMPARE(window.shareWidget()->shareUrl(), Web + "/help/second");
}

void TestAssistantHelpWidget::goingBackDropsTheNewestEntryFromItsFirstAddress()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.show();
    // The back button's state is waited for below, and the test looks at it in a window that is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openUrl(Web + "/help/one", QStringLiteral("One"));
    QTRY_COMPARE(window.history().size(), 1);
    // Without this pause the next address would fall into the burst of the one before and would
    // not get a record of its own.
    pastBurst();
    window.openUrl(Web + "/help/two", QStringLiteral("Two"));
    QTRY_COMPARE(window.history().last().urls.size(), 1);
    pastBurst();
    follow(window, QStringLiteral("/help/two/more"));
    // The history is now One with one address, and Two with "/help/two" and "/help/two/more"; the
    // page stands on the last.
    pastBurst();

    // Back within the entry: it stays.
    QPushButton *back = button(window, "backBtn");
    // click() does nothing on a disabled button, so the test has to wait until the page's state
    // has enabled it.
    QTRY_VERIFY(back->isEnabled());
    back->click();
    QCOMPARE(window.webView()->url(), page(QStringLiteral("/help/two")));
    QCOMPARE(window.history().size(), 2);
    QCOMPARE(window.title(), QStringLiteral("Two"));
    // Addresses reached by going back are not recorded.
    QCOMPARE(window.history().last().urls, (QStringList{Web + "/help/two", Web + "/help/two/more"}));
    // A second click within 500 ms of the first would be ignored.
    pastBurst();

    // Back from the entry's first address: the entry goes, the title is the older one's.
    QTRY_VERIFY(back->isEnabled());
    // The page stands on "/help/two", the first address of Two, so this step leaves the entry and
    // removes it, although "/help/two/more" is still in its list.
    back->click();
    QCOMPARE(window.webView()->url(), page(QStringLiteral("/help/one")));
    QCOMPARE(window.titles(), QStringList{QStringLiteral("One")});
    QCOMPARE(window.title(), QStringLiteral("One"));
    // The label has to follow as well as the stored title.
    QCOMPARE(titleShown(window), QStringLiteral("One"));
}

void TestAssistantHelpWidget::aSecondBackClickWithinTheBurstIsIgnored()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openUrl(Web + "/help/a", QStringLiteral("A"));
    QTRY_COMPARE(window.history().last().urls.size(), 1);
    // With the pauses the page gets three separate addresses, a, b and c, so there are two steps
    // to go back.
    for (const char *path : {"/help/b", "/help/c"}) {
        pastBurst();
        follow(window, QLatin1String(path));
    }
    pastBurst();
    QPushButton *back = button(window, "backBtn");
    QTRY_VERIFY(back->isEnabled());
    back->click();
    QCOMPARE(window.webView()->url(), page(QStringLiteral("/help/b")));
    // The button is enabled again by the page's state; a click within 500 ms still does nothing.
    back->setEnabled(true);
    // The button was enabled by hand just before, so it is the window that ignores this click and
    // not a disabled button. Without the limit the page would already be at a.
    back->click();
    QCOMPARE(window.webView()->url(), page(QStringLiteral("/help/b")));
    pastBurst();
    // Enabled by hand again, so that the result depends only on the time that has passed.
    back->setEnabled(true);
    back->click();
    QCOMPARE(window.webView()->url(), page(QStringLiteral("/help/a")));
}

void TestAssistantHelpWidget::goingBackFromAnAddressNeverRecordedKeepsTheEntry()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openUrl(Web + "/help/one", QStringLiteral("One"));
    // Follows without a pause, which starts the burst that the next openUrl() falls into.
    follow(window, QStringLiteral("/help/one/more"));
    // Opened within the burst of the address before: its own address is never recorded.
    window.openUrl(Web + "/help/two", QStringLiteral("Two"));
    // The page's new address has come (the share pop-up follows every address).
    QTRY_COMPARE(window.shareWidget()->shareUrl(), Web + "/help/two");
    // The entry for Two exists, but with no address. The back step therefore has no first address
    // to compare the page's with.
    QCOMPARE(window.history().last().urls, QStringList());

    QPushButton *back = button(window, "backBtn");
    QTRY_VERIFY(back->isEnabled());
    back->click();
    QCOMPARE(window.webView()->url(), page(QStringLiteral("/help/one/more")));
    // Going back leaves the page on an address of One while Two stays the newest entry, and so the
    // title stays Two as well.
    QCOMPARE(window.titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    QCOMPARE(window.title(), QStringLiteral("Two"));
}

void TestAssistantHelpWidget::theBackButtonWithOneEntryOfOneAddress()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openUrl(Web + "/help/a", QStringLiteral("A"));
    window.openUrl(Web + "/help/b", QStringLiteral("B"));
    QTRY_VERIFY(!window.history().last().urls.isEmpty());
    pastBurst();
    QPushButton *back = button(window, "backBtn");
    // Two entries: the page's back action decides.
    QVERIFY(back->isEnabled());

    // A window of its own, because the one above already has two entries.
    AssistantHelpWidget single(HelpWidgetType::Home);
    single.show();
    QVERIFY(QTest::qWaitForWindowExposed(&single));
    // Hold leaves the load open until finishLoad(), so the test chooses the moment at which the
    // button's state is set.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Hold);
    single.openUrl(Web + "/help/a", QStringLiteral("A"));
    QTRY_COMPARE(single.history().last().urls.size(), 1);
    QCefWebPage *webPage = single.webView()->webPage();
    // The page's back action says yes (a page of its own before), the button says no.
    single.webView()->pageAction(QCefWebPage::Back)->setEnabled(true);
    webPage->finishLoad(true);
    // One entry with one address has nothing to go back to, so the button is disabled even though
    // the back action is enabled.
    QVERIFY(!button(single, "backBtn")->isEnabled());
    // The load results that follow go by the back action alone.
    single.webView()->pageAction(QCefWebPage::Back)->setEnabled(true);
    // This comes with a later load result, hence the wait in place of a direct check.
    QTRY_VERIFY(button(single, "backBtn")->isEnabled());
}

void TestAssistantHelpWidget::aFailedLoadShowsTheLoadFailedPageAndRefreshReloads()
{
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Fail);
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.openHelpDoc(5, QStringLiteral("Five"));
    // Page 1 is the load-failed page and page 0 the document. The switch waits for the load's
    // result.
    QTRY_COMPARE(window.currentPage(), 1);
    // A failed load keeps its entry in the history.
    QCOMPARE(window.titles(), QStringList{QStringLiteral("Five")});
    auto *refresh = button(window, "refreshBtn");
    QVERIFY(refresh);
    QVERIFY(refresh->parentWidget()->isVisibleTo(&window) || !window.isVisible());

    // Changed before the click, because the reload takes the answer that is set by then.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);
    refresh->click();
    // Refresh reloads the page in place and does not open the document anew, which is why the
    // history still has one entry at the end.
    QCOMPARE(window.webView()->recorder().count(QStringLiteral("reload")), 1);
    // The refresh area disappears at once, while the document page returns only later.
    QVERIFY(refresh->parentWidget()->isHidden());
    QTRY_COMPARE(window.currentPage(), 0);
    QCOMPARE(window.titles(), QStringList{QStringLiteral("Five")});
}

void TestAssistantHelpWidget::theTitleStaysWhileTheLoadFailedPageShows()
{
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Fail);
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.openHelpDoc(5, QStringLiteral("Five"));
    QTRY_COMPARE(window.currentPage(), 1);
    // The second load neither fails nor succeeds, so the return to the document page below cannot
    // come from a finished load.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Hold);
    window.openHelpDoc(6, QStringLiteral("Six"));
    // The new document is already in the history, but the title still names the one that failed.
    QCOMPARE(window.title(), QStringLiteral("Five"));
    QCOMPARE(window.titles().last(), QStringLiteral("Six"));
    // A second later the document page is back, the load having not failed.
    QTRY_COMPARE(window.currentPage(), 0);
    // The title does not catch up when the document page returns, so it still differs from the
    // newest entry, Six.
    QCOMPARE(window.title(), QStringLiteral("Five"));
}

void TestAssistantHelpWidget::theSpinnerOnlyForOtherTypes_data()
{
    // The type travels as a number because a plain int column needs no metatype of its own; the
    // test casts it back.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("spins");
    QTest::newRow("the home type") << 0 << false;
    QTest::newRow("another type") << 1 << true;
}

void TestAssistantHelpWidget::theSpinnerOnlyForOtherTypes()
{
    QFETCH(int, type);
    QFETCH(bool, spins);
    // The braces matter: with round brackets this line would declare a function that takes a
    // parameter named type.
    AssistantHelpWidget window{HelpWidgetType(type)};
    window.openUrl(Web + "/help/a", QStringLiteral("A"));
    // Checked before the event loop runs, while the load is still under way; the next line waits
    // for its end.
    QCOMPARE(window.isSpinnerShown(), spins);
    QTRY_VERIFY(!window.isSpinnerShown());
    // A document by number never spins.
    window.openHelpDoc(3, QStringLiteral("Three"));
    QVERIFY(!window.isSpinnerShown());
}

// Each row gives an address, the name proposed in the file dialog, the first filter and the name
// saved under. The test always answers the dialog with "mine", so an ending in the last column was
// added by the window.
void TestAssistantHelpWidget::downloadsAreSavedWhereTheUserChose_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("proposedName");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("savedName");
    QTest::newRow("a pdf") << Web + "/files/guide.pdf" << "guide.pdf" << "ID_XFiles (*.pdf)" << "mine.pdf";
    // "2024" is not taken for a file type: the filter stays open and the chosen name gets no
    // ending.
    QTest::newRow("a year as suffix") << Web + "/files/report.2024" << "report.2024" << "ID_XFiles (*)" << "mine";
    // An address's file name is what follows its last "/", decoded.
    QTest::newRow("folders in the name") << Web + "/files/..%2F..%2Fevil.txt" << "evil.txt"
                                         << "ID_XFiles (*.txt)" << "mine.txt";
    // The name decodes to "..", which is a folder and not a file name, so a single "_" takes its
    // place.
    QTest::newRow("dots only") << Web + "/files/%2E%2E" << "_" << "ID_XFiles (*)" << "mine";
    // %01 and %1F decode to control characters, and each becomes one "_": "a_b_.pdf".
    QTest::newRow("control characters") << Web + "/files/a%01b%1F.pdf" << "a_b_.pdf" << "ID_XFiles (*.pdf)"
                                        << "mine.pdf";
    // The colon becomes "_", so the ending is now "pdf_zone", and both the filter and the saved
    // name follow it.
    QTest::newRow("a stream") << Web + "/files/guide.pdf:zone" << "guide.pdf_zone" << "ID_XFiles (*.pdf_zone)"
                              << "mine.pdf_zone";
    // A long name is cut before its ending and between whole characters. 83 characters of three
    // bytes are 249 bytes, 253 with ".pdf"; one more would make 256.
    QTest::newRow("120 characters of three bytes")
        << Web + "/files/" + QString(120, QChar(0x4E2D)) + ".pdf" << QString(83, QChar(0x4E2D)) + ".pdf"
        << "ID_XFiles (*.pdf)" << "mine.pdf";
}

void TestAssistantHelpWidget::downloadsAreSavedWhereTheUserChose()
{
    QFETCH(QString, url);
    QFETCH(QString, proposedName);
    QFETCH(QString, filter);
    QFETCH(QString, savedName);
    QTemporaryDir folder;
    // The dialog starts in this folder, which is why request.dir below begins with it.
    KivSettings::instance(QString())->setSaveAsFilesPath(folder.path());
    AssistantHelpWidget window(HelpWidgetType::Home);
    ModalAnswerer answers;
    QSignalSpy downloads(FileTransferState::instance(), &FileTransferState::signalAddDownloadFile);
    // No file has been chosen for this request, as when the user cancels, so no download may
    // start.
    window.webView()->webPage()->requestDownload(url);
    QCOMPARE(downloads.count(), 0);
    // The answer has no ending, which leaves it to the window to add one.
    answers.answerFiles({folder.path() + QStringLiteral("/mine")});
    window.webView()->webPage()->requestDownload(url);
    // The last request is the answered one; the first was made before there was an answer.
    const KivModal::FileRequest request = answers.fileRequests().last();
    QCOMPARE(request.dir, folder.path() + QLatin1Char('/') + proposedName);
    QCOMPARE(request.filter, filter + QStringLiteral(";;ID_AllFiles (*)"));
    QCOMPARE(downloads.count(), 1);
    // The second argument of the signal is the path to save to.
    QCOMPARE(downloads.first().at(1).toString(), folder.path() + QLatin1Char('/') + savedName);
}

void TestAssistantHelpWidget::closeDetailOnlyFromTheCloseButton()
{
    // On the heap, because the window deletes itself on closing; the QPointer turns null when that
    // has happened.
    QPointer<AssistantHelpWidget> window = new AssistantHelpWidget(HelpWidgetType::Home);
    window->openHelpDoc(1, QStringLiteral("One"));
    window->show();
    QSignalSpy gone(window.data(), &QObject::destroyed);
    button(*window, "closeButton")->click();
    // The window can still be read here: deletion on close is deferred until the event loop runs,
    // which happens in the wait below.
    QCOMPARE(scripts(*window), QStringList{callback(QStringLiteral("closeDetail"))});
    QVERIFY(gone.wait(1000));

    QPointer<AssistantHelpWidget> other = new AssistantHelpWidget(HelpWidgetType::Home);
    other->openHelpDoc(1, QStringLiteral("One"));
    other->show();
    QSignalSpy otherGone(other.data(), &QObject::destroyed);
    // Closed directly, not through its button, so the page is not told, although the window goes
    // all the same.
    other->close();
    QVERIFY(scripts(*other).isEmpty());
    QVERIFY(otherGone.wait(1000));

    // Another type sends nothing from its close button either.
    QPointer<AssistantHelpWidget> typed = new AssistantHelpWidget(HelpWidgetType(1));
    // No document is opened here; the type alone decides that the button sends nothing.
    typed->show();
    QSignalSpy typedGone(typed.data(), &QObject::destroyed);
    button(*typed, "closeButton")->click();
    QVERIFY(scripts(*typed).isEmpty());
    QVERIFY(typedGone.wait(1000));
}

void TestAssistantHelpWidget::thePagesLinkComesBackThroughTheBus()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.openHelpDoc(1, QStringLiteral("One"));
    QSignalSpy asked(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    // Calls the bridge object as a script in the page would. The arguments are strings, the
    // document's number too.
    window.webView()->callBridge(QStringLiteral("myAssistant"), QStringLiteral("openHelpDocDetails"),
                                 {QStringLiteral("77"), QStringLiteral("Seventy-seven")});
    // The window does not open the document itself but sends one signal with its own type, a flag,
    // the number as text and the title, in that order.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().at(0).value<HelpWidgetType>(), HelpWidgetType::Home);
    QCOMPARE(asked.first().at(1).toBool(), false);
    QCOMPARE(asked.first().at(2).toString(), QStringLiteral("77"));
    QCOMPARE(asked.first().at(3).toString(), QStringLiteral("Seventy-seven"));
}

void TestAssistantHelpWidget::theSharePopUpUnderTheShareButton()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openUrl(Web + "/help/a", QStringLiteral("A"));
    KivClustomNormalWidget *popup = window.sharePopup();
    QVERIFY(popup->isHidden());
    // 322 x 167 is the size without growth, and the extra size of the share widget is added to it.
    // Asking the widget keeps the check independent of the machine's font.
    QCOMPARE(popup->size(), QSize(322 + 0, 167 + 0) + [&]() {
        int width = 0;
        int height = 0;
        window.shareWidget()->getExtraSize(width, height);
        return QSize(width, height);
    }());
    QPushButton *share = button(window, "sharedButton");
    // click() does not move the pointer, but the pop-up stays or hides by where the pointer is, so
    // it has to be put on the button first.
    QCursor::setPos(share->mapToGlobal(share->rect().center()));
    share->click();
    QVERIFY(popup->isVisible());
    QCOMPARE(window.shareWidget()->shareUrl(), Web + "/help/a");
    // The button's lower right corner in the window's coordinates, which the pop-up's geometry
    // also uses.
    const QPoint corner = share->mapTo(&window, QPoint(share->width(), share->height()));
    // QRect::right() is x + width - 1, so the 1 gives the true right edge, which lines up with the
    // button's.
    QCOMPARE(popup->geometry().right() + 1, corner.x());
    QCOMPARE(popup->y(), corner.y() + 12);
    // While the pointer stays on the button, it stays.
    QTest::qWait(900);
    QVERIFY(popup->isVisible());
    // Away from the button and the pop-up, it hides at the next look.
    QCursor::setPos(window.mapToGlobal(QPoint(10, window.height() - 10)));
    // The pointer is now near the window's lower left corner. Hiding waits for the next periodic
    // look, so it is given up to two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(popup->isHidden(), 2000);
}

void TestAssistantHelpWidget::theMaximiseButtonFollowsTheWindowState()
{
    AssistantHelpWidget window(HelpWidgetType::Home);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QPushButton *maxButton = button(window, "maxButton");
    // Set without showing the window: the button has to follow the state change itself, not a
    // click on it.
    window.setWindowState(Qt::WindowMaximized);
    // The tool tips appear as ids because this test installs no texts.
    QCOMPARE(maxButton->toolTip(), QStringLiteral("ID_Restore"));
    // Full screen outweighs maximised: with both flags set the button offers to maximise, as it
    // does in the normal state.
    window.setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen);
    QCOMPARE(maxButton->toolTip(), QStringLiteral("ID_max"));
    window.setWindowState(Qt::WindowNoState);
    QCOMPARE(maxButton->toolTip(), QStringLiteral("ID_max"));
}

QTEST_MAIN(TestAssistantHelpWidget)
#include "tst_assistanthelpwidget.moc"
