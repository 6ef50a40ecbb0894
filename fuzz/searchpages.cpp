// What the service answers to the two search pages: the open-course answer of a class search
// ("@opencourse net=<network error> errno=<number> link=<0|1> linkcourse=<id>"), the class the
// contacts engine knows for an outside link's course ("@cluster status=<state> fail=<0|1>", its
// name as the body), and the public course found for a serial number ("@public role=<role>
// state=<lesson state> echo=<0|1>", its course, lesson and school names as body lines; echo=0
// answers with the serial as the course has it). "@search" holds the text searched, the unnamed
// body too. Whatever the answers, the class page shows one of its three pages, the card only
// for a found course and then for the number searched, a tip never empty and never markup; the
// public page holds at most one entry, shown only for a student of a lesson that has not ended.
#include "ClusterBuilder.h"
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/mainwindow/SearchClassWidget.h>
#include <KivChat/mainwindow/SearchPublicCourseWidget.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourse/PublicLessonDetailDialog.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivProfileCards/OpenCourseInfoWidget.h>
#include <KivWidgets/KivScrollArea.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>

using namespace KivEngine;

namespace {

void settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

void paint(QWidget *page)
{
    page->resize(720, 600);
    QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
    page->render(&image);
}

QStackedWidget *stack(const QWidget *page)
{
    return page->findChild<QStackedWidget *>(QStringLiteral("resultStack"));
}

void searchClass(const FuzzInput::Input &input, const QString &text)
{
    const FuzzInput::Section &answer = input.section("opencourse");
    const int networkError = int(answer.number("net", 0));
    const int errorNo = int(answer.number("errno", 1));

    const quint64 linkCourse = answer.unsignedNumber("linkcourse", 4455);
    const FuzzInput::Section &cluster = input.section("cluster");
    const ClusterID linkClass(linkCourse, ClusterType::Course);
    if (cluster.present) {
        ContactsEngine::instance()->addCluster(
            ClusterBuilder(linkClass).named(cluster.text()).status(int(cluster.number("status", 0))));
        if (cluster.number("fail", 0) != 0)
            ContactsEngine::instance()->setClusterLookupFailure(linkClass, QStringLiteral("lookup failed"));
    }

    SearchClassWidget page;
    if (answer.number("link", 0) != 0)
        page.setDefaultText(text, QStringLiteral("https://lms.example.org/c"), linkCourse, {});
    else
        page.setDefaultText(text);
    // The field keeps what it takes of the text; the page searched for that. The answer is read
    // when it is given, on a later turn.
    const QString searchedText = page.findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->text();
    const quint64 courseId = searchedText.toLower().toULongLong(nullptr, 10);
    OpenCourseInfoWidget::setOpenCourseAnswer(courseId, networkError, errorNo);
    settle();
    paint(&page);

    const int shown = stack(&page)->currentIndex();
    auto *card = page.findChild<OpenCourseInfoWidget *>();
    auto *tip = page.findChild<QLabel *>(QStringLiteral("tipLabel"));
    const bool searched = !searchedText.simplified().isEmpty();
    KIV_FUZZ_CHECK(searched || shown == SearchClassWidget::BlankPage);
    if (!searched)
        return;
    if (networkError == 0 && errorNo == 1) {
        KIV_FUZZ_CHECK(shown == SearchClassWidget::CardPage);
        KIV_FUZZ_CHECK(card->target() == courseId);
    } else {
        KIV_FUZZ_CHECK(shown == SearchClassWidget::TipPage);
        KIV_FUZZ_CHECK(card->target() == 0);
        KIV_FUZZ_CHECK(!tip->text().isEmpty());
        KIV_FUZZ_CHECK(tip->textFormat() == Qt::PlainText);
    }
}

void searchPublicCourse(const FuzzInput::Input &input, const QString &text)
{
    const FuzzInput::Section &found = input.section("public");
    SearchPublicCourseWidget page;
    const bool echoed = found.number("echo", 1) != 0;
    page.setDefaultText(text, false);
    const QString searchedText = page.findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->text();
    const QString serial = searchedText.toLower();
    if (found.present) {
        const QStringList lines = found.text().split(QLatin1Char('\n'));
        PublicCourseSearchResult course;
        course.course.courseId = 7702;
        course.course.name = lines.value(0);
        course.lesson.name = lines.value(1);
        course.school.name = lines.value(2);
        course.lesson.state = quint8(found.unsignedNumber("state", 0));
        course.role = int(found.number("role", 1));
        course.serialNumber = serial;
        CourseEngine::instance()->addPublicCourse(course);
    }
    if (!echoed)
        CourseEngine::instance()->searchPublicCourse(text);
    settle();
    paint(&page);

    auto *list = page.findChild<KivScrollArea *>()->widget();
    KIV_FUZZ_CHECK(list->layout()->count() <= 1);
    const auto views = list->findChildren<PublicLessonDetailDialog *>();
    KIV_FUZZ_CHECK(views.size() <= 1);
    if (searchedText.simplified().isEmpty()) {
        KIV_FUZZ_CHECK(views.isEmpty());
        return;
    }
    const int role = int(found.number("role", 1));
    const bool shows = found.present && (role == 1 || role == 129) && found.unsignedNumber("state", 0) % 256 < 3;
    KIV_FUZZ_CHECK(views.size() == (shows ? 1 : 0));
    KIV_FUZZ_CHECK(stack(&page)->currentIndex()
                   == (shows ? SearchPublicCourseWidget::ResultsPage : SearchPublicCourseWidget::NotFoundPage));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"search", "opencourse", "cluster", "public"});
    const FuzzInput::Section &search = input.section("search");
    // The field takes 50 characters at the most.
    const QString text = (search.present ? search.text() : input.unnamed().text()).left(50);
    searchClass(input, text);
    searchPublicCourse(input, text);
    FuzzHost::finishInput();
    return 0;
}
