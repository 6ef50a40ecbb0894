// The micro-lecture page of the messages page: each tab's web page with what it tells its
// page of the store's lists, its loads, refreshes and window requests; and the tab page over
// the three, its tabs, its saved tab and its invitation addresses.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "StoreFixture.h"

#include <KivChat/microlecture/MicrolectureManager.h>
#include <KivChat/microlecture/MicrolectureSubWidget.h>
#include <KivChat/microlecture/MicrolectureTabWidget.h>
#include <KivChat/microlecture/MicrolectureWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/MicrolecturePreviewWidget.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/KivTabButton.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Record = MicrolectureManager::Record;
using Tab = MicrolectureWidget::LectureTabType;

namespace {

// The name each page's bridge object goes by in callBridge, the way these tests act as the script
// inside the web page.
const QString BridgeName = QStringLiteral("myMicrolecture");
// The collection number takes the place of %1, so arg(5) gives an address with cid=5. The path is
// relative to the web base, which is how viewActions() reports a load.
const QString InvitePath = QStringLiteral("/client/pages/microlecture/im/#/failarmy?cid=%1&isInvite=1");

// Full address of a path below the engine's web base, for calls that take a whole address and not
// a path.
QString underWebBase(const QString &path)
{
    return KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(), path);
}

// Compact form, on one line without spaces, since the bridge functions take their request as JSON
// text.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The page functions called since the last clear, in order: "name(argument)".
QString pageCalls(MicrolectureWidget *page)
{
    QStringList calls;
    // Argument 0 is the function's name and argument 1 what it gets. A call without an argument
    // reads as an empty text, so it comes out as "uploadProgress()". Both places are filled in one
    // step, so a % in the argument is not taken for a place to fill.
    for (const EngineCall &call : page->getWebView()->recorder().calls(QStringLiteral("callJs")))
        calls << QStringLiteral("%1(%2)").arg(call.args.value(0).toString(), call.args.value(1).toString());
    return calls.join(QLatin1Char(' '));
}

// What the page's view was asked since the last clear: loads (their address relative to the web
// base), reloads and scripts, in order.
QString viewActions(MicrolectureWidget *page)
{
    const QString base = KivEngine::CoreEngine::instance()->webBaseUrl();
    QStringList actions;
    for (const EngineCall &call : page->getWebView()->recorder().calls()) {
        // A load is written without the web base, so a row can expect "load /client/pages/x". A
        // reload appears as its own name and a script as its source, such as "refresh()". Other
        // recorded calls are left out, so a new kind of call would not show here.
        if (call.name == QLatin1String("load"))
            actions << QStringLiteral("load ") + call.args.value(0).toUrl().toString().remove(base);
        else if (call.name == QLatin1String("reload") || call.name == QLatin1String("runJavaScript"))
            actions << (call.args.isEmpty() ? call.name : call.args.value(0).toString());
    }
    return actions.join(QLatin1String(", "));
}

// Forgets the recorded calls only. The page stays loaded, so a refresh after this still takes the
// path of a loaded page.
void clearView(MicrolectureWidget *page)
{
    page->getWebView()->recorder().clear();
}

// The page shown and loaded, as a user meets it.
bool loadPage(MicrolectureWidget *page)
{
    // On a new page an empty address loads the tab's own page. On a page already loaded it only
    // runs refresh(), and the wait then ends at once. The result is false when the load does not
    // finish within the default wait, so callers check it.
    page->refreshWebpage(QString());
    return QTest::qWaitFor([page]() { return page->getWebView()->isLoadedFinished(); });
}

// One digit for each button in tab order, 1 for checked: "010" means only the second is. A button
// that is not found counts as unchecked, so a renamed button fails the comparison and does not
// crash the test.
QString checkedButtons(const MicrolectureTabWidget &tabs)
{
    QString pattern;
    for (const char *name : {"myAdminBtn", "myFavorites", "localDrafts"}) {
        auto *button = tabs.findChild<KivTabButton *>(QLatin1String(name));
        pattern += button && button->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return pattern;
}

// The preview opens as a window of its own and is not handed back by the bridge call, so it is
// looked up among the top-level widgets. Null when none is open; with several open the first found
// is returned.
MicrolecturePreviewWidget *openPreview()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<MicrolecturePreviewWidget *>(widget))
            return preview;
    }
    return nullptr;
}

} // namespace

// All tests here work on the one store that MicrolectureManager::instance() gives, so uploads and
// drafts outlive a test unless it deletes them. Expectations therefore compare with the store's
// own text or with a state read earlier, not with a fixed full list.
class TestMicrolectureTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachTabHearsItsOwnLists_data();
    void eachTabHearsItsOwnLists();
    void theListsAreKeptForThePage();
    void anEmptyRefreshLoadsUntilALoadFinished_data();
    void anEmptyRefreshLoadsUntilALoadFinished();
    void anAddressLoadsOnlyUnderTheWebBase_data();
    void anAddressLoadsOnlyUnderTheWebBase();
    void onlyTheManagementPageReportsItsLoads();
    void aWindowRequestCarriesItsSize_data();
    void aWindowRequestCarriesItsSize();
    void sharesReachTheToolLater_data();
    void sharesReachTheToolLater();

    void setCurrentTabChoosesAndRefreshes_data();
    void setCurrentTabChoosesAndRefreshes();
    void aClickSavesItsTabAndRefreshesIt();
    void collectionsAreComparedByTheirNumber_data();
    void collectionsAreComparedByTheirNumber();
    void onlyTheDraftsPagePassesOnAFinishedDraft();
    void theStoreLoadsIntoThePages();

private:
    // New for each data row; holds the recording files of the finished draft.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Installed once for the whole run. It is a member so that it lives as long as the application
    // may ask it for texts.
    IdTexts m_texts;
};

void TestMicrolectureTabs::initTestCase()
{
    StoreFixture::reset();
    QCoreApplication::installTranslator(&m_texts);
    // The spy exists before the load starts, so the signal that ends the load cannot be missed.
    // wait() needs the signal to arrive while it runs the event loop.
    QSignalSpy loaded(&MicrolectureManager::instance(), &MicrolectureManager::reloadDraftList);
    MicrolectureManager::instance().initMicrolecture();
    QVERIFY(loaded.wait(StoreFixture::LoadTimeoutMs));
}

// Qt Test calls this before each data row, not just before each test function, so rows do not see
// each other's engine state or files.
void TestMicrolectureTabs::init()
{
    EngineFixture::reset();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestMicrolectureTabs::cleanup()
{
    // A load a tab page started ends before the next test.
    MicrolectureManager::instance().release();
    // The answer is static and holds for all pages. The refresh test sets it to Hold or Fail, and
    // without this line the pages of later tests would never finish loading.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);
    // Closes windows that a test left open, for example after a check that returned early;
    // openPreview() would otherwise find an old preview. topLevelWidgets() gives a list of its
    // own, so deleting inside the loop does not disturb the walk.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MicrolecturePreviewWidget *>(widget) || qobject_cast<MicrolectureSubWidget *>(widget))
            delete widget;
    }
    m_dir.reset();
}

// listsTabs is expected of both the management and the favourites page, draftsTab of the drafts
// page alone. An empty text means the page must not be called at all.
void TestMicrolectureTabs::eachTabHearsItsOwnLists_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("listsTabs");
    QTest::addColumn<QString>("draftsTab");

    // The upload is started in collection 7 after the pages are loaded, so they hear of the
    // progress first and then of the new record with its collection number as text.
    QTest::newRow("an upload starts in a collection")
        << "start" << R"(uploadProgress() newRecord({"collectionId":"7"}))" << "";
    QTest::newRow("an upload moves on") << "progress" << "uploadProgress()" << "";
    // A record that arrives uploaded: the list reloads, then the new record is told.
    QTest::newRow("an uploaded record of the user's own")
        << "uploaded" << R"(reloadMicrolectureList() newRecord({"collectionId":"0"}))" << "";
    QTest::newRow("a window asks the lists to reload") << "window" << "reloadMainWidget()" << "";
    // A saved draft calls no function in any page; the drafts page only keeps the new list for its
    // getter.
    QTest::newRow("a draft saved") << "draft" << "" << "";
    QTest::newRow("the store loaded again") << "load" << "" << "reloadDraftsList()";
}

void TestMicrolectureTabs::eachTabHearsItsOwnLists()
{
    QFETCH(QString, operation);
    QFETCH(QString, listsTabs);
    QFETCH(QString, draftsTab);

    auto &store = MicrolectureManager::instance();
    // The user's own upload, so that the list has their entries before an uploaded one comes.
    Record own;
    // Made before the pages exist, so the calls this start would cause are not part of what is
    // compared. The same holds for the progress row below.
    if (operation == QLatin1String("uploaded"))
        own = StoreFixture::start(store, StoreFixture::upload(0, QStringLiteral("Own")));
    Record inCollection;
    if (operation == QLatin1String("progress"))
        inCollection = StoreFixture::start(store, StoreFixture::upload(7, QStringLiteral("Fractions")));

    MicrolectureWidget management(MicrolectureWidget::Management);
    MicrolectureWidget favorites(MicrolectureWidget::Favorites);
    MicrolectureWidget drafts(MicrolectureWidget::LocalDraft);
    // Each page has to be loaded first. The clear then drops whatever loading recorded, so that
    // pageCalls() shows the operation alone.
    for (MicrolectureWidget *page : {&management, &favorites, &drafts}) {
        QVERIFY(loadPage(page));
        clearView(page);
    }

    if (operation == QLatin1String("start")) {
        StoreFixture::start(store, StoreFixture::upload(7, QStringLiteral("Fractions")));
    } else if (operation == QLatin1String("progress")) {
        // The store is given the same record with a new progress. The pages are told
        // uploadProgress() without the value 40; they read the list through the bridge.
        inCollection->uploadProgress = 40.0;
        store.updateUploadList(inCollection);
    } else if (operation == QLatin1String("uploaded")) {
        Record done = StoreFixture::upload(0, QStringLiteral("Done"));
        done->uploadStatus = MicrolectureInfo::Uploaded;
        // An id away from the first upload's, so that the store meets a record it has not listed
        // yet and reports it as new.
        done->id = own->id + 1000;
        store.updateUploadList(done);
    } else if (operation == QLatin1String("window")) {
        // The window is connected to none of the pages here. Its request still reaches management
        // and favourites, and leaves drafts alone.
        MicrolectureSubWidget window(2, underWebBase(QStringLiteral("/client/pages/microlecture/im/#/pick")),
                                     QSize(400, 300));
        window.reloadMainWidget();
    } else if (operation == QLatin1String("draft")) {
        store.updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("Water"), 1772440000));
    } else if (operation == QLatin1String("load")) {
        // Set up before the second load starts, for the same reason as in initTestCase().
        QSignalSpy loaded(&store, &MicrolectureManager::reloadDraftList);
        store.initMicrolecture();
        QVERIFY(loaded.wait(StoreFixture::LoadTimeoutMs));
    }
    // Whatever else the event loop would still bring.
    QTest::qWait(20);

    // Management and favourites must hear exactly the same calls in the same order.
    QCOMPARE(pageCalls(&management), listsTabs);
    QCOMPARE(pageCalls(&favorites), listsTabs);
    QCOMPARE(pageCalls(&drafts), draftsTab);
    // The store is shared, so the uploads made in collections 0 and 7 are taken out again. For
    // operations that made none there is nothing to remove.
    store.deleteUploadTask(0, 0);
    store.deleteUploadTask(0, 7);
}

void TestMicrolectureTabs::theListsAreKeptForThePage()
{
    auto &store = MicrolectureManager::instance();
    MicrolectureWidget management(MicrolectureWidget::Management);
    MicrolectureWidget drafts(MicrolectureWidget::LocalDraft);
    QVERIFY(loadPage(&management));
    QVERIFY(loadPage(&drafts));
    // Earlier tests may have left drafts in the store, so the list is noted now and later only has
    // to differ from it.
    const QString draftsBefore = drafts.getWebView()->callBridge(BridgeName, QStringLiteral("getDrafts"), {QString()}).toString();

    StoreFixture::start(store, StoreFixture::upload(9, QStringLiteral("Kept")));
    store.updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("Listed"), 1772440100));

    // Asks the getter as the web page would, and returns the text the page object has kept.
    const auto read = [](MicrolectureWidget &page, const char *getter) {
        return page.getWebView()->callBridge(BridgeName, QLatin1String(getter), {QString()}).toString();
    };
    QCOMPARE(read(management, "getUploadList"), store.uploadListText());
    // uploadIds() writes a collection as its number, a colon and its upload ids, so "9:" proves
    // that the collection of the new upload is listed.
    QVERIFY(StoreFixture::uploadIds(read(management, "getUploadList")).contains(QLatin1String("9:")));
    QCOMPARE(read(drafts, "getDrafts"), store.draftListText());
    QVERIFY(read(drafts, "getDrafts") != draftsBefore);
    // Each page keeps only its own list: the drafts page's upload list and the management
    // page's drafts stay as the base gave them.
    QCOMPARE(read(drafts, "getUploadList"), QString());
    QCOMPARE(read(management, "getDrafts"), QStringLiteral("{\"list\":[]}"));
    // A changed draft list calls nothing in the page.
    QCOMPARE(pageCalls(&drafts), QString());
    store.deleteUploadTask(0, 9);
}

// Only a load that finished allows the cheap refresh() script. In the other states there is no
// usable page to run it in, so the tab's address is loaded again.
void TestMicrolectureTabs::anEmptyRefreshLoadsUntilALoadFinished_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("actions");

    const QString load = QStringLiteral("load /client/pages/microlecture/im/#/collect");
    QTest::newRow("never loaded") << "new" << load;
    QTest::newRow("still loading") << "loading" << load;
    QTest::newRow("its load failed") << "failed" << load;
    QTest::newRow("loaded") << "loaded" << "refresh()";
}

void TestMicrolectureTabs::anEmptyRefreshLoadsUntilALoadFinished()
{
    QFETCH(QString, state);
    QFETCH(QString, actions);

    MicrolectureWidget page(MicrolectureWidget::Favorites);
    // For "new" the call below is the first one the page gets. The other states need an earlier
    // refresh that ends in the wanted way.
    if (state != QLatin1String("new")) {
        // Must be set before the refresh, because the load it starts is answered by this setting.
        // Hold leaves the load unanswered, which gives the "still loading" state.
        QCefWebPage::setLoadAnswer(state == QLatin1String("loading") ? QCefWebPage::LoadAnswer::Hold
                                   : state == QLatin1String("failed") ? QCefWebPage::LoadAnswer::Fail
                                                                      : QCefWebPage::LoadAnswer::Succeed);
        page.refreshWebpage(QString());
        // Lets the event loop deliver the answer, so that the failed and the loaded state are
        // really reached.
        QTest::qWait(20);
        // Checks the starting point: loading and failed must both read as not finished, or the row
        // would test another state than it names.
        QCOMPARE(page.getWebView()->isLoadedFinished(), state == QLatin1String("loaded"));
        clearView(&page);
    }
    // The refresh under test. Calls of the first one were cleared, so one action is expected and
    // not two.
    page.refreshWebpage(QString());
    QCOMPARE(viewActions(&page), actions);
}

void TestMicrolectureTabs::anAddressLoadsOnlyUnderTheWebBase_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("actions");

    QTest::newRow("an invitation") << InvitePath.arg(5) << "load " + InvitePath.arg(5);
    // The missing slash is added when the path is joined to the web base, so both spellings load
    // the same address.
    QTest::newRow("without its slash") << "client/pages/x" << "load /client/pages/x";
    // The two ".." steps lead above the web base. The page then does nothing at all: no load, and
    // no refresh of what it shows either.
    QTest::newRow("climbing out of the web base") << "/../../other/page" << "";
}

void TestMicrolectureTabs::anAddressLoadsOnlyUnderTheWebBase()
{
    QFETCH(QString, address);
    QFETCH(QString, actions);

    MicrolectureWidget page(MicrolectureWidget::Management);
    // Starting from a loaded page shows that an address is loaded even where an empty one would
    // only run refresh().
    QVERIFY(loadPage(&page));
    clearView(&page);
    page.refreshWebpage(address);
    QCOMPARE(viewActions(&page), actions);
}

void TestMicrolectureTabs::onlyTheManagementPageReportsItsLoads()
{
    MicrolectureWidget management(MicrolectureWidget::Management);
    MicrolectureWidget favorites(MicrolectureWidget::Favorites);
    QSignalSpy managementLoads(&management, &MicrolectureWidget::pageLoadFinished);
    QSignalSpy favoritesLoads(&favorites, &MicrolectureWidget::pageLoadFinished);
    QVERIFY(loadPage(&management));
    QVERIFY(loadPage(&favorites));
    QCOMPARE(managementLoads.size(), 1);
    management.reloadMicrolecture();
    // The reload finishes later through the event loop, so the second signal is waited for and not
    // read at once.
    QTRY_COMPARE(managementLoads.size(), 2);
    // Without this, the count of 0 below could simply mean that the favourites page had not
    // finished a load yet.
    QVERIFY(favorites.getWebView()->isLoadedFinished());
    QCOMPARE(favoritesLoads.size(), 0);
}

// The size comes as text, "width*height". When it cannot be split at a star, 740 by 600 is asked
// for. An invalid QSize in the last column means that no window may be requested.
void TestMicrolectureTabs::aWindowRequestCarriesItsSize_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSize>("asked");

    const QString detail = QStringLiteral("/client/pages/microlecture/im/?routerTo=detail&cid=3&lid=4");
    QTest::newRow("no size") << detail << "" << QSize(740, 600);
    QTest::newRow("width and height") << detail << "1024*640" << QSize(1024, 640);
    // "1024" has no star and so no height; the width is dropped too, and the default is used
    // whole.
    QTest::newRow("no star") << detail << "1024" << QSize(740, 600);
    // Only the first two parts count: "800*500*2" gives 800 by 500.
    QTest::newRow("more parts") << detail << "800*500*2" << QSize(800, 500);
    // A good size does not help here: the address is outside the web base, so the request is
    // dropped before its size matters.
    QTest::newRow("another site") << "https://elsewhere.example/page" << "800*500" << QSize();
    QTest::newRow("a local file") << "file:///etc/passwd" << "" << QSize();
}

void TestMicrolectureTabs::aWindowRequestCarriesItsSize()
{
    QFETCH(QString, address);
    QFETCH(QString, size);
    QFETCH(QSize, asked);

    MicrolectureWidget page(MicrolectureWidget::Management);
    QVERIFY(loadPage(&page));
    QSignalSpy requests(ImSignalObject::instance(), &ImSignalObject::openMicrolectureSubWidget);
    // Rows starting with a slash are paths below the web base and are completed here. The others
    // are passed on as they stand.
    const QString url = address.startsWith(QLatin1Char('/')) ? underWebBase(address) : address;
    page.getWebView()->callBridge(BridgeName, QStringLiteral("openSubWidget"), {2, url, size});
    // QSize() is -1 by -1 and so not valid, which sets the refused rows apart from those with a
    // real size.
    if (!asked.isValid()) {
        QCOMPARE(requests.size(), 0);
        return;
    }
    QCOMPARE(requests.size(), 1);
    const QList<QVariant> request = requests.first();
    QCOMPARE(request.at(0).toInt(), 2);
    QCOMPARE(request.at(1).toString(), url);
    QCOMPARE(request.at(2).toSize(), asked);
    // A request that comes from the page itself names no id and no widget, so the last two
    // arguments are 0 and null.
    QCOMPARE(request.at(3).toULongLong(), quint64(0));
    QCOMPARE(request.at(4).value<QWidget *>(), static_cast<QWidget *>(nullptr));
}

void TestMicrolectureTabs::sharesReachTheToolLater_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("shared");

    QTest::newRow("management") << int(MicrolectureWidget::Management) << true;
    QTest::newRow("favourites") << int(MicrolectureWidget::Favorites) << true;
    QTest::newRow("drafts") << int(MicrolectureWidget::LocalDraft) << false;
}

void TestMicrolectureTabs::sharesReachTheToolLater()
{
    QFETCH(int, tab);
    QFETCH(bool, shared);

    auto *tool = ShareToChatTool::instance();
    // collectionId is a text while lectureId and authorUid are numbers. The tool must get all
    // three as texts: "31", "0" and "2001".
    const QString request = json({{"coverUrl", "https://covers.example/c.png"},
                                  {"isCollection", true},
                                  {"collectionId", "31"},
                                  {"lectureId", 0},
                                  {"title", "Fractions"},
                                  {"authorUid", 2001}});
    {
        // The page lives only in this block, so it is destroyed before the wait below.
        MicrolectureWidget page(Tab(tab), nullptr);
        QVERIFY(loadPage(&page));
        page.getWebView()->callBridge(BridgeName, QStringLiteral("shareMicrolecture"), {request});
        // Nothing has reached the tool when the bridge call returns. The share is passed on from
        // the event loop, after the page's script has its answer.
        QCOMPARE(tool->recorder().count(QStringLiteral("onShareMicrolecture")), 0);
        QTest::qWait(10);
        const QList<EngineCall> calls = tool->recorder().calls(QStringLiteral("onShareMicrolecture"));
        QCOMPARE(calls.size(), shared ? 1 : 0);
        if (shared) {
            // The title is not passed on. The 9 and the last text are not in the request; the page
            // adds them itself.
            QCOMPARE(calls.first().args,
                     (QVariantList{QStringLiteral("https://covers.example/c.png"), true, QStringLiteral("31"),
                                   QStringLiteral("0"), 9, QStringLiteral("2001"),
                                   QStringLiteral("MicrolectureWidget")}));
        }
        // Forgets the first share, so that the count after the block can only come from the second
        // one.
        tool->recorder().clear();
        // A share asked just before the page goes is dropped with it.
        page.getWebView()->callBridge(BridgeName, QStringLiteral("shareMicrolecture"), {request});
    }
    // Gives a share that was still waiting the chance to run; it must have gone with its page.
    QTest::qWait(10);
    QCOMPARE(tool->recorder().count(QStringLiteral("onShareMicrolecture")), 0);
}

// Tab 0 means "no particular tab": the saved tab at the first opening, and later the tab already
// shown. With an address it means the first tab. shownIndex counts the stack from 0, so tab 2 is
// index 1.
void TestMicrolectureTabs::setCurrentTabChoosesAndRefreshes_data()
{
    QTest::addColumn<int>("saved");
    // Calls made before, each "tab|address"; the page shown is loaded after each.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("actions");

    const QString managementPage = QStringLiteral("load /client/pages/microlecture/im/#/");
    const QString five = InvitePath.arg(5);
    const QString six = InvitePath.arg(6);
    // Tab 0 without an address takes the saved 2: the second button is checked, index 1 is shown
    // and the favourites page is loaded.
    QTest::newRow("first opening on the saved tab")
        << 2 << QStringList() << 0 << "" << 2 << 1 << "010" << "load /client/pages/microlecture/im/#/collect";
    QTest::newRow("first opening on saved drafts")
        << 3 << QStringList() << 0 << "" << 3 << 2 << "001" << "load /client/pages/microlecture/im/#/drafts";
    // 7 is kept as the current tab although no page has that number. No button is checked, and the
    // stack stays on its first page, which loads its own address.
    QTest::newRow("a saved tab of no page") << 7 << QStringList() << 0 << "" << 7 << 0 << "000" << managementPage;
    QTest::newRow("an address opens in the first tab")
        << 3 << QStringList() << 0 << five << 1 << 0 << "100" << "load " + five;
    // The page already shows collection 5, so the address is not loaded again; the view reloads
    // what it has.
    QTest::newRow("the same collection again reloads")
        << 3 << QStringList{"0|" + five} << 0 << five << 1 << 0 << "100" << "reload";
    QTest::newRow("another collection loads its page")
        << 3 << QStringList{"0|" + five} << 0 << six << 1 << 0 << "100" << "load " + six;
    // The comparison belongs to tab 0 only. With tab 2 named, the same address is loaded once more
    // and not reloaded.
    QTest::newRow("a tab with an address loads it without comparing")
        << 1 << QStringList{"2|" + five} << 2 << five << 2 << 1 << "010" << "load " + five;
    QTest::newRow("a tab without an address refreshes a loaded page")
        << 1 << QStringList{"3|"} << 3 << "" << 3 << 2 << "001" << "refresh()";
    QTest::newRow("a tab never shown loads its page")
        << 1 << QStringList{"1|"} << 3 << "" << 3 << 2 << "001" << "load /client/pages/microlecture/im/#/drafts";
    // The saved 3 no longer matters once a tab has been shown: tab 2 stays and is refreshed.
    QTest::newRow("tab 0 later keeps the tab shown")
        << 3 << QStringList{"2|"} << 0 << "" << 2 << 1 << "010" << "refresh()";
    QTest::newRow("tab 0 with an address after a tab")
        << 3 << QStringList{"3|"} << 0 << five << 1 << 0 << "100" << "load " + five;
}

void TestMicrolectureTabs::setCurrentTabChoosesAndRefreshes()
{
    QFETCH(int, saved);
    QFETCH(QStringList, before);
    QFETCH(int, tab);
    QFETCH(QString, url);
    QFETCH(int, current);
    QFETCH(int, shownIndex);
    QFETCH(QString, checked);
    QFETCH(QString, actions);

    // Written before the tab page is built, so it holds whenever the page reads it.
    KivSettings::instance(QString())->setLetureDefaultPage(saved);
    MicrolectureTabWidget tabs;
    auto *stack = tabs.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QVERIFY(stack);
    QCOMPARE(stack->count(), 3);
    for (const QString &call : before) {
        // "0|/client/..." splits into tab 0 and the address. "3|" leaves an empty text, which is
        // passed on as a null string.
        const QString address = call.section(QLatin1Char('|'), 1);
        tabs.setCurrentTab(call.section(QLatin1Char('|'), 0, 0).toInt(),
                           address.isEmpty() ? QString() : address);
        auto *shown = qobject_cast<MicrolectureWidget *>(stack->currentWidget());
        // Later calls depend on a finished load: without the wait, a row expecting refresh() would
        // get another load.
        QVERIFY(QTest::qWaitFor([shown]() { return shown->getWebView()->isLoadedFinished(); }));
    }
    // page() counts from 1 as the tabs do, not from 0 as the stack does. All three are cleared,
    // because the pages not shown are checked as well.
    for (int i = 1; i <= 3; ++i)
        clearView(tabs.page(i));

    tabs.setCurrentTab(tab, url);
    QCOMPARE(tabs.currentTab(), current);
    QCOMPARE(stack->currentIndex(), shownIndex);
    QCOMPARE(checkedButtons(tabs), checked);
    auto *shown = qobject_cast<MicrolectureWidget *>(stack->currentWidget());
    QCOMPARE(viewActions(shown), actions);
    // The other pages were left alone.
    for (int i = 1; i <= 3; ++i) {
        if (tabs.page(i) != shown)
            QCOMPARE(viewActions(tabs.page(i)), QString());
    }
    // Choosing through setCurrentTab saves nothing.
    QCOMPARE(KivSettings::instance(QString())->getLetureDefaultPage(), saved);
}

void TestMicrolectureTabs::aClickSavesItsTabAndRefreshesIt()
{
    KivSettings::instance(QString())->setLetureDefaultPage(1);
    MicrolectureTabWidget tabs;
    // Opens on the saved tab 1, so that the click below really changes the tab.
    tabs.setCurrentTab(0, QString());
    auto *drafts = tabs.findChild<KivTabButton *>(QStringLiteral("localDrafts"));
    QVERIFY(drafts);
    QCOMPARE(drafts->text(), QStringLiteral("ID_MicrolectureTab_LocalDraft"));
    QCOMPARE(drafts->underLineSize(), QSize(64, 2));
    QTest::mouseClick(drafts, Qt::LeftButton);
    QCOMPARE(KivSettings::instance(QString())->getLetureDefaultPage(), 3);
    QCOMPARE(tabs.currentTab(), 3);
    QCOMPARE(checkedButtons(tabs), QStringLiteral("001"));
    // The second click can only refresh a page that has finished loading; before that it would
    // load again.
    QVERIFY(QTest::qWaitFor([&tabs]() { return tabs.page(3)->getWebView()->isLoadedFinished(); }));

    // A click on the tab shown refreshes it.
    clearView(tabs.page(3));
    QTest::mouseClick(drafts, Qt::LeftButton);
    // The button is already checked, and the click must not uncheck it.
    QCOMPARE(checkedButtons(tabs), QStringLiteral("001"));
    QCOMPARE(viewActions(tabs.page(3)), QStringLiteral("refresh()"));

    // The next opening of the page starts there.
    MicrolectureTabWidget next;
    // A second tab page, opened with tab 0, reads the saved 3. This shows that the click, unlike
    // setCurrentTab(), wrote the setting.
    next.setCurrentTab(0, QString());
    QCOMPARE(next.currentTab(), 3);
}

// Only the digits after the first cid= are compared. Host, path and other parameters do not
// matter.
void TestMicrolectureTabs::collectionsAreComparedByTheirNumber_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("same");

    QTest::newRow("two invitations of one collection") << InvitePath.arg(5) << InvitePath.arg(5) << true;
    QTest::newRow("two invitations of two collections") << InvitePath.arg(5) << InvitePath.arg(6) << false;
    // In one address the number is followed by "&", in the other it ends the text; both read as
    // 12.
    QTest::newRow("the number ends at its last digit") << InvitePath.arg(12) << "/x?cid=12" << true;
    // 12 is the beginning of 123, so a comparison by text prefix would wrongly call these the
    // same.
    QTest::newRow("a longer number") << "/x?cid=12" << "/x?cid=123" << false;
    QTest::newRow("the page shows no collection") << InvitePath.arg(5) << "/client/pages/microlecture/im/#/" << false;
    QTest::newRow("the address names none") << "/client/pages/x" << InvitePath.arg(5) << false;
    // Both have a cid without digits. Two missing numbers are equal, so the result is true.
    QTest::newRow("no number in either") << "/x?cid=&a=1" << "/y?cid=" << true;
    QTest::newRow("the first cid counts") << "/x?cid=4&cid=5" << "/y?cid=4" << true;
}

void TestMicrolectureTabs::collectionsAreComparedByTheirNumber()
{
    QFETCH(QString, url);
    QFETCH(QString, current);
    QFETCH(bool, same);

    QCOMPARE(MicrolectureTabWidget::isSameCollection(url, current), same);
    // The order of the two addresses must not change the answer.
    QCOMPARE(MicrolectureTabWidget::isSameCollection(current, url), same);
}

void TestMicrolectureTabs::onlyTheDraftsPagePassesOnAFinishedDraft()
{
    auto &store = MicrolectureManager::instance();
    Record record = StoreFixture::draft(QStringLiteral("Finished"), 1772440000);
    record->videoPath = m_dir->filePath(QStringLiteral("d.mp4"));
    record->kivdbFilePath = m_dir->filePath(QStringLiteral("d.kivdb"));
    // The files are written before the draft is stored, so its paths lead to existing files when
    // the preview opens.
    for (const QString &path : {record->videoPath, record->kivdbFilePath}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    store.updateDraftMicrolecture(record);
    // The store gives the id, so the draft is read back to learn it. The bridge calls and the
    // signal below use that id.
    Record stored;
    store.queryDraftMicrolecture(0, stored);
    QVERIFY(stored);

    MicrolectureTabWidget tabs;
    QSignalSpy passed(&tabs, &MicrolectureTabWidget::completeDraftRecord);
    // The drafts page comes last, so the count has to stay 0 through the first two pages and
    // become 1 only at the third.
    for (int tab = 1; tab <= 3; ++tab) {
        MicrolectureWidget *page = tabs.page(tab);
        QVERIFY(loadPage(page));
        page->getWebView()->callBridge(BridgeName, QStringLiteral("editDraft"),
                                       {json({{"microlectureId", stored->id}}), QString()});
        // All three pages open the preview for editDraft. The QPointer turns null when the preview
        // is deleted, which is how its end is noticed.
        QPointer<MicrolecturePreviewWidget> preview = openPreview();
        QVERIFY(preview);
        preview->clickComplete();
        // Waits until the preview is gone; otherwise openPreview() could return this one in the
        // next round.
        QTRY_VERIFY(!preview);
        QCOMPARE(passed.size(), tab == 3 ? 1 : 0);
    }
    QCOMPARE(passed.first().first().toULongLong(), qulonglong(stored->id));
    store.deleteDraftMicrolecture(stored->id);
}

void TestMicrolectureTabs::theStoreLoadsIntoThePages()
{
    auto &store = MicrolectureManager::instance();
    store.updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("Before the page"), 1772440000));
    // A draft and a failed upload are put in the store before the tab page exists, so that there
    // is something of each kind to hand to its pages.
    Record failed = StoreFixture::upload(4, QStringLiteral("Failed"));
    failed->uploadStatus = MicrolectureInfo::UploadFailed;
    store.updateReleaseMicrolecture(failed);

    // Has to come before the tab page, whose constructor starts the load.
    QSignalSpy loaded(&store, &MicrolectureManager::reloadDraftList);
    // The page starts the load itself, once its pages listen.
    MicrolectureTabWidget tabs;
    QVERIFY(loaded.wait(StoreFixture::LoadTimeoutMs));
    // A page is loaded only when its tab is shown, so each tab is opened and waited for before its
    // bridge is used.
    tabs.setCurrentTab(3, QString());
    QVERIFY(QTest::qWaitFor([&tabs]() { return tabs.page(3)->getWebView()->isLoadedFinished(); }));
    tabs.setCurrentTab(1, QString());
    QVERIFY(QTest::qWaitFor([&tabs]() { return tabs.page(1)->getWebView()->isLoadedFinished(); }));

    const QString drafts =
        tabs.page(3)->getWebView()->callBridge(BridgeName, QStringLiteral("getDrafts"), {QString()}).toString();
    QCOMPARE(drafts, store.draftListText());
    QVERIFY(!StoreFixture::draftIds(drafts).isEmpty());
    const QString uploads =
        tabs.page(1)->getWebView()->callBridge(BridgeName, QStringLiteral("getUploadList"), {QString()}).toString();
    QCOMPARE(uploads, store.uploadListText());
    // The failed upload was made in collection 4 and must be in the list that the management page
    // kept.
    QVERIFY(StoreFixture::uploadIds(uploads).contains(QLatin1String("4:")));
    store.deleteUploadTask(0, 4);
}

// Supplies main() with an application object for the widgets. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMicrolectureTabs)
#include "tst_microlecturetabs.moc"
