#pragma once

#include "kivchat_export.h"

#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class ClassLineEdit;
class OpenCourseInfoWidget;
class QLabel;
class QPushButton;
class QStackedWidget;

// The class search page: the user types a class (course) number and searches; the page shows
// the host's card of the course when it is found, otherwise a tip that says why not. The
// messages page fills it with a number, and for an outside (LMS) link with the link's call-back
// information that the card hands back once the user joined.
class KIVCHAT_EXPORT SearchClassWidget : public QWidget
{
    Q_OBJECT
public:
    // The pages of the result area.
    enum ResultPage : int {
        BlankPage = 0,
        CardPage = 1,
        TipPage = 2
    };

    explicit SearchClassWidget(QWidget *parent = nullptr);

    // Fills the field and searches, without usage events.
    void setDefaultText(const QString &text);
    // The same for an outside link: the card gets the link's call-back information.
    void setDefaultText(const QString &text, const QString &url, quint64 courseId, QSharedPointer<QVariant> data);
    // Gives the field the keyboard focus on the next turn of the event loop.
    void setSearchLineEditFocus();

signals:
    void clickBack();

public slots:
    // fromButton: the user clicked the button or pressed Enter (the search is tracked).
    void onSearch(bool fromButton = false);
    void onSearch(QString url, qulonglong courseId, QSharedPointer<QVariant> var, bool fromButton = false);
    void onTextChanged(QString text);

private:
    struct CallBack
    {
        quint64 courseId = 0;
        QString url;
        QSharedPointer<QVariant> data;
    };

    // Starts a search of the field's text; false for a blank text, which searches nothing.
    bool startSearch(const std::shared_ptr<CallBack> &callBack);
    // What requestOpenCourse answered for search number `search` of course courseId.
    void onOpenCourseAnswer(quint64 search, quint64 courseId, const std::shared_ptr<CallBack> &callBack,
                            int networkError, int errorNo);
    // After error 829 of a link's search: a class the contacts engine knows for the link's
    // course, and not dissolved, gets its own tip.
    void lookUpLinkClass(quint64 search, quint64 classCourseId);
    void showTip(const QString &text);
    QWidget *makeTipPage();

    OpenCourseInfoWidget *m_openCourseCard = nullptr;
    ClassLineEdit *m_searchLineEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QLabel *m_tipLabel = nullptr;
    QString m_searchText;
    // Counts searches and edits after one: an answer that is not for the latest is dropped.
    quint64 m_searchCount = 0;
};
