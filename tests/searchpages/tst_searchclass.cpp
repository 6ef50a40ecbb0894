// The class search page and the header of the search pages: the title, the button, searches
// typed or handed over, with and without usage events, every kind of answer, the class tip of an
// outside link, answers that come late or out of order, and the focus request.
#include "EngineFixture.h"
#include "EnglishTexts.h"
#include "LogCapture.h"
#include "SearchPageLookups.h"
#include "PaintRecorder.h"

#include <KivChat/mainwindow/SearchClassWidget.h>
#include <KivChat/mainwindow/SearchWidgetHeader.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivProfileCards/OpenCourseInfoWidget.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivTrack.h>

#include "ClusterBuilder.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace SearchPageLookups;

namespace {

constexpr quint64 Course = 80321;
const QString CourseText = QStringLiteral("80321");
const QString LinkUrl = QStringLiteral("https://lms.example.org/course/80321");

// Qt returns the id itself when no translation is installed, so the texts must be in place before
// a comparison with this means anything.
QString english(const char *id)
{
    return QCoreApplication::translate("KivChat", id);
}

QLabel *tip(const QWidget *page)
{
    return page->findChild<QLabel *>(QStringLiteral("tipLabel"));
}

// Found by type, not by object name, so this relies on the page having one such card. The card
// exists from the start, also while another page of the stack is shown.
OpenCourseInfoWidget *card(const QWidget *page)
{
    return page->findChild<OpenCourseInfoWidget *>();
}

// The tips the page shows while the event loop turns, each once, in order.
QStringList tipsShown(const QWidget *page)
{
    // The page is sampled after each pass of the event loop, and a text is added only if it
    // differs from the one added last. A tip replaced within a single pass would not be seen.
    QStringList shown;
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        if (stack(page)->currentIndex() == SearchClassWidget::TipPage
            && (shown.isEmpty() || shown.last() != tip(page)->text()))
            shown << tip(page)->text();
    }
    return shown;
}

QStringList trackedEvents()
{
    QStringList names;
    for (const TrackEvent &event : KivTrack::instance()->events())
        names << event.name;
    return names;
}

} // namespace

class TestSearchClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void headerTitle_data();
    void headerTitle();
    void buttonFollowsTheText_data();
    void buttonFollowsTheText();
    void trackingOnlyFromTheUser_data();
    void trackingOnlyFromTheUser();
    void answers_data();
    void answers();
    void linkSearchFound();
    void linkErrorLooksUpTheClass_data();
    void linkErrorLooksUpTheClass();
    void answersOutOfOrder();
    void randomSearchesAndAnswers();
    void editAfterSearch();
    void blankSearchShowsBlank();
    void hiddenPageStartsBlank();
    void focusOnNextTurn();
    void noFocusAfterDestruction();
};

void TestSearchClass::initTestCase()
{
    // Has to come before the tests, since they compare the page with translated texts.
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

void TestSearchClass::init()
{
    // Answers, held requests, tracked events and recorded calls live outside the pages, so they
    // are cleared before each test and each row.
    EngineFixture::reset();
}

void TestSearchClass::headerTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<bool>("elided");

    // Two blanks and a tab are each reduced to one blank, while the ampersand stays in the label's
    // text as one character.
    QTest::newRow("an ampersand") << QStringLiteral("Maths  &\tPhysics") << QStringLiteral("Maths & Physics") << false;
    // Twelve repeats of 12 characters make 144, far more than fits, so the end is cut and replaced
    // by an ellipsis.
    QTest::newRow("longer than the room") << QStringLiteral("Year 9 & 10 ").repeated(12)
                                          << QStringLiteral("Year 9 & 10 Year 9 & 10") << true;
}

void TestSearchClass::headerTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, shownStart);
    QFETCH(bool, elided);
    SearchWidgetHeader header;
    header.setTitle(title);
    auto *label = header.findChild<QLabel *>(QStringLiteral("title"));
    QFont font = label->font();
    // The size is set by hand so that the text is measured at the size the header uses for its
    // title, whatever size the label's font reports.
    font.setPixelSize(SearchWidgetHeader::TitlePixelSize);
    const QFontMetrics metrics(font);
    QVERIFY(label->text().startsWith(shownStart));
    QCOMPARE(label->text().endsWith(QChar(0x2026)), elided);
    QVERIFY(metrics.horizontalAdvance(label->text()) <= SearchWidgetHeader::TitleWidth);
    // The label is exactly as wide as its text, so the width follows the title after cutting
    // instead of staying at the maximum.
    QCOMPARE(label->width(), metrics.horizontalAdvance(label->text()));

    // What is painted is the title as the user reads it: one ampersand, not two.
    PaintRecorder device(QSize(SearchWidgetHeader::TitleWidth + 40, 60));
    label->render(&device);
    // The text may be painted in several pieces, so they are joined before they are compared.
    const QString painted = device.textStrings().join(QString());
    QVERIFY2(painted.startsWith(shownStart), qPrintable(painted));
    QVERIFY(!painted.contains(QStringLiteral("&&")));
}

void TestSearchClass::buttonFollowsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank") << QStringLiteral(" \t ") << false;
    QTest::newRow("one character") << QStringLiteral(" 8") << true;
}

void TestSearchClass::buttonFollowsTheText()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    SearchClassWidget page;
    QVERIFY(!button(&page)->isEnabled());
    // Typing something first proves the button was enabled, so a disabled button at the end is the
    // effect of the later text and not the state the page began with. In the empty row it is
    // clear() alone that disables it.
    QTest::keyClicks(field(&page), QStringLiteral("12"));
    QVERIFY(button(&page)->isEnabled());
    field(&page)->clear();
    QTest::keyClicks(field(&page), text);
    QCOMPARE(button(&page)->isEnabled(), enabled);
}

void TestSearchClass::trackingOnlyFromTheUser_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("events");

    const QStringList both{QStringLiteral("JoinClassClick"), QStringLiteral("SearchBehavior")};
    QTest::newRow("handed over") << QStringLiteral("default") << QStringList();
    QTest::newRow("handed over by a link") << QStringLiteral("link") << QStringList();
    QTest::newRow("the button") << QStringLiteral("button") << both;
    QTest::newRow("Enter") << QStringLiteral("enter") << both;
    // A click is tracked here, but a search that carries a link sends no SearchBehavior event.
    QTest::newRow("the button after a link") << QStringLiteral("link button")
                                             << QStringList{QStringLiteral("JoinClassClick")};
}

void TestSearchClass::trackingOnlyFromTheUser()
{
    QFETCH(QString, how);
    QFETCH(QStringList, events);
    // The capital letters make the lower-casing visible. They also keep the text from being a
    // number, and a request is still made for it.
    const QString typed = QStringLiteral("80321AB");
    SearchClassWidget page;
    LogCapture log;
    if (how == QLatin1String("default")) {
        page.setDefaultText(typed);
    } else if (how.startsWith(QLatin1String("link"))) {
        page.setDefaultText(typed, LinkUrl, Course, {});
        // Calls the search directly with the link's data and true as the last argument. That
        // argument is what makes the difference to setDefaultText(), which tracks nothing.
        if (how.endsWith(QLatin1String("button")))
            page.onSearch(LinkUrl, Course, {}, true);
    } else {
        QTest::keyClicks(field(&page), typed);
        if (how == QLatin1String("button"))
            button(&page)->click();
        else
            QTest::keyClick(field(&page), Qt::Key_Return);
    }
    QCOMPARE(trackedEvents(), events);
    // At least one, because the row with the button after a link searches twice.
    QVERIFY(OpenCourseInfoWidget::recorder().count(QStringLiteral("requestOpenCourse")) >= 1);
    // The rows without events stop here: first() needs a list that is not empty.
    if (events.isEmpty())
        return;
    const TrackEvent click = KivTrack::instance()->events(QStringLiteral("JoinClassClick")).first();
    QCOMPARE(click.properties.value(QStringLiteral("tab_name")).toString(), QString::fromUtf8("搜索"));
    QCOMPARE(log.containing(QStringLiteral("KivTrack Search JoinClassClick")).size(), 1);
    // The typed text reaches the tracker, lower-cased, and never the log.
    QVERIFY(log.containing(typed).isEmpty() && log.containing(typed.toLower()).isEmpty());
    // The row with the button after a link has one event, so there is no SearchBehavior to read.
    if (events.size() < 2)
        return;
    const TrackEvent behaviour = KivTrack::instance()->events(QStringLiteral("SearchBehavior")).first();
    QCOMPARE(behaviour.properties.value(QStringLiteral("search_page")).toString(), QString::fromUtf8("加入班级页"));
    QCOMPARE(behaviour.properties.value(QStringLiteral("text_info")).toString(), typed.toLower());
}

void TestSearchClass::answers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("networkError");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("tipText");

    // Error number 1 together with network error 0 is the answer that shows the card; the other
    // combinations below lead to the tip page.
    QTest::newRow("found") << CourseText << 0 << 1 << int(SearchClassWidget::CardPage) << QString();
    // The expected text comes from the same conversion the page's answer goes through, so these
    // rows check that the page shows that text and not how it is worded.
    for (int errorNo : {829, 130, 304, 1031})
        QTest::addRow("error %d", errorNo) << CourseText << 0 << errorNo << int(SearchClassWidget::TipPage)
                                           << WebProxyError::convertGetOpenCourseInfoError(0, errorNo);
    QTest::newRow("error 5") << CourseText << 0 << 5 << int(SearchClassWidget::TipPage)
                             << english("ID_SearchClass_NotFound");
    // The network error takes part in the conversion too. With error number 0, as in the next row,
    // the page falls back to its general text.
    QTest::newRow("no network, error 1031") << CourseText << 7 << 1031 << int(SearchClassWidget::TipPage)
                                            << WebProxyError::convertGetOpenCourseInfoError(7, 1031);
    QTest::newRow("no network") << CourseText << 7 << 0 << int(SearchClassWidget::TipPage)
                                << english("ID_SearchClass_NotFound");
    // Not a number: course 0, which nobody set.
    QTest::newRow("letters") << QStringLiteral("class") << 0 << 1 << int(SearchClassWidget::TipPage)
                             << english("ID_SearchClass_NotFound");
}

void TestSearchClass::answers()
{
    QFETCH(QString, text);
    QFETCH(int, networkError);
    QFETCH(int, errorNo);
    QFETCH(int, page);
    QFETCH(QString, tipText);
    // The answer is registered for course 80321 only, so the row with letters, which searches for
    // course 0, does not get it.
    OpenCourseInfoWidget::setOpenCourseAnswer(Course, networkError, errorNo, QStringLiteral("Maths 9"));
    SearchClassWidget widget;
    widget.setDefaultText(text);
    // The answer comes on a later turn of the event loop, so right after the search the page is
    // still blank.
    QCOMPARE(stack(&widget)->currentIndex(), int(SearchClassWidget::BlankPage));
    settle();
    QCOMPARE(stack(&widget)->currentIndex(), page);
    if (page == SearchClassWidget::CardPage) {
        QCOMPARE(card(&widget)->target(), Course);
        QVERIFY(!card(&widget)->wechatCallBackInfo());
    } else {
        QCOMPARE(tip(&widget)->text(), tipText);
        // A failed search leaves the card untouched, here at 0 because no course was ever shown.
        QCOMPARE(card(&widget)->target(), quint64(0));
    }
    // An ordinary search never asks for the class.
    QCOMPARE(ContactsEngine::instance()->recorder().count(QStringLiteral("findClusterInfo")), 0);
}

void TestSearchClass::linkSearchFound()
{
    OpenCourseInfoWidget::setOpenCourseAnswer(Course, 0, 1);
    auto data = QSharedPointer<QVariant>::create(QStringLiteral("state-7"));
    SearchClassWidget page;
    // The link's course, 4455, differs from the searched one, 80321, so the checks can tell them
    // apart: the card shows the course from the text, while the call-back information carries the
    // one from the link.
    page.setDefaultText(CourseText, LinkUrl, 4455, data);
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::CardPage));
    QCOMPARE(card(&page)->target(), Course);
    const std::shared_ptr<WechatCallBackInfo> info = card(&page)->wechatCallBackInfo();
    QVERIFY(info);
    QVERIFY(info->isCallBack);
    QCOMPARE(info->courseId, quint64(4455));
    QCOMPARE(info->url, LinkUrl);
    // Compares the pointers, so the card must hold the same object that was handed over and not an
    // equal copy.
    QCOMPARE(info->data, data);
    QCOMPARE(card(&page)->opButtonText(), english("ID_JoinClass_View_Content"));

    // An ordinary search afterwards hands the card no call-back information.
    page.setDefaultText(QStringLiteral("80321 "));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::CardPage));
    QVERIFY(!card(&page)->wechatCallBackInfo());
}

void TestSearchClass::linkErrorLooksUpTheClass_data()
{
    QTest::addColumn<QString>("known");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<bool>("classTip");

    QTest::newRow("a class in use") << QStringLiteral("state 0") << 829 << true;
    // With the next row this marks the border: only state 255 is treated as dissolved, and 254
    // still gives the class tip.
    QTest::newRow("a class in state 254") << QStringLiteral("state 254") << 829 << true;
    QTest::newRow("a dissolved class") << QStringLiteral("state 255") << 829 << false;
    QTest::newRow("no class") << QStringLiteral("none") << 829 << false;
    QTest::newRow("the lookup fails") << QStringLiteral("failure") << 829 << false;
    // The class is known and in use, but only error 829 leads to a lookup, so the first tip stays.
    QTest::newRow("another error") << QStringLiteral("state 0") << 1031 << false;
}

void TestSearchClass::linkErrorLooksUpTheClass()
{
    QFETCH(QString, known);
    QFETCH(int, errorNo);
    QFETCH(bool, classTip);
    const quint64 linkCourse = 4455;
    const ClusterID linkClass(linkCourse, ClusterType::Course);
    // The row's text carries the state behind the six characters of "state ": "state 254" gives
    // 254. The row "none" matches neither condition, so the lookup finds no class.
    if (known.startsWith(QLatin1String("state")))
        ContactsEngine::instance()->addCluster(
            ClusterBuilder(linkClass).named(QStringLiteral("Class <b>7B</b>")).status(known.mid(6).toInt()));
    if (known == QLatin1String("failure"))
        ContactsEngine::instance()->setClusterLookupFailure(linkClass, QStringLiteral("timed out"));
    OpenCourseInfoWidget::setOpenCourseAnswer(Course, 0, errorNo);
    SearchClassWidget page;
    LogCapture log;
    page.setDefaultText(CourseText, LinkUrl, linkCourse, {});

    // The tip for the error is shown first in every row. Where the lookup finds a usable class, a
    // second tip with its name takes over; otherwise the first one remains.
    QStringList expected{WebProxyError::convertGetOpenCourseInfoError(0, errorNo)};
    if (classTip)
        expected << english("ID_SearchClass_Wechat_Invoke").arg(QStringLiteral("Class <b>7B</b>"));
    QCOMPARE(tipsShown(&page), expected);
    // One lookup for error 829, whatever it finds, and none for another error.
    QCOMPARE(ContactsEngine::instance()->recorder().count(QStringLiteral("findClusterInfo")), errorNo == 829 ? 1 : 0);
    // The name is shown as the server wrote it, never as markup.
    QCOMPARE(tip(&page)->textFormat(), Qt::PlainText);
    // A failed lookup shows the user nothing new; its only trace is one line in the log.
    if (known == QLatin1String("failure"))
        QCOMPARE(log.containing(QStringLiteral("class lookup failed")).size(), 1);
}

void TestSearchClass::answersOutOfOrder()
{
    // From here an answer arrives only when the test releases it by course number. The release
    // returns true if such a request was waiting, so the QVERIFY around it also proves that the
    // search asked.
    OpenCourseInfoWidget::holdOpenCourseRequests(true);
    OpenCourseInfoWidget::setOpenCourseAnswer(101, 0, 1);
    OpenCourseInfoWidget::setOpenCourseAnswer(202, 0, 1);
    OpenCourseInfoWidget::setOpenCourseAnswer(303, 0, 5);
    SearchClassWidget page;

    // The latest search's answer first: the older one, coming after it, changes nothing.
    page.setDefaultText(QStringLiteral("101"));
    page.setDefaultText(QStringLiteral("202"));
    QVERIFY(OpenCourseInfoWidget::answerHeldOpenCourseRequest(202));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::CardPage));
    QCOMPARE(card(&page)->target(), quint64(202));
    QVERIFY(OpenCourseInfoWidget::answerHeldOpenCourseRequest(101));
    settle();
    QCOMPARE(card(&page)->target(), quint64(202));

    // The older answer first: dropped, the page waits for the latest one.
    page.setDefaultText(QStringLiteral("101"));
    page.setDefaultText(QStringLiteral("303"));
    QVERIFY(OpenCourseInfoWidget::answerHeldOpenCourseRequest(101));
    settle();
    // Course 101 has a card answer, so a page that took it would show the card here. Blank means
    // it is still waiting for 303.
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::BlankPage));
    QVERIFY(OpenCourseInfoWidget::answerHeldOpenCourseRequest(303));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::TipPage));
    // The tip page does not clear the card: it keeps the last course it showed.
    QCOMPARE(card(&page)->target(), quint64(202));
}

// Searches typed or handed over, edits and answers released in any order, from a fixed seed:
// after every step the page shows what the latest search's answer says, or the blank page while
// it is awaited or after an edit; every other answer changes nothing.
void TestSearchClass::randomSearchesAndAnswers()
{
    // A request not yet answered, with the number of the search that made it. The number is needed
    // because one course can be searched several times, and only the latest of those searches
    // counts.
    struct Held
    {
        quint64 courseId;
        int search;
    };
    // Course 404 gets no answer of its own and, like numbers shortened by a backspace, ends on the
    // tip page.
    const QVector<quint64> courses{101, 202, 303, 404};
    OpenCourseInfoWidget::setOpenCourseAnswer(101, 0, 1);
    OpenCourseInfoWidget::setOpenCourseAnswer(202, 0, 1031);
    OpenCourseInfoWidget::setOpenCourseAnswer(303, 0, 5);
    OpenCourseInfoWidget::holdOpenCourseRequests(true);
    SearchClassWidget page;
    // The fixed seed makes a failing run repeat step for step.
    QRandomGenerator random(4907);
    QVector<Held> held;
    // Search numbers start at 1, so 0 matches no held request and an edit makes all of them stale.
    int latest = 0;  // the number of the search whose answer may be shown; 0 after an edit
    int searches = 0;
    int expectedPage = SearchClassWidget::BlankPage;
    quint64 expectedCard = 0;
    for (int step = 0; step < 300; ++step) {
        const int what = random.bounded(4);
        // Enter on an empty field would make no request, and the list of held ones would no longer
        // match, so that case becomes a search handed over instead.
        if (what == 0 || (what == 1 && field(&page)->text().isEmpty())) {
            const quint64 course = courses.at(random.bounded(courses.size()));
            page.setDefaultText(QString::number(course));
            latest = ++searches;
            held.append({course, latest});
            expectedPage = SearchClassWidget::BlankPage;
        } else if (what == 1) {
            QTest::keyClick(field(&page), Qt::Key_Return);
            latest = ++searches;
            // The field may hold a shortened number, such as 20 after a backspace on 202, so the
            // course is read from the text.
            held.append({field(&page)->text().toULongLong(), latest});
            expectedPage = SearchClassWidget::BlankPage;
        } else if (what == 2) {
            QTest::keyClick(field(&page), Qt::Key_Backspace);
            // A backspace in an empty field changes nothing on the page. The expectation is right
            // for it as well: a field gets empty only by edits, so latest is 0 and the page blank
            // already.
            if (latest != 0 || expectedPage != SearchClassWidget::BlankPage) {
                latest = 0;
                expectedPage = SearchClassWidget::BlankPage;
            }
        } else if (!held.isEmpty()) {
            const quint64 course = held.at(random.bounded(held.size())).courseId;
            // The stand-in answers the oldest request for the course first.
            int index = 0;
            // Ends without a bounds check because course was taken from this same list. With
            // searches 1 and 2 both for 101, index 0 is found, which is search 1; as latest is 2,
            // the expectation stays as it was.
            while (held.at(index).courseId != course)
                ++index;
            const Held answered = held.takeAt(index);
            QVERIFY(OpenCourseInfoWidget::answerHeldOpenCourseRequest(course));
            settle();
            if (answered.search == latest) {
                // Only 101 has an answer that shows a card. The expected card is left alone
                // otherwise, as a tip does not change the card's course.
                expectedPage = course == 101 ? SearchClassWidget::CardPage : SearchClassWidget::TipPage;
                if (course == 101)
                    expectedCard = course;
            }
        }
        // Checked after every step, also those without settle(): a search or an edit has to blank
        // the page at once.
        QCOMPARE(stack(&page)->currentIndex(), expectedPage);
        QCOMPARE(card(&page)->target(), expectedCard);
    }
}

void TestSearchClass::editAfterSearch()
{
    OpenCourseInfoWidget::setOpenCourseAnswer(Course, 0, 1);
    SearchClassWidget page;
    page.setDefaultText(CourseText);
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::CardPage));

    // One more character: the blank page until the next search.
    QTest::keyClick(field(&page), Qt::Key_4);
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::BlankPage));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::BlankPage));

    // An answer that comes after an edit is dropped: no card for course 0, nor for the old one.
    OpenCourseInfoWidget::holdOpenCourseRequests(true);
    page.setDefaultText(QStringLiteral("9911"));
    // Leaves 991 in the field while the request for 9911 is still held.
    QTest::keyClick(field(&page), Qt::Key_Backspace);
    QVERIFY(OpenCourseInfoWidget::answerHeldOpenCourseRequest(9911));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::BlankPage));
    // The card keeps the course of the first search, neither 9911 nor 0.
    QCOMPARE(card(&page)->target(), Course);
}

void TestSearchClass::blankSearchShowsBlank()
{
    OpenCourseInfoWidget::setOpenCourseAnswer(Course, 0, 5);
    SearchClassWidget page;
    page.setDefaultText(CourseText);
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::TipPage));
    // The tip page is showing before this, so the blank page checked below is a real change.
    field(&page)->setText(QStringLiteral("   "));
    QTest::keyClick(field(&page), Qt::Key_Return);
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::BlankPage));
    // The one request is from the first search: three blanks ask for nothing and, as the next
    // check shows, are not tracked either.
    QCOMPARE(OpenCourseInfoWidget::recorder().count(QStringLiteral("requestOpenCourse")), 1);
    QCOMPARE(trackedEvents(), QStringList());
}

void TestSearchClass::hiddenPageStartsBlank()
{
    OpenCourseInfoWidget::setOpenCourseAnswer(Course, 0, 1);
    SearchClassWidget page;
    page.setDefaultText(CourseText);
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::CardPage));
    // The same number again, while the page is hidden: blank at once, then the answer.
    OpenCourseInfoWidget::holdOpenCourseRequests(true);
    // The text in the field stays the same, so the blank page has to come from the new search and
    // not from an edit. Holding the request gives time to see it before the answer.
    page.setDefaultText(CourseText);
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::BlankPage));
    QVERIFY(OpenCourseInfoWidget::answerHeldOpenCourseRequest(Course));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchClassWidget::CardPage));
}

void TestSearchClass::focusOnNextTurn()
{
    SearchClassWidget page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(page.focusWidget() != field(&page));
    page.setSearchLineEditFocus();
    // The call only asks for the focus; it is given when the event loop turns. Checking before and
    // after settle() shows that delay.
    QVERIFY(page.focusWidget() != field(&page));
    settle();
    QCOMPARE(page.focusWidget(), field(&page));
}

void TestSearchClass::noFocusAfterDestruction()
{
    // The window outlives the page, so there is still a widget whose focus can be read after the
    // page is deleted.
    QWidget window;
    auto *page = new SearchClassWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    page->setSearchLineEditFocus();
    // The focus request is still waiting at this point. It must not run on the deleted page, so
    // the window ends with no focus widget at all.
    delete page;
    settle();
    QCOMPARE(window.focusWidget(), nullptr);
}

// Creates the application object that widgets need, then runs the private slots in the order they
// are declared.
QTEST_MAIN(TestSearchClass)
#include "tst_searchclass.moc"
