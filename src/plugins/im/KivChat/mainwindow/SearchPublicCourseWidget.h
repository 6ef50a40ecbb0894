#pragma once

#include "kivchat_export.h"

#include <KivCourseEngine/PublicCourseSearchResult.h>

#include <QPointer>
#include <QString>
#include <QWidget>

class KivScrollArea;
class PublicCourseLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The public-course search page: the user types the serial number of a public course and
// searches; the course engine's answer shows as the host's detail view of the lesson for a
// student whose lesson has not ended, otherwise the page says nothing was found. The list holds
// at most one entry.
class KIVCHAT_EXPORT SearchPublicCourseWidget : public QWidget
{
    Q_OBJECT
public:
    // The pages of the result area.
    enum ResultPage : int {
        ResultsPage = 0,
        NotFoundPage = 1
    };
    // The room above the result list: the header, the search row and the margins.
    static constexpr int HeightAboveResults = 114;

    explicit SearchPublicCourseWidget(QWidget *parent = nullptr);

    // Fills the field and searches, without usage events. The flag is the caller's.
    void setDefaultText(const QString &text, bool flag);
    // Gives the field the keyboard focus on the next turn of the event loop.
    void setSearchLineEditFocus();

signals:
    void clickBack();

public slots:
    // fromButton: the user clicked the button or pressed Enter (the search is tracked).
    void onSearch(bool fromButton = false);
    void onSearchPublicCourseOK(KivEngine::PublicCourseSearchResult result);
    void onSearchPublicCourseFail(QString serialNumber, QString errorString);
    // Removed courses and lessons change nothing here: the detail view follows its own lesson.
    void onRemoveCourse(qulonglong schoolId, qulonglong courseId);
    void onRemoveLesson(qulonglong schoolId, qulonglong courseId, qulonglong lessonId);
    void onTextChanged(QString text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearResults();
    void addResult(const KivEngine::PublicCourseSearchResult &result);
    QWidget *makeResultList();

    KivScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_itemsLayout = nullptr;
    PublicCourseLineEdit *m_searchLineEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QString m_searchText;
    QPointer<QWidget> m_detailDialog;
};
