/*
 * Looks up a class by its number and shows a course card or a tip below the search field. Both
 * onSearch overloads go through startSearch, which numbers the search, sends the request and
 * blanks the result area; onOpenCourseAnswer then picks the page to show. m_searchCount ties the
 * asynchronous steps together: a new search or an edit raises it, and an answer carrying an older
 * number is dropped. A search can also carry callback data, which is handed to the card on success
 * and allows a second lookup for classes reachable by link only.
 */
#include "mainwindow/SearchClassWidget.h"

#include "mainwindow/ClassLineEdit.h"
#include "mainwindow/SearchPageParts.h"
#include "mainwindow/SearchWidgetHeader.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivProfileCards/OpenCourseInfoWidget.h>
#include <KivTransferEngine/WebProxyError.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

using KivEngine::WebProxyError;

namespace {

// The course number a search text stands for; 0 when it is not a decimal number.
quint64 courseIdOf(const QString &text)
{
    // A number too large for 64 bits also gives 0.
    return text.toULongLong(nullptr, 10);
}

// The error numbers whose own words the user is shown.
bool hasOwnWords(int errorNo)
{
    switch (errorNo) {
    case WebProxyError::OpenCourseNotOpen:
    case WebProxyError::OpenCourseDissolved:
    case WebProxyError::OpenCourseLinkOnly:
    case WebProxyError::OpenCourseOtherSchool:
        return true;
    // Other numbers end in the general not-found tip, including those that come with a network
    // failure.
    default:
        return false;
    }
}

constexpr quint8 DissolvedClass = 255;

} // namespace

SearchClassWidget::SearchClassWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchClassWidget"));
    auto *header = new SearchWidgetHeader(this);
    header->setTitle(tr("ID_SearchClass_Search"));

    auto *content = new QWidget(this);
    content->setStyleSheet(QStringLiteral("background-color:white;"));

    m_searchLineEdit = new ClassLineEdit(this);
    SearchPageParts::setUpSearchField(m_searchLineEdit, tr("ID_SearchClass_EnterClassID"));
    m_searchButton = SearchPageParts::makeSearchButton();
    SearchPageParts::connectSearch(this, m_searchLineEdit, m_searchButton);

    auto *blankPage = new QWidget(this);
    blankPage->setStyleSheet(QStringLiteral("QWidget{background:white; border: none;}"));

    m_openCourseCard = OpenCourseInfoWidget::createInnerCard(this);
    auto *cardPage = new QWidget;
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(m_openCourseCard);
    auto *cardLayout = new QVBoxLayout(cardPage);
    cardLayout->addSpacing(10);
    cardLayout->addLayout(cardRow);
    cardLayout->addSpacing(10);

    QWidget *tipPage = makeTipPage();
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("resultStack"));
    // The order of these three calls has to match BlankPage, CardPage and TipPage, the indexes
    // used to switch pages.
    m_stackedWidget->addWidget(blankPage);
    m_stackedWidget->addWidget(cardPage);
    m_stackedWidget->addWidget(tipPage);
    m_stackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setAlignment(Qt::AlignTop);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(24, 16, 24, 0);
    contentLayout->addLayout(
        SearchPageParts::makeSearchRow(m_searchLineEdit, m_searchButton, 0, QSizePolicy::Preferred));
    contentLayout->addWidget(m_stackedWidget);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(content);

    connect(header, &SearchWidgetHeader::clickBack, this, &SearchClassWidget::clickBack);
}

QWidget *SearchClassWidget::makeTipPage()
{
    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("tipLabel"));
    // The tip may carry a class's name from the server: shown as it is, never as markup.
    m_tipLabel->setTextFormat(Qt::PlainText);
    m_tipLabel->setMinimumWidth(400);
    m_tipLabel->setWordWrap(true);
    return SearchPageParts::makeTipPage(
        this,
        QStringLiteral(
            "QLabel{background: transparent url(':/common/images/common/icon_blank.svg') center center no-repeat;}"),
        m_tipLabel);
}

void SearchClassWidget::setDefaultText(const QString &text)
{
    // A hidden widget is blanked first so that it does not reappear with an earlier result. A
    // visible one keeps its result until the text changes or a search starts.
    if (!isVisible())
        m_stackedWidget->setCurrentIndex(BlankPage);
    // The text has to be set before onSearch, because startSearch reads it back from the field.
    m_searchLineEdit->setText(text);
    if (SearchPageParts::isSearchable(text))
        onSearch(false);
}

// Works like the overload above, but the search carries the callback's url, course id and data.
void SearchClassWidget::setDefaultText(const QString &text, const QString &url, quint64 courseId,
                                       QSharedPointer<QVariant> data)
{
    if (!isVisible())
        m_stackedWidget->setCurrentIndex(BlankPage);
    m_searchLineEdit->setText(text);
    if (SearchPageParts::isSearchable(text))
        onSearch(url, courseId, data, false);
}

void SearchClassWidget::setSearchLineEditFocus()
{
    SearchPageParts::focusOnNextTurn(this, m_searchLineEdit);
}

void SearchClassWidget::onSearch(bool fromButton)
{
    // startSearch stands on the left so that it runs for every caller. Tracking follows only for a
    // search that came from the button and was really sent.
    if (startSearch(nullptr) && fromButton)
        SearchPageParts::trackSearch("JoinClassClick", QString::fromUtf8("加入班级页"), m_searchText);
}

void SearchClassWidget::onSearch(QString url, qulonglong courseId, QSharedPointer<QVariant> var, bool fromButton)
{
    // Shared ownership keeps the callback data alive in the request's lambda until the answer
    // arrives.
    auto callBack = std::make_shared<CallBack>(CallBack{courseId, std::move(url), std::move(var)});
    if (startSearch(callBack) && fromButton)
        SearchPageParts::trackSearchClick("JoinClassClick");
}

bool SearchClassWidget::startSearch(const std::shared_ptr<CallBack> &callBack)
{
    m_searchText = m_searchLineEdit->text().toLower();
    // The number goes up even if the text cannot be searched, which also invalidates a request
    // still under way. If search 4 is waiting and another starts, the count is 5 and the answer to
    // 4 is dropped.
    const quint64 search = ++m_searchCount;
    const bool searchable = SearchPageParts::isSearchable(m_searchText);
    if (searchable) {
        // The answer keeps the number it asked for: the field may say something else by then.
        const quint64 courseId = courseIdOf(m_searchText);
        OpenCourseInfoWidget::requestOpenCourse(this, courseId,
                                                [this, search, courseId, callBack](int networkError, int errorNo) {
                                                    onOpenCourseAnswer(search, courseId, callBack, networkError,
                                                                       errorNo);
                                                });
    }
    // Removes the previous result while the new answer is awaited, and also when nothing was sent.
    m_stackedWidget->setCurrentIndex(BlankPage);
    return searchable;
}

void SearchClassWidget::onOpenCourseAnswer(quint64 search, quint64 courseId, const std::shared_ptr<CallBack> &callBack,
                                           int networkError, int errorNo)
{
    // This check comes first so that a late answer changes neither the card nor the tip.
    if (search != m_searchCount) {
        qInfo() << "open course answer for an older search dropped, course" << courseId << "errno" << errorNo;
        return;
    }
    if (networkError == 0 && errorNo == 1) {
        m_openCourseCard->setTarget(courseId);
        if (callBack) {
            auto info = std::make_shared<WechatCallBackInfo>();
            info->isCallBack = true;
            // This id comes from the callback and may differ from the number searched for, which
            // setTarget received.
            info->courseId = callBack->courseId;
            info->url = callBack->url;
            info->data = callBack->data;
            m_openCourseCard->setWechatCallBackInfo(info);
            m_openCourseCard->setOpButtonText(tr("ID_JoinClass_View_Content"));
        } else {
            // The same card serves every search, so callback data left by an earlier one has to be
            // removed.
            m_openCourseCard->setWechatCallBackInfo(nullptr);
        }
        m_stackedWidget->setCurrentIndex(CardPage);
        return;
    }
    qInfo() << "open course not shown, course" << courseId << "network error" << networkError << "errno" << errorNo;
    // The lookup is started and the error's own words are shown meanwhile. If the class is found,
    // its tip replaces them; if not, they stay.
    if (callBack && errorNo == WebProxyError::OpenCourseLinkOnly)
        lookUpLinkClass(search, callBack->courseId);
    showTip(hasOwnWords(errorNo) ? WebProxyError::convertGetOpenCourseInfoError(networkError, errorNo)
                                 : tr("ID_SearchClass_NotFound"));
}

// Looks up the class id that came with the callback, not the typed number. The search number is
// passed along because the answer may come after the user has moved on.
void SearchClassWidget::lookUpLinkClass(quint64 search, quint64 classCourseId)
{
    KivEngine::ContactsEngine::instance()
        ->findClusterInfo(KivEngine::ClusterID(classCourseId, KivEngine::ClusterType::Course))
        .then(this,
              [this, search](const KivEngine::ClusterInfoPtr &info) {
                  // A later search or an edit owns the page by now.
                  if (search != m_searchCount || !info || info->status >= DissolvedClass)
                      return;
                  showTip(tr("ID_SearchClass_Wechat_Invoke").arg(info->name));
              })
        .fail(this, [classCourseId](const QtPromise::PromiseError &error) {
            // A failure is only logged, so the tip already on screen remains.
            qInfo() << "class lookup failed, course" << classCourseId << "error:" << error.text();
        });
}

void SearchClassWidget::showTip(const QString &text)
{
    m_tipLabel->setText(text);
    m_stackedWidget->setCurrentIndex(TipPage);
}

void SearchClassWidget::onTextChanged(QString text)
{
    // An empty m_searchText means there is no current search to cancel. Otherwise a different text
    // removes the old result, and raising the count drops an answer still on its way. Clearing the
    // text lets further edits skip this block.
    if (!m_searchText.isEmpty() && m_searchText != text) {
        m_stackedWidget->setCurrentIndex(BlankPage);
        m_searchText.clear();
        ++m_searchCount;
    }
    // Updated on each change, whether or not a search was cancelled.
    m_searchButton->setEnabled(SearchPageParts::isSearchable(text));
}
