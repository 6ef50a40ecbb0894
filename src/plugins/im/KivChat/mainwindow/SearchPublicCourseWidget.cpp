/*
 * Searches for a public course by serial number and shows the outcome in a single result area. The
 * field's text goes through onSearch into m_searchText and on to the course engine, whose answer
 * arrives by signal and counts only if its serial number equals m_searchText. An accepted answer
 * replaces the list with one detail view, while a failure or a course that may not be shown
 * switches to the not-found page. Editing the text after a search empties m_searchText, so answers
 * still on their way no longer match.
 */
#include "mainwindow/SearchPublicCourseWidget.h"

#include "mainwindow/PublicCourseLineEdit.h"
#include "mainwindow/SearchPageParts.h"
#include "mainwindow/SearchWidgetHeader.h"

#include <KivCourse/PublicLessonDetailDialog.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/GlobalStyle.h>
#include <KivWidgets/KivScrollArea.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QtDebug>

using KivEngine::CourseEngine;
using KivEngine::PublicCourseSearchResult;

namespace {

const QString WhiteBackground = QStringLiteral("QWidget_NormalWhiteBg");

// The roles that count as a student's.
bool isStudent(int role)
{
    return role == 1 || role == 129;
}

// Lessons in this state or later have ended.
constexpr quint8 EndedLesson = 3;

} // namespace

SearchPublicCourseWidget::SearchPublicCourseWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchPublicCourseWidget"));
    GlobalStyle::getInstance()->applyCurrentStyle(this, WhiteBackground, false);
    auto *header = new SearchWidgetHeader(this);
    header->setTitle(tr("ID_Search_PublicCourseToAdd"));

    auto *content = new QWidget(this);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_searchLineEdit = new PublicCourseLineEdit(this);
    SearchPageParts::setUpSearchField(m_searchLineEdit, tr("ID_SearchPublicCourse_EnteropenClassID"));
    m_searchButton = SearchPageParts::makeSearchButton();
    // From here on each change of the text reaches onTextChanged. It touches the stack and the
    // list only once m_searchText is set, so connecting before those exist does no harm.
    SearchPageParts::connectSearch(this, m_searchLineEdit, m_searchButton);

    m_scrollArea = new KivScrollArea(this, true);
    // makeResultList uses m_scrollArea as the parent of the list, so the scroll area has to be
    // created first.
    m_scrollArea->setWidget(makeResultList());
    m_scrollArea->setWidgetResizable(true);
    GlobalStyle::getInstance()->applyCurrentStyle(m_scrollArea, QStringLiteral("QScrollArea_TransBgAndNoneBorder"),
                                                  false);

    auto *notFoundText = new QLabel(tr("ID_SearchPublicCourse_NotFound"));
    QWidget *notFoundPage = SearchPageParts::makeTipPage(
        this, QStringLiteral("QLabel{background: url(':/common/images/common/icon_blank.svg') center center no-repeat;}"),
        notFoundText);
    m_stackedWidget = new QStackedWidget;
    // The list's fixed height follows the page's (resizeEvent) and is a little more than the room
    // it has: were it the page's minimum too, every resize would make the page taller.
    m_stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_stackedWidget->setObjectName(QStringLiteral("resultStack"));
    // The order of these two calls gives the pages their indexes and must match ResultPage: the
    // list is 0, the not-found page 1.
    m_stackedWidget->addWidget(m_scrollArea);
    m_stackedWidget->addWidget(notFoundPage);
    m_stackedWidget->setCurrentIndex(ResultsPage);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(24, 16, 24, 0);
    contentLayout->addLayout(SearchPageParts::makeSearchRow(m_searchLineEdit, m_searchButton, 1, QSizePolicy::Fixed));
    contentLayout->addWidget(m_stackedWidget);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *engine = CourseEngine::instance();
    // The engine is a shared instance and its signals reach every connected receiver, so the
    // handlers have to check that an answer belongs to this page's search.
    connect(engine, &CourseEngine::signalSearchPublicCourseOK, this, &SearchPublicCourseWidget::onSearchPublicCourseOK);
    connect(engine, &CourseEngine::signalSearchPublicCourseFail, this,
            &SearchPublicCourseWidget::onSearchPublicCourseFail);
    connect(engine, &CourseEngine::signalRemoveCourse, this, &SearchPublicCourseWidget::onRemoveCourse);
    connect(engine, &CourseEngine::signalRemoveLesson, this, &SearchPublicCourseWidget::onRemoveLesson);
    connect(header, &SearchWidgetHeader::clickBack, this, &SearchPublicCourseWidget::clickBack);
}

// Also sets m_itemsLayout, which clearResults and addResult work on. Entries are stacked from the
// top.
QWidget *SearchPublicCourseWidget::makeResultList()
{
    auto *list = new QWidget(m_scrollArea);
    GlobalStyle::getInstance()->applyCurrentStyle(list, WhiteBackground, false);
    m_itemsLayout = new QVBoxLayout(list);
    m_itemsLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_itemsLayout->setSpacing(8);
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    return list;
}

void SearchPublicCourseWidget::setDefaultText(const QString &text, bool flag)
{
    Q_UNUSED(flag)
    if (!isVisible())
        clearResults();
    // If this changes the text, onTextChanged runs at once: it drops the previous search with its
    // results and sets the button's state. The search therefore has to come after it. onSearch
    // reads the field again, so a preset longer than the field's limit is searched in its cut
    // form.
    m_searchLineEdit->setText(text);
    if (SearchPageParts::isSearchable(text))
        onSearch(false);
}

void SearchPublicCourseWidget::setSearchLineEditFocus()
{
    SearchPageParts::focusOnNextTurn(this, m_searchLineEdit);
}

void SearchPublicCourseWidget::onSearch(bool fromButton)
{
    // The lower-cased text is both what is sent and what the answers are compared with: "AB12" is
    // searched as "ab12", and only an answer with the serial number "ab12" is accepted.
    m_searchText = m_searchLineEdit->text().toLower();
    if (SearchPageParts::isSearchable(m_searchText)) {
        CourseEngine::instance()->searchPublicCourse(m_searchText);
        if (fromButton)
            SearchPageParts::trackSearch("JoinPublicClassClick", QString::fromUtf8("加入公开课"), m_searchText);
    }
    // A blank text clears the list too, though nothing is searched. The current page of the stack
    // stays as it is until an answer or an edit changes it.
    clearResults();
}

void SearchPublicCourseWidget::onSearchPublicCourseOK(PublicCourseSearchResult result)
{
    if (result.serialNumber != m_searchText)
        return;
    // m_detailDialog is a QPointer, so it is null once the view has been deleted; the cast then
    // gives null and the answer is handled as a new result.
    auto *detail = qobject_cast<PublicLessonDetailDialog *>(m_detailDialog.data());
    // While the view reports that it is searching again, the entry must stay: clearResults would
    // delete the very view that is waiting for the answer.
    if (detail && detail->isResearching()) {
        qInfo() << "public course answer left to the detail view, course" << result.course.courseId;
        return;
    }
    // Both conditions must hold for a course to show: role 1 with lesson state 2 is shown, while
    // role 1 with state 3, or role 2 with state 2, leads to the not-found page.
    if (!isStudent(result.role) || result.lesson.state >= EndedLesson) {
        qInfo() << "public course not shown, course" << result.course.courseId << "role" << result.role
                << "lesson state" << result.lesson.state;
        m_stackedWidget->setCurrentIndex(NotFoundPage);
        return;
    }
    m_stackedWidget->setCurrentIndex(ResultsPage);
    // Clearing again keeps the list at one entry when the same search is answered more than once.
    clearResults();
    addResult(result);
}

void SearchPublicCourseWidget::onSearchPublicCourseFail(QString serialNumber, QString errorString)
{
    // A failure of an older search must not hide what the latest one shows.
    if (serialNumber != m_searchText) {
        qInfo() << "public course failure for another search dropped, serial length" << serialNumber.size();
        return;
    }
    qInfo() << "public course search failed, error length" << errorString.size();
    m_stackedWidget->setCurrentIndex(NotFoundPage);
}

void SearchPublicCourseWidget::onRemoveCourse(qulonglong schoolId, qulonglong courseId)
{
    Q_UNUSED(schoolId)
    Q_UNUSED(courseId)
}

void SearchPublicCourseWidget::onRemoveLesson(qulonglong schoolId, qulonglong courseId, qulonglong lessonId)
{
    Q_UNUSED(schoolId)
    Q_UNUSED(courseId)
    Q_UNUSED(lessonId)
}

void SearchPublicCourseWidget::onTextChanged(QString text)
{
    // After a search for "ab12", typing "ab123" resets the page to an empty list. m_searchText is
    // then empty, so further typing only updates the button. The stored text is lower-case and the
    // new one is not, so a text with capitals always counts as different.
    if (!m_searchText.isEmpty() && m_searchText != text) {
        m_stackedWidget->setCurrentIndex(ResultsPage);
        m_searchText.clear();
        clearResults();
    }
    m_searchButton->setEnabled(SearchPageParts::isSearchable(text));
}

void SearchPublicCourseWidget::clearResults()
{
    // takeAt hands over the layout item but not its widget, so both are deleted here. It returns
    // null when the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_itemsLayout->takeAt(0)) {
        if (QWidget *entry = item->widget()) {
            // The entry goes with its detail view: the view's end must not close an entry
            // already being destroyed.
            for (QObject *child : entry->children())
                disconnect(child, nullptr, entry, nullptr);
            delete entry;
        }
        delete item;
    }
}

// Expects an empty list, since it only appends. The detail view is created without a parent and
// becomes the entry's child through the layout, so deleting the entry deletes the view as well.
void SearchPublicCourseWidget::addResult(const PublicCourseSearchResult &result)
{
    QWidget *detail = PublicLessonDetailDialog::createDetailDialog(result, nullptr);
    detail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_detailDialog = detail;
    auto *entry = new QWidget;
    auto *layout = new QVBoxLayout(entry);
    layout->setContentsMargins(16, 10, 16, 0);
    layout->setSpacing(0);
    layout->addWidget(detail);
    // When the view goes away by itself, its entry closes and leaves no empty frame. The closed
    // entry stays in the layout until clearResults deletes it.
    connect(detail, &QObject::destroyed, entry, &QWidget::close);
    m_itemsLayout->addWidget(entry);
}

void SearchPublicCourseWidget::paintEvent(QPaintEvent *event)
{
    // A plain QWidget subclass does not paint its style sheet background by itself; drawing
    // PE_Widget does it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}

void SearchPublicCourseWidget::resizeEvent(QResizeEvent *event)
{
    // The header takes 60, the top margin 16 and the search row 32 plus 8 below it, 116 in all.
    // For a page 600 high the list gets 486, which is 2 more than the 484 left. A change to any of
    // those heights needs HeightAboveResults adjusted too.
    m_scrollArea->setFixedHeight(height() - HeightAboveResults);
    QWidget::resizeEvent(event);
}
