// The public-course search page: the serial number sent lower-cased, what each answer shows by
// role and lesson state, answers left to a detail view that searches itself, one entry at most,
// failures of older searches, the entry closing with its view, and the list's height.
#include "EngineFixture.h"
#include "EnglishTexts.h"
#include "LogCapture.h"
#include "SearchPageLookups.h"

#include <KivChat/mainwindow/SearchPublicCourseWidget.h>
#include <KivCourse/PublicLessonDetailDialog.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/KivScrollArea.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace KivEngine;
using namespace SearchPageLookups;

namespace {

// Already lower case, so it equals what the page must send when "PK7Q2" is handed over or typed.
const QString Serial = QStringLiteral("pk7q2");

// With the defaults, role 1 and lesson state 0, the page shows this course. Tests pass role 3 or
// lesson state 3 to get an answer that counts as not found.
PublicCourseSearchResult publicCourse(const QString &serial, int role = 1, quint8 lessonState = 0)
{
    PublicCourseSearchResult result;
    result.school.schoolId = 31;
    result.school.name = QStringLiteral("North School");
    result.course.schoolId = 31;
    result.course.courseId = 7702;
    result.course.name = QStringLiteral("Open astronomy");
    result.lesson.classId = 99021;
    result.lesson.name = QStringLiteral("The night sky");
    result.lesson.state = lessonState;
    result.serialNumber = serial;
    result.role = role;
    return result;
}

KivScrollArea *scrollArea(const QWidget *page)
{
    return page->findChild<KivScrollArea *>();
}

// The detail views of the list that are still shown (a view's entry may have closed).
QList<PublicLessonDetailDialog *> shownDetails(const QWidget *page)
{
    QList<PublicLessonDetailDialog *> shown;
    for (auto *view : scrollArea(page)->widget()->findChildren<PublicLessonDetailDialog *>()) {
        // isHidden asks about the entry itself, so entries on a page that was never shown still
        // count. isVisible would be false for all of those.
        if (!view->parentWidget()->isHidden())
            shown << view;
    }
    return shown;
}

// Counts layout items whether or not their widgets are hidden, so it also catches a closed entry
// that was left behind, which shownDetails passes over. An empty list gives 0.
int entries(const QWidget *page)
{
    return scrollArea(page)->widget()->layout()->count();
}

} // namespace

class TestSearchPublicCourse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void serialSentLowerCased();
    void trackingOnlyFromTheUser_data();
    void trackingOnlyFromTheUser();
    void roleAndLessonState_data();
    void roleAndLessonState();
    void answerWhileTheViewSearches();
    void twoAnswersLeaveOneEntry();
    void failures();
    void randomSearchesAndAnswers();
    void viewDestructionClosesItsEntry();
    void editAfterSearch();
    void removalsChangeNothing();
    void hiddenPageStartsEmpty();
    void listHeightFollowsThePage_data();
    void listHeightFollowsThePage();
    void focusOnNextTurn();
};

// Runs once before all tests. If the check fails, Qt Test runs none of them.
void TestSearchPublicCourse::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

// Runs before every test and again before every data row. The tests rely on it: several leave
// searches held, and trackingOnlyFromTheUser compares the complete list of events, so events from
// the row before would make it fail.
void TestSearchPublicCourse::init()
{
    EngineFixture::reset();
}

void TestSearchPublicCourse::serialSentLowerCased()
{
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial));
    SearchPublicCourseWidget page;
    page.setDefaultText(QStringLiteral("PK7Q2"), false);
    // Read before settle, because the request must go out within setDefaultText itself. Only the
    // answer needs the event loop.
    const QList<EngineCall> calls = CourseEngine::instance()->recorder().calls(QStringLiteral("searchPublicCourse"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.first().toString(), Serial);
    settle();
    QCOMPARE(shownDetails(&page).size(), 1);
    QCOMPARE(shownDetails(&page).first()->result().course.courseId, quint64(7702));

    // Someone else's search of the same course with capitals: not this page's answer.
    QVERIFY(CourseEngine::instance()->searchPublicCourse(QStringLiteral("PK7Q2")));
    // The view must survive as the same object, not just be followed by an equal one. Had the page
    // taken this answer, it would have replaced the view, the guarded pointer would be null and
    // the comparison below would fail.
    QPointer<PublicLessonDetailDialog> shown = shownDetails(&page).first();
    settle();
    QCOMPARE(shownDetails(&page), QList<PublicLessonDetailDialog *>{shown.data()});
}

void TestSearchPublicCourse::trackingOnlyFromTheUser_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("events");

    // The order matters, since the recorded names are compared as a list: the click comes before
    // the search behaviour.
    const QStringList both{QStringLiteral("JoinPublicClassClick"), QStringLiteral("SearchBehavior")};
    QTest::newRow("handed over") << QStringLiteral("default") << QStringList();
    QTest::newRow("the button") << QStringLiteral("button") << both;
    QTest::newRow("Enter") << QStringLiteral("enter") << both;
}

void TestSearchPublicCourse::trackingOnlyFromTheUser()
{
    QFETCH(QString, how);
    QFETCH(QStringList, events);
    SearchPublicCourseWidget page;
    // Declared before the search starts, so that what the search logs and what its answer logs
    // later can both be checked.
    LogCapture log;
    if (how == QLatin1String("default")) {
        // The one test that passes true as the second argument; even then no event may be
        // recorded.
        page.setDefaultText(QStringLiteral("PK7Q2"), true);
    } else {
        QTest::keyClicks(field(&page), QStringLiteral("PK7Q2"));
        if (how == QLatin1String("button"))
            button(&page)->click();
        else
            QTest::keyClick(field(&page), Qt::Key_Enter);
    }
    QStringList names;
    for (const TrackEvent &event : KivTrack::instance()->events())
        names << event.name;
    QCOMPARE(names, events);
    // A search handed over has no events, and first() on the empty lists below would assert.
    if (events.isEmpty())
        return;
    const TrackEvent click = KivTrack::instance()->events(QStringLiteral("JoinPublicClassClick")).first();
    // The tracked values are expected in Chinese although initTestCase installs EnglishTexts, so
    // they do not follow the texts of the interface.
    QCOMPARE(click.properties.value(QStringLiteral("tab_name")).toString(), QString::fromUtf8("搜索"));
    QCOMPARE(log.containing(QStringLiteral("KivTrack Search JoinPublicClassClick")).size(), 1);
    const TrackEvent behaviour = KivTrack::instance()->events(QStringLiteral("SearchBehavior")).first();
    QCOMPARE(behaviour.properties.value(QStringLiteral("search_page")).toString(), QString::fromUtf8("加入公开课"));
    // "PK7Q2" was typed, but the event carries the lower-cased text, the same as the one sent to
    // the engine.
    QCOMPARE(behaviour.properties.value(QStringLiteral("text_info")).toString(), Serial);
    settle();
    // The event may carry the serial number, the log may not, in either spelling. The settle
    // before it brings in whatever handling the answer logs.
    QVERIFY(log.containing(Serial).isEmpty() && log.containing(QStringLiteral("PK7Q2")).isEmpty());
}

void TestSearchPublicCourse::roleAndLessonState_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("lessonState");
    QTest::addColumn<bool>("shown");

    // Only roles 1 and 129 are shown, and only while the lesson state is below 3. State 200 checks
    // that everything from 3 up counts as ended, not just 3 itself. The last two rows use state 0,
    // so it is the role alone that turns them down.
    QTest::newRow("a student, not started") << 1 << 0 << true;
    QTest::newRow("a student, in class") << 1 << 2 << true;
    QTest::newRow("role 129, in class") << 129 << 2 << true;
    QTest::newRow("a student, ended") << 1 << 3 << false;
    QTest::newRow("role 129, ended") << 129 << 3 << false;
    QTest::newRow("role 129, past the end") << 129 << 200 << false;
    QTest::newRow("an auditor") << 2 << 0 << false;
    QTest::newRow("a teacher") << 3 << 0 << false;
}

void TestSearchPublicCourse::roleAndLessonState()
{
    QFETCH(int, role);
    QFETCH(int, lessonState);
    QFETCH(bool, shown);
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial, role, quint8(lessonState)));
    SearchPublicCourseWidget page;
    page.setDefaultText(Serial, false);
    settle();
    QCOMPARE(stack(&page)->currentIndex(),
             int(shown ? SearchPublicCourseWidget::ResultsPage : SearchPublicCourseWidget::NotFoundPage));
    // The index alone proves little for a shown course, because the page stands on ResultsPage
    // before any answer has come. The number of views tells that the answer was really used.
    QCOMPARE(shownDetails(&page).size(), shown ? 1 : 0);
    QVERIFY(entries(&page) <= 1);
}

void TestSearchPublicCourse::answerWhileTheViewSearches()
{
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial));
    SearchPublicCourseWidget page;
    page.setDefaultText(Serial, false);
    settle();
    // value(0) gives null on an empty list where first() would assert, so a missing view fails the
    // next check cleanly.
    QPointer<PublicLessonDetailDialog> view = shownDetails(&page).value(0);
    QVERIFY(view);

    // The view searches again on its own: its answer is the view's, not the page's.
    view->setResearching(true);
    // Takes the place of the course under the same serial number, now with its lesson ended. If
    // the page used the next answer, it would switch to NotFoundPage, so staying on ResultsPage
    // shows that it left the answer alone.
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial, 1, 3));
    QVERIFY(CourseEngine::instance()->searchPublicCourse(Serial));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchPublicCourseWidget::ResultsPage));
    QCOMPARE(shownDetails(&page), QList<PublicLessonDetailDialog *>{view.data()});

    // Done searching: the next answer is the page's again.
    view->setResearching(false);
    // The same search as before with only the flag changed. The ended lesson, state 3, now takes
    // the page to NotFoundPage.
    QVERIFY(CourseEngine::instance()->searchPublicCourse(Serial));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchPublicCourseWidget::NotFoundPage));
}

void TestSearchPublicCourse::twoAnswersLeaveOneEntry()
{
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial));
    // Held searches get no answer until the test releases them, which lets two searches for the
    // same text be open together.
    CourseEngine::instance()->holdPublicCourseSearches(true);
    SearchPublicCourseWidget page;
    page.setDefaultText(Serial, false);
    // The field still holds the text handed over, so Return starts a second search for the same
    // serial number. Both answers match the text searched last, and both count.
    QTest::keyClick(field(&page), Qt::Key_Return);
    QVERIFY(CourseEngine::instance()->answerHeldPublicCourseSearch(Serial));
    settle();
    QPointer<PublicLessonDetailDialog> first = shownDetails(&page).value(0);
    QVERIFY(first);
    QVERIFY(CourseEngine::instance()->answerHeldPublicCourseSearch(Serial));
    settle();
    QCOMPARE(entries(&page), 1);
    QCOMPARE(shownDetails(&page).size(), 1);
    // The second answer replaces the first view, and the old one is destroyed by the time settle
    // returns, not merely hidden.
    QVERIFY(!first);
}

void TestSearchPublicCourse::failures()
{
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial));
    CourseEngine::instance()->holdPublicCourseSearches(true);
    SearchPublicCourseWidget page;
    // No course is registered as "gone1", so its answer is a failure. Holding the searches lets
    // that failure be released after the answer to the newer one.
    page.setDefaultText(QStringLiteral("gone1"), false);
    page.setDefaultText(Serial, false);
    QVERIFY(CourseEngine::instance()->answerHeldPublicCourseSearch(Serial));
    settle();
    QCOMPARE(shownDetails(&page).size(), 1);

    // The older search's failure comes last: what the latest search found stays.
    QVERIFY(CourseEngine::instance()->answerHeldPublicCourseSearch(QStringLiteral("gone1")));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchPublicCourseWidget::ResultsPage));
    QCOMPARE(shownDetails(&page).size(), 1);

    // The latest search's own failure: not found.
    page.setDefaultText(QStringLiteral("gone2"), false);
    QVERIFY(CourseEngine::instance()->answerHeldPublicCourseSearch(QStringLiteral("gone2")));
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchPublicCourseWidget::NotFoundPage));
    // The entry found for the earlier serial number must be gone as well, not just covered by the
    // not-found page.
    QCOMPARE(entries(&page), 0);
}

// Searches handed over or typed, edits and answers released in any order, from a fixed seed:
// after every step only answers for the text searched last count, the page shows what the
// latest of them says, and the list never holds more than one entry.
void TestSearchPublicCourse::randomSearchesAndAnswers()
{
    // Only "aa1" leads to a shown course: "bb2" has role 3, "cc3" has an ended lesson and "zz9" is
    // not registered, so its search fails.
    const QStringList serials{QStringLiteral("aa1"), QStringLiteral("bb2"), QStringLiteral("cc3"),
                              QStringLiteral("zz9")};
    CourseEngine *engine = CourseEngine::instance();
    engine->addPublicCourse(publicCourse(QStringLiteral("aa1")));
    engine->addPublicCourse(publicCourse(QStringLiteral("bb2"), 3));
    engine->addPublicCourse(publicCourse(QStringLiteral("cc3"), 129, 3));
    engine->holdPublicCourseSearches(true);
    SearchPublicCourseWidget page;
    // The fixed seed gives the same steps on every run, so a failure can be repeated.
    QRandomGenerator random(5116);
    // Mirrors the searches the engine holds. A serial number stands here once for each open
    // search, so it can occur several times.
    QStringList held;
    QString current; // the text searched last; empty after an edit
    int expectedPage = SearchPublicCourseWidget::ResultsPage;
    int expectedEntries = 0;
    for (int step = 0; step < 300; ++step) {
        // 0 hands over a text, 1 presses Return, 2 types an x and 3 releases an answer. A 1 with
        // an empty field falls through to the last branch; that happens only before the first
        // search, when nothing is held, so the step changes nothing.
        const int what = random.bounded(4);
        if (what == 0) {
            const QString serial = serials.at(random.bounded(serials.size()));
            // Handing over a different text changes the field, which takes away a not-found page
            // just as typing does. After "zz9" was not found, "aa1" brings back ResultsPage, while
            // "zz9" again leaves NotFoundPage until its answer comes.
            if (!current.isEmpty() && current != serial && field(&page)->text() != serial)
                expectedPage = SearchPublicCourseWidget::ResultsPage;
            page.setDefaultText(serial, false);
            current = serial;
            held << serial;
            // Starting a search empties the list at once, before any answer.
            expectedEntries = 0;
        } else if (what == 1 && !field(&page)->text().isEmpty()) {
            QTest::keyClick(field(&page), Qt::Key_Return);
            current = field(&page)->text();
            held << current;
            expectedEntries = 0;
        } else if (what == 2) {
            QTest::keyClick(field(&page), Qt::Key_X);
            // Only the first edit after a search changes anything. Further ones find the page
            // already on ResultsPage with an empty list.
            if (!current.isEmpty()) {
                current.clear();
                expectedPage = SearchPublicCourseWidget::ResultsPage;
                expectedEntries = 0;
            }
        } else if (!held.isEmpty()) {
            // Picks any open search, so answers come out of order. Each release answers one
            // search, which keeps this list in step with the engine.
            const QString serial = held.takeAt(random.bounded(held.size()));
            QVERIFY(engine->answerHeldPublicCourseSearch(serial));
            settle();
            // Answers are matched by text, not by request. After searches for "aa1", "bb2" and
            // "aa1" again, the answer to the first "aa1" already counts. After an edit the current
            // text is empty, and as no empty text is ever searched, no answer matches.
            if (serial == current) {
                const bool shown = serial == QLatin1String("aa1");
                expectedPage = shown ? SearchPublicCourseWidget::ResultsPage : SearchPublicCourseWidget::NotFoundPage;
                // A not-found answer needs no change here, because the start of its search already
                // set the count to 0. A second answer for "aa1" replaces the entry, so the count
                // stays 1.
                if (shown)
                    expectedEntries = 1;
            }
        }
        QCOMPARE(stack(&page)->currentIndex(), expectedPage);
        QCOMPARE(entries(&page), expectedEntries);
    }
}

void TestSearchPublicCourse::viewDestructionClosesItsEntry()
{
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial));
    SearchPublicCourseWidget page;
    // Without this the entry could never be visible, and the check before the deletion would fail.
    page.show();
    page.setDefaultText(Serial, false);
    settle();
    QPointer<PublicLessonDetailDialog> view = shownDetails(&page).value(0);
    QVERIFY(view);
    // Fetched now, because the entry cannot be reached through the view once that is deleted.
    QWidget *entry = view->parentWidget();
    QVERIFY(entry->isVisible());
    delete view.data();
    // Checked without settle: the entry hides while the view is being destroyed, but is not
    // deleted itself yet.
    QVERIFY(entry->isHidden());
    QCOMPARE(shownDetails(&page).size(), 0);

    // The next answer is handled as any other.
    QTest::keyClick(field(&page), Qt::Key_Return);
    settle();
    QCOMPARE(shownDetails(&page).size(), 1);
    // Hidden entries count here too, so the closed one must have left the layout by now.
    QCOMPARE(entries(&page), 1);
}

void TestSearchPublicCourse::editAfterSearch()
{
    // Role 3 makes the answer not found, which gives the edit below a not-found page to clear.
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial, 3));
    SearchPublicCourseWidget page;
    page.setDefaultText(Serial, false);
    settle();
    QCOMPARE(stack(&page)->currentIndex(), int(SearchPublicCourseWidget::NotFoundPage));
    QTest::keyClick(field(&page), Qt::Key_X);
    // No settle in between: the edit itself must bring back the results page.
    QCOMPARE(stack(&page)->currentIndex(), int(SearchPublicCourseWidget::ResultsPage));

    CourseEngine::instance()->addPublicCourse(publicCourse(Serial));
    page.setDefaultText(Serial, false);
    settle();
    QCOMPARE(entries(&page), 1);
    // Leaves "pk7q" in the field. The entry must go with the edit, and the full serial number is
    // no longer the text searched last.
    QTest::keyClick(field(&page), Qt::Key_Backspace);
    QCOMPARE(entries(&page), 0);
    // An answer that comes after the edit is for no search any more.
    QVERIFY(CourseEngine::instance()->searchPublicCourse(Serial));
    settle();
    QCOMPARE(entries(&page), 0);
}

void TestSearchPublicCourse::removalsChangeNothing()
{
    CourseEngine *engine = CourseEngine::instance();
    // The course and lesson carry the same ids as publicCourse gives, 31, 7702 and 99021, so the
    // removals below concern exactly the course on show.
    SnapshotCourse course;
    course.schoolId = 31;
    course.courseId = 7702;
    engine->addCourse(course);
    SnapshotLesson lesson;
    lesson.schoolId = 31;
    lesson.courseId = 7702;
    lesson.classId = 99021;
    engine->addLesson(lesson);
    engine->addPublicCourse(publicCourse(Serial));
    SearchPublicCourseWidget page;
    page.setDefaultText(Serial, false);
    settle();
    QPointer<PublicLessonDetailDialog> view = shownDetails(&page).value(0);
    engine->removeLesson(99021);
    engine->removeCourse(7702);
    settle();
    QCOMPARE(shownDetails(&page), QList<PublicLessonDetailDialog *>{view.data()});
    QVERIFY(view);
}

void TestSearchPublicCourse::hiddenPageStartsEmpty()
{
    CourseEngine::instance()->addPublicCourse(publicCourse(Serial));
    SearchPublicCourseWidget page;
    page.setDefaultText(Serial, false);
    settle();
    QCOMPARE(entries(&page), 1);
    // Only the second search is held. With no answer to come and no settle before the check, the
    // old entry can only have been removed by the start of the search, even though this page is
    // never shown.
    CourseEngine::instance()->holdPublicCourseSearches(true);
    page.setDefaultText(Serial, false);
    QCOMPARE(entries(&page), 0);
}

void TestSearchPublicCourse::listHeightFollowsThePage_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("listHeight");

    // The list gets the page's height less 114 pixels: 600 gives 486 and 900 gives 786.
    QTest::newRow("600 pixels") << 600 << 486;
    QTest::newRow("900 pixels") << 900 << 786;
}

void TestSearchPublicCourse::listHeightFollowsThePage()
{
    QFETCH(int, height);
    QFETCH(int, listHeight);
    SearchPublicCourseWidget page;
    page.resize(720, height);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The page keeps its height: the list's height does not feed back into the page's.
    for (int turn = 0; turn < 5; ++turn)
        QTest::qWait(10);
    QCOMPARE(page.height(), height);
    QCOMPARE(scrollArea(&page)->maximumHeight(), listHeight);
    // Equal minimum and maximum fix the list's height, so its contents cannot stretch or shrink
    // it.
    QCOMPARE(scrollArea(&page)->minimumHeight(), listHeight);
    QCOMPARE(GlobalStyle::currentStyle(&page), QStringLiteral("QWidget_NormalWhiteBg"));
    QCOMPARE(GlobalStyle::currentStyle(scrollArea(&page)),
             QStringLiteral("QScrollArea_TransBgAndNoneBorder"));
    QVERIFY(scrollArea(&page)->isTouchScrolling());
}

void TestSearchPublicCourse::focusOnNextTurn()
{
    // On the heap, because the page has to be deleted before the end of the test, while a focus
    // request is still waiting.
    auto *page = new SearchPublicCourseWidget;
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    page->setSearchLineEditFocus();
    // The focus must not move within the call, only once the event loop runs. focusWidget is the
    // page's own record, so the check does not depend on the window being active.
    QVERIFY(page->focusWidget() != field(page));
    settle();
    QCOMPARE(page->focusWidget(), field(page));
    // This request is still pending when the page is deleted. The last settle gives it the chance
    // to run, and it must not touch the deleted page.
    page->setSearchLineEditFocus();
    delete page;
    settle();
}

QTEST_MAIN(TestSearchPublicCourse)
#include "tst_searchpubliccourse.moc"
