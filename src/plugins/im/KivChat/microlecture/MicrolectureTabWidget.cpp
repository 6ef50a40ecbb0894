/*
 * Shows three micro-lecture pages in a stack with a row of tab buttons above it. Tabs are numbered
 * from 1, and the page and the button of a tab both sit at index tab - 1. A click goes through
 * chooseTab(), which saves the tab, to setCurrentTab(), which picks the page, sets the button
 * states and ends in refreshWebpage(). Calling setCurrentTab() directly, as for opening a url with
 * tab 0, leaves the saved tab as it is.
 */
#include "microlecture/MicrolectureTabWidget.h"

#include "common/Translate.h"
#include "microlecture/MicrolectureManager.h"
#include "microlecture/MicrolectureWidget.h"

#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivTabButton.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

using KivChat::trId;

namespace {

const QString ButtonStyle = QStringLiteral(
    "QPushButton#%1 {background: #FFFFFF;color: #929292;font-size: 16px;font-weight: 400;border:none;}"
    "QPushButton#%1:checked,QPushButton#%1:pressed {background: #FFFFFF;color: #232323;font-weight: 500;}");

KivSettings *settings()
{
    return KivSettings::instance(QString());
}

// The decimal number after "cid" and one character; none without "cid".
bool collectionNumber(const QString &url, quint64 *number)
{
    // For "cid=42&x=1" the digits start 4 characters on and stop at the &, giving 42; "cid=" alone
    // has no digits and gives 0 but still returns true.
    const int at = url.indexOf(QLatin1String("cid"), 0, Qt::CaseSensitive);
    if (at < 0)
        return false;
    int end = at + 4;
    // isDigit() also accepts digits of other scripts; the limit of 128 keeps to 0 to 9.
    while (end < url.size() && url.at(end).isDigit() && url.at(end).unicode() < 128)
        ++end;
    bool ok = false;
    *number = url.mid(at + 4, end - at - 4).toULongLong(&ok);
    if (!ok)
        *number = 0;
    return true;
}

} // namespace

MicrolectureTabWidget::MicrolectureTabWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MicrolectureTabWidget"));
    // The position in this list is the stack index, so each type's value has to be its position
    // plus 1, and initNavigationWidget() must add the buttons in the same order.
    m_tabTypes = {MicrolectureWidget::Management, MicrolectureWidget::Favorites, MicrolectureWidget::LocalDraft};
    initStackedWidget();
    initNavigationWidget();

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(m_navigationWidget);
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("contentWidget"));
    content->setStyleSheet(QStringLiteral("QWidget#contentWidget{background: #F2F2F2;}"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_stackedWidget);
    mainLayout->addWidget(content);
}

MicrolectureTabWidget::~MicrolectureTabWidget() = default;

void MicrolectureTabWidget::initStackedWidget()
{
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    for (const int type : qAsConst(m_tabTypes)) {
        auto *page = new MicrolectureWidget(MicrolectureWidget::LectureTabType(type), this);
        m_stackedWidget->addWidget(page);
        // Of the pages, the draft page alone has its signal passed on as this widget's own.
        if (type == MicrolectureWidget::LocalDraft)
            connect(page, &MicrolectureWidget::completeDraftRecord, this,
                    &MicrolectureTabWidget::completeDraftRecord);
    }
    // Once every page listens to the store's lists.
    MicrolectureManager::instance().initMicrolecture();
}

KivTabButton *MicrolectureTabWidget::makeTabButton(const char *textId, const QString &objectName)
{
    auto *button = new KivTabButton(trId(textId), this);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setUnderLineSize(QSize(64, 2), true);
    button->setFixedHeight(35);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(ButtonStyle.arg(objectName));
    m_tabButtons.append(button);
    return button;
}

void MicrolectureTabWidget::initNavigationWidget()
{
    m_navigationWidget = new QWidget(this);
    m_navigationWidget->setObjectName(QStringLiteral("navigationWidget"));
    m_navigationWidget->setStyleSheet(
        QStringLiteral("background-color:#FFFFFF;border:none;border-bottom:1px solid #EBEBEB;"));
    m_navigationWidget->setFixedHeight(60);

    m_myAdminBtn = makeTabButton("ID_MicrolectureTab_Management", QStringLiteral("myAdminBtn"));
    m_myFavoritesBtn = makeTabButton("ID_MicrolectureTab_Favorites", QStringLiteral("myFavorites"));
    m_localDraftsBtn = makeTabButton("ID_MicrolectureTab_LocalDraft", QStringLiteral("localDrafts"));
    connect(m_myAdminBtn, &QPushButton::clicked, this, &MicrolectureTabWidget::myAdminBtnClickSlot);
    connect(m_myFavoritesBtn, &QPushButton::clicked, this, &MicrolectureTabWidget::myFavoritesBtnClickSlot);
    connect(m_localDraftsBtn, &QPushButton::clicked, this, &MicrolectureTabWidget::localDraftsBtnClickSlot);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(1, 1, 1, 1);
    buttons->setSpacing(26);
    buttons->addStretch();
    for (KivTabButton *button : qAsConst(m_tabButtons))
        buttons->addWidget(button);
    buttons->addStretch();

    m_btnWidget = new QWidget(m_navigationWidget);
    m_btnWidget->setObjectName(QStringLiteral("btnWidget"));
    // The sheet set on m_navigationWidget has no selector and so reaches its children; this one
    // takes the bottom border off again.
    m_btnWidget->setStyleSheet(QStringLiteral("QWidget#btnWidget{border:none;border-radius:3px;background-color:#FFFFFF;}"));
    m_btnWidget->setLayout(buttons);

    auto *line = new QFrame(m_navigationWidget);
    line->setObjectName(QStringLiteral("line"));
    line->setStyleSheet(QStringLiteral("color: #EBEBEB;"));
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);

    auto *layout = new QVBoxLayout(m_navigationWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_btnWidget);
    layout->addWidget(line);
}

MicrolectureWidget *MicrolectureTabWidget::page(int tab) const
{
    return qobject_cast<MicrolectureWidget *>(m_stackedWidget->widget(tab - 1));
}

void MicrolectureTabWidget::chooseTab(int tab)
{
    settings()->setLetureDefaultPage(tab);
    setCurrentTab(tab, QString());
}

void MicrolectureTabWidget::myAdminBtnClickSlot()
{
    chooseTab(MicrolectureWidget::Management);
}

void MicrolectureTabWidget::myFavoritesBtnClickSlot()
{
    chooseTab(MicrolectureWidget::Favorites);
}

void MicrolectureTabWidget::localDraftsBtnClickSlot()
{
    chooseTab(MicrolectureWidget::LocalDraft);
}

// Tab 0 means no particular tab: with a url it opens Management, without one the saved tab while
// m_currentTab is 0, else the current tab again. For example, (0, "") with 3 saved first shows the
// local drafts, and the same call later just refreshes the page shown.
void MicrolectureTabWidget::setCurrentTab(int tab, const QString &url)
{
    const bool hasUrl = tab == 0 && !url.isEmpty();
    const bool useSaved = tab == 0 && m_currentTab == 0;
    if (hasUrl)
        m_currentTab = MicrolectureWidget::Management;
    else if (useSaved)
        m_currentTab = settings()->getLetureDefaultPage();
    else if (tab != 0)
        m_currentTab = tab;
    // A tab outside 1 to 3 (a saved value of another version) keeps the page shown.
    if (m_currentTab >= 1 && m_currentTab <= m_stackedWidget->count())
        m_stackedWidget->setCurrentIndex(m_currentTab - 1);
    else
        qInfo() << "micro-lecture page: no tab" << m_currentTab;
    // A click has already toggled the checkable button, so every state is set anew; clicking the
    // current tab keeps it checked.
    for (int i = 0; i < m_tabButtons.size(); ++i)
        m_tabButtons.at(i)->setChecked(i == m_currentTab - 1);
    // With a tab other than 0 the url is no jump but still reaches the page.
    refreshWebpage(hasUrl, url);
}

void MicrolectureTabWidget::refreshWebpage(bool isJump, const QString &url)
{
    auto *page = qobject_cast<MicrolectureWidget *>(m_stackedWidget->currentWidget());
    if (!page)
        return;
    // A jump to the collection already shown reloads the page; another collection, or a call that
    // is no jump, goes to the page's own refreshWebpage().
    if (isJump && isSameCollection(url, page->webUrl()))
        page->reload();
    else
        page->refreshWebpage(url);
}

void MicrolectureTabWidget::refreshWebpage(bool isJump)
{
    // An empty url has no "cid", so this form ends in the page's refreshWebpage() whatever isJump
    // is.
    refreshWebpage(isJump, QString());
}

bool MicrolectureTabWidget::isSameCollection(const QString &url, const QString &currentUrl)
{
    quint64 first = 0;
    quint64 second = 0;
    // The rest of the two addresses does not count: "a?cid=7" and "b?cid=7&p=2" are the same,
    // while two addresses without "cid" are not.
    return collectionNumber(url, &first) && collectionNumber(currentUrl, &second) && first == second;
}
