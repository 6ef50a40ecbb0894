// A class's homepage: the address it loads, its bridge "creation", the course name it hands
// the page, its pop-ups and the files the page downloads.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/web/ClusterHomepageWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivUtils/KivSettings.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace KivEngine;

namespace {

const QString Bridge = QStringLiteral("creation");
const ClusterID Class5(5, ClusterType::Course);

// Only ContactsEngine gets the class; these tests add no chat session. School 7 and class 5 come
// back in the address the embedded page loads.
void addClass(const QString &name = QStringLiteral("Class 5"))
{
    ContactsEngine::instance()->addCluster(ClusterBuilder(Class5).named(name).school(7));
}

// Calls a bridge method the way the page's script would. getCourseName is called without
// arguments, so anything passed as argument is dropped for it; the other methods get one text
// argument.
QVariant call(ClusterHomepageWidget &page, const QString &method, const QString &argument = QString())
{
    const QVariantList args = method == QLatin1String("getCourseName") ? QVariantList() : QVariantList{argument};
    return page.webView()->callBridge(Bridge, method, args);
}

QJsonObject sentCard()
{
    const QList<EngineCall> sends = ChatEngine::instance()->recorder().calls(QStringLiteral("sendCustomMsg"));
    // With no send, or with several, the number is returned in place of a card. The comparison in
    // the test then fails and prints that number, instead of reading a first element that may not
    // exist.
    if (sends.size() != 1)
        return QJsonObject{{QStringLiteral("sends"), sends.size()}};
    return QJsonDocument::fromJson(sends.first().args.at(2).toString().toUtf8()).object();
}

} // namespace

class TestClusterHomepage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void anEmbeddedPageLoadsTheClassHomepage();
    void aClassTheEngineDoesNotKnowLoadsNothing();
    void aFailedLoadShowsTheRetryPage();
    void shareToImSendsAHomepageCard_data();
    void shareToImSendsAHomepageCard();
    void theCourseNameOfAnUnknownClassIsEmpty();
    void notifyDocCreated_data();
    void notifyDocCreated();
    void aRenameReachesThePageAsData_data();
    void aRenameReachesThePageAsData();
    void popUpsOpenOnlyPagesOfTheService_data();
    void popUpsOpenOnlyPagesOfTheService();
    void changeTitleRenamesThePopUp();
    void aDownloadIsSavedWhereTheUserChose_data();
    void aDownloadIsSavedWhereTheUserChose();
    void theMaximiseButtonFollowsTheWindowState();
};

// The load answer is a static setting of QCefWebPage, and some tests here switch it to Fail or
// Hold. Setting it before each test and data row keeps such a change from leaking into the next.
void TestClusterHomepage::init()
{
    EngineFixture::reset();
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);
}

void TestClusterHomepage::anEmbeddedPageLoadsTheClassHomepage()
{
    addClass();
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    // An embedded page ignores the address it is given. It builds its own from the class's record,
    // school first and then class, which gives "7/5" in the path below. Only a pop-up loads the
    // address passed to reset().
    page.reset(Class5, QStringLiteral("http://elsewhere.example/x"));
    QCOMPARE(page.getClusterId(), Class5);
    QCOMPARE(page.webView()->url(), QUrl(QStringLiteral("http://127.0.0.1:1/web/client/basic/creation/doc/7/5/classgroup")));
    QVERIFY(page.webView()->bridge(Bridge));
    QCOMPARE(page.webView()->webPage()->openLinkPolicy(), 2);
    QCOMPARE(page.webView()->browserType(), 1);
    // Even with a load that succeeds, the page still counts as loading when reset() returns. The
    // end of the wait comes through the event loop, hence the QTRY check that follows.
    QVERIFY(page.isLoading());
    QTRY_VERIFY(!page.isLoading());
    QCOMPARE(page.currentPage(), 0);

    // A reset during a load starts the wait anew.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Hold);
    page.reset(Class5, QString());
    page.reset(Class5, QString());
    QVERIFY(page.isLoading());
    // One load comes from the first reset and two from the held ones. A reset loads again even
    // when the class and the address are the same and the earlier load has not been answered.
    QCOMPARE(page.webView()->recorder().count(QStringLiteral("load")), 3);
}

void TestClusterHomepage::aClassTheEngineDoesNotKnowLoadsNothing()
{
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    // Class 5 is not in ContactsEngine here, so there is no record to build an address from.
    // Neither this nor the default id may leave the page in its loading state, since no answer
    // would ever end it.
    page.reset(Class5, QString());
    page.reset(ClusterID(), QString());
    QCOMPARE(page.getClusterId(), ClusterID());
    QVERIFY(page.webView()->url().isEmpty());
    QVERIFY(!page.isLoading());
}

void TestClusterHomepage::aFailedLoadShowsTheRetryPage()
{
    addClass();
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Fail);
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    page.reset(Class5, QString());
    // Page 1 is the one with the retry button and page 0 the homepage itself. The failure is
    // reported through the event loop, so the switch has to be waited for.
    QTRY_COMPARE(page.currentPage(), 1);
    QVERIFY(!page.isLoading());

    // The answer is changed before the click, because the click starts the next load and that load
    // must find the new setting.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);
    auto *retry = page.findChild<QPushButton *>(QStringLiteral("refreshBtn"));
    QVERIFY(retry);
    retry->click();
    QVERIFY(page.isLoading());
    // The retry page stays up while the new attempt runs. Only a load that succeeds brings back
    // page 0, so the user does not see a half-loaded homepage in between.
    QCOMPARE(page.currentPage(), 1);
    QTRY_COMPARE(page.currentPage(), 0);
    QCOMPARE(page.webView()->recorder().count(QStringLiteral("reload")), 1);
}

void TestClusterHomepage::shareToImSendsAHomepageCard_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QJsonObject>("card");
    // A card has six keys, and "des", "schoolId" and "collectionId" are empty texts in each of
    // these rows. A value missing from the argument must arrive as an empty text and not as an
    // absent key, or the comparison fails.
    const auto card = [](const QString &url, const QString &title, const QString &classId) {
        return QJsonObject{{QStringLiteral("title"), title},  {QStringLiteral("des"), QString()},
                           {QStringLiteral("url"), url},      {QStringLiteral("classId"), classId},
                           {QStringLiteral("schoolId"), QString()}, {QStringLiteral("collectionId"), QString()}};
    };
    // The page passes classId as the number 5, and the card has to carry it as the text "5".
    QTest::newRow("number as text") << QStringLiteral("{\"url\":\"u\",\"title\":\"t\",\"classId\":5}")
                                    << card(QStringLiteral("u"), QStringLiteral("t"), QStringLiteral("5"));
    // An argument that is not a JSON object does not stop the share. A card is still sent, with
    // all six texts empty.
    QTest::newRow("not json") << QStringLiteral("{url") << card(QString(), QString(), QString());
    QTest::newRow("array") << QStringLiteral("[1,2]") << card(QString(), QString(), QString());
}

void TestClusterHomepage::shareToImSendsAHomepageCard()
{
    QFETCH(QString, argument);
    QFETCH(QJsonObject, card);
    addClass();
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    page.reset(Class5, QString());
    QTRY_VERIFY(!page.isLoading());
    call(page, QStringLiteral("shareToIm"), argument);
    QCOMPARE(sentCard(), card);
    // Reading the first send is possible because the comparison above passes only when exactly one
    // was recorded.
    const EngineCall send = ChatEngine::instance()->recorder().calls(QStringLiteral("sendCustomMsg")).first();
    QCOMPARE(send.args.at(0).toInt(), 24);
    // The card goes to the class the page is showing, not to a class named in the argument: the
    // rows whose classId is empty expect the same receiver.
    QCOMPARE(send.args.at(1).value<ClusterID>(), Class5);
    QCOMPARE(SimpleMessagePopup::shown().size(), 1);
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
}

void TestClusterHomepage::theCourseNameOfAnUnknownClassIsEmpty()
{
    // The quotes in the name would break an answer glued together from plain text. Parsing the
    // answer and getting the same name back shows that they were escaped.
    addClass(QStringLiteral("Grade \"7\""));
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    page.reset(Class5, QString());
    QTRY_VERIFY(!page.isLoading());
    QCOMPARE(QJsonDocument::fromJson(call(page, QStringLiteral("getCourseName")).toString().toUtf8()).object(),
             QJsonObject({{QStringLiteral("name"), QStringLiteral("Grade \"7\"")}}));
    // The class disappears after the page has taken it, so the page still holds its id but finds
    // no record. The answer must stay valid JSON with an empty name, because the page's script
    // parses it.
    ContactsEngine::instance()->removeCluster(Class5);
    QCOMPARE(call(page, QStringLiteral("getCourseName")).toString(), QStringLiteral("{\"name\":\"\"}"));
}

// The flag may come as a number, a boolean or text. The text "0" must count as false although it
// is not empty, and an absent flag or an unreadable argument counts as false too.
void TestClusterHomepage::notifyDocCreated_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("created");
    QTest::newRow("0") << QStringLiteral("{\"is_created\":0}") << false;
    QTest::newRow("\"0\"") << QStringLiteral("{\"is_created\":\"0\"}") << false;
    QTest::newRow("absent") << QStringLiteral("{}") << false;
    QTest::newRow("not json") << QStringLiteral("is_created") << false;
    QTest::newRow("1") << QStringLiteral("{\"is_created\":1}") << true;
    QTest::newRow("true") << QStringLiteral("{\"is_created\":true}") << true;
    QTest::newRow("\"1\"") << QStringLiteral("{\"is_created\":\"1\"}") << true;
}

void TestClusterHomepage::notifyDocCreated()
{
    QFETCH(QString, argument);
    QFETCH(bool, created);
    addClass();
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    page.reset(Class5, QString());
    QTRY_VERIFY(!page.isLoading());
    // The signal belongs to the widget and not to the shared ImSignalObject, so the spy watches
    // this page alone.
    QSignalSpy spy(&page, &ClusterHomepageWidget::clusterHomepageCreated);
    call(page, QStringLiteral("notifyDocCreated"), argument);
    QCOMPARE(spy.count(), created ? 1 : 0);
}

void TestClusterHomepage::aRenameReachesThePageAsData_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("Class 5B");
    // Put unescaped into a single-quoted script text, this name would end the text and run
    // alert(1) as code. It ends in one backslash, which could also swallow a closing quote.
    QTest::newRow("quote and backslash") << QStringLiteral("a'); alert(1); ('\\");
    // JSON allows U+2028 and U+2029 inside a text, but older JavaScript treats them as line ends,
    // which would break the script. They have to be escaped like the newline after them.
    QTest::newRow("line separators") << QStringLiteral("x\u2028y\u2029z\n");
}

void TestClusterHomepage::aRenameReachesThePageAsData()
{
    QFETCH(QString, name);
    addClass();
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    page.reset(Class5, QString());
    QTRY_VERIFY(!page.isLoading());
    // Another class's change runs nothing.
    ContactsEngine::instance()->addCluster(ClusterBuilder(ClusterID(6, ClusterType::Course)).named(name));
    // With no script recorded so far, the single script counted below can only come from the
    // change to class 5.
    QVERIFY(page.webView()->webPage()->scripts().isEmpty());

    // Adding a cluster under an id that ContactsEngine already holds acts as the rename: the page
    // hears of it and runs one script.
    ContactsEngine::instance()->addCluster(ClusterBuilder(Class5).named(name).school(7));
    const QStringList scripts = page.webView()->webPage()->scripts();
    QCOMPARE(scripts.size(), 1);
    const QString prefix = QStringLiteral("window.kivClientAPI.callback('changeCourseName', ");
    QVERIFY(scripts.first().startsWith(prefix));
    QVERIFY(scripts.first().endsWith(QLatin1Char(')')));
    // What remains is the second argument alone. The prefix ends after the comma and its space,
    // and chopped(1) takes off the closing bracket, so callback('changeCourseName', "x") leaves
    // "x" with its quotes.
    const QString literal = scripts.first().mid(prefix.size()).chopped(1);
    // One string literal, whose text is the name's JSON: nothing of the name is left as code.
    QVERIFY(!literal.contains(QChar(0x2028)) && !literal.contains(QChar(0x2029)) && !literal.contains('\n'));
    // The brackets turn the literal into a JSON array, a form that fromJson() accepts at the top
    // level. If the name had broken out of its quotes, the array would not parse or would hold
    // more than one element.
    const QJsonDocument wrapped = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(literal).toUtf8());
    QVERIFY(wrapped.isArray());
    QCOMPARE(wrapped.array().size(), 1);
    // The name is encoded twice, as JSON and then as a script text holding that JSON. The array
    // took off the outer layer and this call takes off the inner one, after which the name must be
    // unchanged.
    const QJsonObject data = QJsonDocument::fromJson(wrapped.array().first().toString().toUtf8()).object();
    QCOMPARE(data.value(QStringLiteral("name")).toString(), name);
}

void TestClusterHomepage::popUpsOpenOnlyPagesOfTheService_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    // An address is accepted when scheme, host and port all match the service. The rows after this
    // one each break one part: another host, port 2 in place of 1, a javascript scheme, no address
    // at all.
    QTest::newRow("service page") << QStringLiteral("http://127.0.0.1:1/web/client/basic/creation/doc/9") << true;
    QTest::newRow("foreign host") << QStringLiteral("http://evil.example/web/client") << false;
    QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:2/web/x") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestClusterHomepage::popUpsOpenOnlyPagesOfTheService()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    addClass();
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    page.reset(Class5, QString());
    QTRY_VERIFY(!page.isLoading());
    QSignalSpy spy(ImSignalObject::instance(), &ImSignalObject::signalPopupClusterHomepage);
    // The argument is built with QJsonDocument so that the row's address is quoted properly. A
    // refusal is then about the address and not about broken JSON.
    call(page, QStringLiteral("popupWindow"), QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("url"), url}}).toJson()));
    // The page opens no window itself. It emits a signal with its class and the address, and for a
    // refused address the signal must not be emitted.
    QCOMPARE(spy.count(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(spy.first().at(0).value<ClusterID>(), Class5);
        QCOMPARE(spy.first().at(1).toString(), url);
    }
}

void TestClusterHomepage::changeTitleRenamesThePopUp()
{
    addClass();
    // The pop-up is created with new because closing it deletes it; a local object would be
    // destroyed a second time at the end of the function.
    auto *popup = new ClusterHomepageWidget(ClusterHomepageWidget::Popup);
    QPointer<ClusterHomepageWidget> guard(popup);
    const QString address = QStringLiteral("http://127.0.0.1:1/web/client/doc/3");
    popup->reset(Class5, address);
    QCOMPARE(popup->webView()->url(), QUrl(address));
    QTRY_VERIFY(!popup->isLoading());
    QSignalSpy spy(ImSignalObject::instance(), &ImSignalObject::signalClusterHomepageTitleChanged);
    call(*popup, QStringLiteral("changeTitle"), QStringLiteral("{\"title\":\"Plan\"}"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(1).toString(), QStringLiteral("Plan"));
    // changeTitle is checked only for the signal it emits. The title is then set by the test
    // itself, in the place of whoever listens to that signal.
    popup->setTitle(QStringLiteral("Plan"));
    QCOMPARE(popup->title(), QStringLiteral("Plan"));
    popup->close();
    // QPointer turns null once the widget is destroyed. That happens after close() has returned,
    // so the event loop needs time to run.
    QTRY_VERIFY(guard.isNull());
}

// The columns follow one download: the address, the name the dialog proposes, the name the user
// enters, the name used for saving, and the dialog's first filter. The suffix comes from the
// address, so "report.pdf" and the entry "summary" give "summary.pdf".
void TestClusterHomepage::aDownloadIsSavedWhereTheUserChose_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("proposedName");
    QTest::addColumn<QString>("chosenName");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QString>("filter");
    QTest::newRow("suffix added") << "http://127.0.0.1:1/web/files/report.pdf" << "report.pdf" << "summary"
                                  << "summary.pdf" << "ID_XFiles (*.pdf)";
    // The user agreed to replace "summary", not the "summary.pdf" beside it.
    QTest::newRow("suffix added beside a file") << "http://127.0.0.1:1/web/files/report.pdf" << "report.pdf"
                                                << "kept" << "kept(1).pdf" << "ID_XFiles (*.pdf)";
    // The entry already ends in the download's suffix, so nothing is added; "summary.pdf.pdf"
    // would be wrong.
    QTest::newRow("suffix kept") << "http://127.0.0.1:1/web/files/report.pdf" << "report.pdf" << "summary.pdf"
                                 << "summary.pdf" << "ID_XFiles (*.pdf)";
    QTest::newRow("no suffix") << "http://127.0.0.1:1/web/files/notes" << "notes" << "mine" << "mine"
                               << "ID_XFiles (*)";
    // The digits after the dot do not count as a file type. The filter stays "*" and "mine" gets
    // no ".2024" appended.
    QTest::newRow("number suffix") << "http://127.0.0.1:1/web/files/v.2024" << "v.2024" << "mine" << "mine"
                                   << "ID_XFiles (*)";
    // An address's file name is what follows its last "/", decoded; other separators are
    // replaced, as on every save road.
    QTest::newRow("encoded folders") << "http://127.0.0.1:1/web/files/..%2F..%2Fevil.txt" << "evil.txt"
                                     << "evil" << "evil.txt" << "ID_XFiles (*.txt)";
    // "%5C" decodes to a backslash, a folder separator on Windows. It becomes an underscore, so
    // "a%5Cb.txt" is proposed as "a_b.txt" and cannot point into a folder "a".
    QTest::newRow("encoded backslash") << "http://127.0.0.1:1/web/files/a%5Cb.txt" << "a_b.txt" << "b.txt"
                                       << "b.txt" << "ID_XFiles (*.txt)";
    // "%2E%2E" decodes to "..", which means the parent folder and not a file. The proposed name
    // falls back to a single underscore.
    QTest::newRow("encoded dots only") << "http://127.0.0.1:1/web/files/%2E%2E" << "_" << "mine" << "mine"
                                       << "ID_XFiles (*)";
    // Windows reserves "aux" as a device name even with a suffix behind it, so an underscore is
    // put in front. The entered name "mine" needs no such change.
    QTest::newRow("a device's name") << "http://127.0.0.1:1/web/files/aux.pdf" << "_aux.pdf" << "mine"
                                     << "mine.pdf" << "ID_XFiles (*.pdf)";
    // The address has 300 letters and ".pdf", 304 characters in all. The proposal is cut to 251
    // letters plus the 4 of the suffix, 255 together, so the shortening takes from the stem and
    // keeps the file type.
    QTest::newRow("too long for a name") << "http://127.0.0.1:1/web/files/" + QString(300, 'a') + ".pdf"
                                         << QString(251, 'a') + ".pdf" << "mine" << "mine.pdf" << "ID_XFiles (*.pdf)";
}

void TestClusterHomepage::aDownloadIsSavedWhereTheUserChose()
{
    QFETCH(QString, url);
    QFETCH(QString, proposedName);
    QFETCH(QString, chosenName);
    QFETCH(QString, savedName);
    QFETCH(QString, filter);
    QTemporaryDir folder;
    // The dialog starts in this stored folder. The temporary folder keeps the test's files away
    // from the user's own and is removed when the function ends.
    KivSettings::instance(QString())->setSaveAsFilesPath(folder.path());
    addClass();
    ClusterHomepageWidget page(ClusterHomepageWidget::Embedded);
    page.reset(Class5, QString());
    QTRY_VERIFY(!page.isLoading());

    // This has to exist before the first download request, since it answers the file dialog. With
    // no answer prepared, that first dialog counts as cancelled.
    ModalAnswerer answers;
    QSignalSpy downloads(FileTransferState::instance(), &FileTransferState::signalAddDownloadFile);
    // Cancelled first: nothing is downloaded.
    page.webView()->webPage()->requestDownload(url);
    QCOMPARE(downloads.count(), 0);

    // The chosen folder differs from the stored one on purpose; otherwise the last check could not
    // tell whether the choice was remembered.
    const QString chosen = folder.path() + QStringLiteral("/sub/") + chosenName;
    QVERIFY(QDir().mkpath(folder.path() + QStringLiteral("/sub")));
    // The file exists in each row but matters only where the user enters "kept": with the suffix
    // added, that name would hit "kept.pdf", so the download has to go to "kept(1).pdf".
    QFile kept(folder.path() + QStringLiteral("/sub/kept.pdf"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    answers.answerFiles({chosen});
    page.webView()->webPage()->requestDownload(url);
    QCOMPARE(answers.fileRequests().size(), 2);
    const KivModal::FileRequest request = answers.fileRequests().last();
    // Both dialogs were recorded, and this is the second. It still starts in the original folder,
    // so the cancelled one did not change the stored path.
    QCOMPARE(request.dir, folder.path() + QLatin1Char('/') + proposedName);
    QCOMPARE(request.filter, filter + QStringLiteral(";;ID_AllFiles (*)"));
    QCOMPARE(downloads.count(), 1);
    QCOMPARE(downloads.first().at(0).toString(), url);
    QCOMPARE(downloads.first().at(1).toString(), folder.path() + QStringLiteral("/sub/") + savedName);
    // Only the folder of the chosen file is remembered, without the file name, so the next dialog
    // can put its own proposed name behind it.
    QCOMPARE(KivSettings::instance(QString())->getSaveAsFilesPath(), folder.path() + QStringLiteral("/sub"));
}

void TestClusterHomepage::theMaximiseButtonFollowsTheWindowState()
{
    addClass();
    ClusterHomepageWidget popup(ClusterHomepageWidget::Popup);
    // This pop-up lives on the stack. With the attribute left on, closing it would delete an
    // object that was not created with new.
    popup.setAttribute(Qt::WA_DeleteOnClose, false);
    auto *maxButton = popup.findChild<QPushButton *>(QStringLiteral("maxButton"));
    QVERIFY(maxButton);
    popup.setWindowState(Qt::WindowMaximized);
    QCOMPARE(maxButton->toolTip(), QStringLiteral("ID_Restore"));
    // Both flags are set at once here. Full screen wins over maximised, so the button goes back to
    // offering "ID_max"; testing the maximised flag alone would give the wrong tooltip.
    popup.setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen);
    QCOMPARE(maxButton->toolTip(), QStringLiteral("ID_max"));
    popup.setWindowState(Qt::WindowNoState);
    QCOMPARE(maxButton->toolTip(), QStringLiteral("ID_max"));
}

QTEST_MAIN(TestClusterHomepage)
#include "tst_clusterhomepage.moc"
