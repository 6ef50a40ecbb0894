/*
 * Runs the details window of one notice: it fetches the notice, keeps who has confirmed it and who
 * has not, and offers confirming, reminding, sharing, editing and recalling by the user's role.
 * The constructor builds the parts and sends the first request; onReplyClusterNoticeDetails stores
 * the reply in members and updateWidget puts them on screen. The reply's groupId leads to the
 * class record, whose id chatWith stores as clusterId for the later actions. Teacher actions pass
 * teacherCheck and fetch the details anew before they act. One busy overlay with one timer serves
 * the requests that show a wait.
 */
#include "notices/ClusterNoticeDetailsWidget.h"

#include "common/BusyIndicator.h"
#include "common/ConversationName.h"
#include "common/PopupTimes.h"
#include "common/WindowButtonStyle.h"
#include "common/WindowPlacement.h"
#include "notices/ClusterNoticAttachManager.h"
#include "notices/ClusterNoticAttachWidget.h"
#include "notices/ClusterNoticeReply.h"
#include "notices/ClusterNoticeStateReply.h"
#include "notices/NoticeStudentListModel.h"
#include "notices/NoticeStudentListViewItem.h"
#include "notices/NoticeTextEdit.h"
#include "notices/ShareNoticeWidget.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommonEngine/ClusterInfo.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivProfileCards/PersonInfoWidget.h>
#include <KivTouchSupport/KivGesture.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>
#include <KivWidgets/FramelessManager.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivMenuEx.h>
#include <KivWidgets/KivListView.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>
#include <KivWidgets/kivmessagebox>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;


namespace {

constexpr int ToastMs = 2000;
// A reply with this number gets a popup of its own and does not lead to the load-failure page.
constexpr int DeletedErrno = 400000;
// The service's errno for a notice it does not have.
constexpr int NoSuchNoticeErrno = 404;
constexpr int PersonCardMode = PersonInfoWidget::BelowPoint;
constexpr int PersonCardBelow = 32;
constexpr int AlreadyConfirmed = ClusterNoticeStateReply::AlreadyConfirmed;
// onReplyRemind tells the user about this number and DeletedErrno; other refusals of a reminder go
// to the log.
constexpr int RemindedRecently = 400201;
// A member of this status or above has left the class.
constexpr int LeftMemberStatus = 255;
constexpr int ShareDialogType = 5;

// A class the service names by its id alone: a course of that id, else a group of it.
ClusterInfoPtr classRecord(quint64 groupId)
{
    // Returns null when neither kind is known, which callers have to check. If both existed for
    // one id, the course would win.
    auto *contacts = ContactsEngine::instance();
    if (ClusterInfoPtr course = contacts->clusterInfo(ClusterID(groupId, ClusterType::Course), false))
        return course;
    return contacts->clusterInfo(ClusterID(groupId, ClusterType::Group), false);
}

bool isChineseUi()
{
    // Compares the language alone, so every script and region of Chinese counts. formatNoticeTime
    // picks the date order and the weekday form by it.
    return KivSettings::instance()->getUiLocaleLang().language() == QLocale::Chinese;
}

} // namespace

// ---- The window ----

ClusterNoticeDetailsWidget::ClusterNoticeDetailsWidget(int fromPage, quint64 contentId, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_contentId(contentId)
    , m_fromPage(fromPage)
{
    qInfo() << "CreateClusterNoticeWidget, fromPage:" << fromPage << "contentId:" << contentId;
    setObjectName(QStringLiteral("CreateClusterNoticeWidget"));
    setWindowTitle(tr("ID_Notice_NoticeDetails"));
    // The toolbar has to come first, because initCentralWidget raises it at its end. Both must be
    // done before the request, whose reply writes into their widgets.
    initToolbar();
    initCentralWidget();

    startLoading(tr("ID_Requesting"), this);
    // Marks the load as the opening one, for which updateWidget sends the tracking record.
    isReload = false;
    requestClusterNoticeDetails();

    // A widget that has not been shown has no native window, and windowHandle() below would return
    // null without this call.
    FramelessManager::createWindowHandle(this);
    FramelessManager::Options options;
    options.titleHeight = HeaderHeight;
    options.resizable = true;
    // The callback is handed to the manager and may be called when the toolbar is gone, so it
    // holds a QPointer and answers false in that case.
    const QPointer<QWidget> toolbar(toolbarWidget);
    options.isOnButtons = [toolbar](const QPoint &pos) { return toolbar && toolbar->geometry().contains(pos); };
    FramelessManager::instance()->addWindow(windowHandle(), options);
}

ClusterNoticeDetailsWidget::~ClusterNoticeDetailsWidget()
{
    // The record counts the attachments through attachListWidget. That still works here, because
    // child widgets are deleted by the QWidget destructor, after this body has run.
    viewNoticeDetailsTrack(QStringLiteral("关闭通知"));
}

// ---- The window's state ----

void ClusterNoticeDetailsWidget::chatWith(const ClusterID &id)
{
    // updateWidget calls this before it fills the models, so the id is in place by the time their
    // students are set.
    clusterId = id;
    readListModel->setClusterID(id);
    unreadListModel->setClusterID(id);
}

void ClusterNoticeDetailsWidget::setChatMsg(const ChatMsgPtr &msg)
{
    // This is the message that a recall withdraws. onShowMore and onMenuActionUndo look it up
    // again into the same member.
    chatMsg = msg;
}

bool ClusterNoticeDetailsWidget::isLoading() const
{
    return loadingSpinner && loadingSpinner->isSpinning();
}

void ClusterNoticeDetailsWidget::onShowMaximized()
{
    // Only the state is switched here; changeEvent swaps the button's picture, so it also follows
    // when the system maximises or restores the window.
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void ClusterNoticeDetailsWidget::updateMaxButtonStyle(bool maximized)
{
    maxButton->setToolTip(maximized ? tr("ID_Restore") : tr("ID_max"));
    maxButton->setStyleSheet(KivChat::windowButtonStyle(maximized ? QStringLiteral("max2") : QStringLiteral("max1")));
    maxButton->update();
}

bool ClusterNoticeDetailsWidget::eventFilter(QObject *watched, QEvent *event)
{
    // updateTextEditHeight sets the edit's height, which causes another resize event. The width is
    // unchanged then, so the same height comes out and the chain ends. The event is passed on, as
    // the edit needs it for its own layout.
    if (watched == noticeTextEdit && event->type() == QEvent::Resize)
        updateTextEditHeight();
    return QWidget::eventFilter(watched, event);
}

void ClusterNoticeDetailsWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    upgradeTipWidget->adjustTipSize();
    // The toolbar is in no layout and has to be placed at each new size: in a window 1072 wide its
    // left edge is at 1072 - 191 = 881.
    toolbarWidget->move(width() - toolbarWidget->width(), ToolbarTop);
    toolbarWidget->raise();
}

void ClusterNoticeDetailsWidget::closeEvent(QCloseEvent *event)
{
    // Sent before the base class handles the event, while the window still exists; the close then
    // leads to its deletion.
    emit closedThis(m_contentId);
    QWidget::closeEvent(event);
}

void ClusterNoticeDetailsWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        updateMaxButtonStyle(windowState() == Qt::WindowMaximized);
    QWidget::changeEvent(event);
}

// ---- The overlay and what the window tells ----

void ClusterNoticeDetailsWidget::startLoading(const QString &text, QWidget *parent)
{
    // One overlay at a time: a new wait replaces the one shown, with its time-out.
    stopLoading();
    loadingSpinner = KivChat::createBusyIndicator(parent);
    // A fresh timer for each wait, so a time-out left over from an earlier wait cannot end this
    // one.
    loadingTimer = new QTimer(this);
    loadingTimer->setSingleShot(true);
    loadingTimer->setInterval(LoadingTimeoutMs);
    connect(loadingTimer, &QTimer::timeout, this, &ClusterNoticeDetailsWidget::loadingTimeOutSlot);
    loadingSpinner->stop();
    loadingSpinner->setText(text, true);
    loadingSpinner->start();
    loadingTimer->start();
}

void ClusterNoticeDetailsWidget::stopLoading()
{
    // May be called with no wait running, as reply handlers do after a time-out. The timer goes by
    // deleteLater because this can run inside its own timeout signal, and the pointers are cleared
    // at once so that isLoading is false and a second call does nothing.
    if (loadingTimer) {
        loadingTimer->stop();
        loadingTimer->deleteLater();
        loadingTimer = nullptr;
    }
    if (loadingSpinner) {
        KivChat::dismissBusyIndicator(loadingSpinner);
        loadingSpinner = nullptr;
    }
}

void ClusterNoticeDetailsWidget::loadingTimeOutSlot()
{
    // Takes away the overlay but does not cancel the request; a reply that comes later is still
    // handled.
    qInfo() << "notice details wait timed out, content id:" << m_contentId;
    stopLoading();
}

void ClusterNoticeDetailsWidget::popupToast(const QString &text)
{
    SimpleMessagePopup::popupSimpleMessage(text, this, ToastMs);
}

void ClusterNoticeDetailsWidget::showInformation(const QString &text)
{
    ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information), text,
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
}

void ClusterNoticeDetailsWidget::onPreviewItemError(QString error, bool isToast)
{
    // A toast goes away by itself after ToastMs, while the box stays until the user answers it.
    if (isToast)
        popupToast(error);
    else
        showInformation(error);
}

// ---- The details ----

void ClusterNoticeDetailsWidget::requestClusterNoticeDetails()
{
    KivHttpManager::requestClusterNoticeDetails(
        QString::number(m_contentId), [this](HandlerParam reply) { onReplyClusterNoticeDetails(reply); },
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ClusterNoticeDetailsWidget::onClickedReloadBtn()
{
    // Serves the toolbar's reload button and the refresh button of the failure page. The flag
    // keeps a repeated load from being tracked as an opening.
    startLoading(tr("ID_Requesting"), this);
    isReload = true;
    requestClusterNoticeDetails();
}

void ClusterNoticeDetailsWidget::onReplyClusterNoticeDetails(HandlerParam pod)
{
    stopLoading();
    confirmedUids.clear();
    unconfirmedUids.clear();
    const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
    // A reply without a pod counts as a network error. In that case errorNo becomes -1 as well, so
    // whatever the unread reply holds cannot pass for a success or a deletion. The service reports
    // success by 1, not by 0.
    const int networkError = pod ? pod->networkError() : -1;
    const int errorNo = networkError == 0 ? reply.errorNo : -1;
    const bool ok = networkError == 0 && errorNo == 1;
    if (ok) {
        const QJsonObject &data = reply.data;
        content = data.value(QStringLiteral("content")).toString();
        title = data.value(QStringLiteral("title")).toString();
        files = data.value(QStringLiteral("files")).toString();
        // Ids do not fit an int, and toInt() gives its default of 0 for a number outside that
        // range, so they are read by readId.
        creatorUid = ClusterNoticeReply::readId(data.value(QStringLiteral("uid")));
        createTime = uint(ClusterNoticeReply::readId(data.value(QStringLiteral("create_at"))));
        // 0 stands for a notice that students confirm by the button; another value stands for one
        // that counts as received when it is read. The tab texts, the confirm bar and the
        // automatic confirmation depend on it.
        isConfim = data.value(QStringLiteral("is_confim")).toInt();
        isTop = data.value(QStringLiteral("is_top")).toInt();
        groupId = ClusterNoticeReply::readId(data.value(QStringLiteral("group_id")));
        total = data.value(QStringLiteral("total")).toInt();
        confimTotal = data.value(QStringLiteral("confim_total")).toInt();
        // Each student once, who has confirmed not waiting for it too: as the notice's card counts.
        ClusterNoticeStateReply::People people =
            ClusterNoticeStateReply::listedPeople(ClusterNoticeStateReply::readDetails(data));
        confirmedUids = std::move(people.confirmed);
        unconfirmedUids = std::move(people.unconfirmed);
        // isStudent looks the class up by groupId, so this has to come after that field is read. A
        // student in neither list, such as one the notice was not sent to, gets no confirm bar in
        // updateWidget.
        if (isStudent())
            outOfLists = !isMine(confirmedUids) && !isMine(unconfirmedUids);
        // The old records go first, so that after a reload the list shows just those of the new
        // reply.
        attachManager->clearAttachs();
        attachManager->loadJsonString(files, true);
    } else {
        if (errorNo == DeletedErrno)
            SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_NoticeDelOperationError"), this, KivChat::TipPopupMs);
        qInfo().noquote() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                                 .arg(networkError)
                                 .arg(errorNo)
                                 .arg(reply.error);
    }
    // A deleted notice leaves the window as it was.
    if (errorNo == DeletedErrno)
        return;
    // Passes the number as the service sent it, not the local one, because the text may show it.
    // For a network failure the first branch there ignores it.
    if (!ok)
        setLoadFailureTexts(networkError, reply.errorNo);
    updateWidget(ok);
}

void ClusterNoticeDetailsWidget::setLoadFailureTexts(int networkError, int errorNo)
{
    // Both labels are set in each branch, since a retry can fail for another reason than the
    // attempt before. With a working network, 404 gives the not-found texts, and 500 gives the
    // general heading with 500 in the tip.
    if (networkError != 0) {
        loadFailLabel->setText(tr("ID_Notice_LoadFail"));
        loadFailTipLabel->setText(tr("ID_Notice_CheckNetwork"));
    } else if (errorNo == NoSuchNoticeErrno) {
        loadFailLabel->setText(tr("ID_Notice_NotFound"));
        loadFailTipLabel->setText(tr("ID_Notice_NotFoundTip"));
    } else {
        loadFailLabel->setText(tr("ID_Notice_LoadFail"));
        loadFailTipLabel->setText(tr("ID_Notice_ServiceRefused").arg(errorNo));
    }
}

void ClusterNoticeDetailsWidget::updateWidget(bool ok)
{
    if (!ok) {
        // The menu's actions rely on a loaded notice, so the button is off until a load succeeds.
        moreBtn->setEnabled(false);
        mainStack->setCurrentIndex(LoadFailPage);
        loadFailCenterWidget->show();
        return;
    }
    moreBtn->setEnabled(true);
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = classRecord(groupId);
    if (!info || !info->getMember(me)) {
        qInfo() << "notice details: no record of class" << groupId << "or of the user's membership";
        // The message box runs an event loop in which the window can be closed and deleted. The
        // pointer tells whether close() may still be called.
        const QPointer<ClusterNoticeDetailsWidget> alive(this);
        showInformation(tr("ID_Notice_ObtainContentFail"));
        if (alive)
            close();
        return;
    }
    mainStack->setCurrentIndex(ContentPage);
    // Must come before the rest: the names, the models and requestStudentConfirmNotice all use the
    // id of this record.
    chatWith(info->id);
    qInfo() << "get cluster member nickname, cid" << info->id.toString() << "members:" << creatorUid;
    const std::map<quint64, QString> names = ContactsEngine::instance()->memberDisplayNames(
        info->id, {creatorUid}, std::nullopt, false, false, false, false, false);
    const auto publisher = names.find(creatorUid);
    // An author without an entry in the map leaves the label empty.
    senderNameLabel->setText(publisher != names.end() ? publisher->second : QString());
    // A class without a name goes by the name the conversation list shows it by.
    clusterName = KivChat::conversationName(info->id);
    sendTimeLabel->setText(formatNoticeTime(createTime) + QLatin1Char(' ') + tr("ID_CreateMicrolecture_Publish"));
    clusterNameLabel->setText(clusterName);

    noticeTextEdit->setNoticeText(content);
    // Setting the text does not resize the edit, so the event filter would not run by itself.
    updateTextEditHeight();
    if (!title.isEmpty())
        upgradeTipWidget->show();
    // Opening a notice that asks only to be read is what marks it read.
    if (isConfim == 1 && isMine(unconfirmedUids)) {
        // The request goes out as if the button had been pressed, and onReplyStudentConfirm then
        // moves the user to the confirmed list. A reload sends nothing more once the service lists
        // the user as confirmed.
        startLoading(tr("ID_Requesting"), this);
        requestStudentConfirmNotice();
    }

    remindButton->setVisible(!unconfirmedUids.empty());
    readListModel->setStudents(confirmedUids);
    unreadListModel->setStudents(unconfirmedUids);
    updateTabTexts();
    if (unconfirmedUids.empty() && isTeacher()) {
        confirmBarLine->hide();
        confirmBar->hide();
    }
    // Each load, a reload too, comes up on the waiting students; the call also picks the empty
    // page if there are none.
    onClickedUnreadBtn();

    if (isStudent()) {
        remindBar->hide();
        moreButtonContainer->hide();
        // The bar remains for a notice to be confirmed whose lists hold the student. With the user
        // among the confirmed it shows a disabled button as a receipt; with the user still waiting
        // it offers the confirmation.
        if (outOfLists || isConfim != 0) {
            confirmBarLine->hide();
            confirmBar->hide();
        } else if (isMine(confirmedUids)) {
            confirmButton->setText(tr("ID_Cluster_Notice_ConfirmSuccessfully"));
            confirmButton->setEnabled(false);
        } else {
            confirmButton->setText(tr("ID_Notice_ToConfirmReceived"));
        }
    } else {
        confirmBarLine->hide();
        confirmBar->hide();
        // onReplyRemind disables the button and changes its text after a reminder; a reload makes
        // it usable again.
        remindButton->setEnabled(true);
        remindButton->setText(isConfim != 0 ? tr("ID_Notice_RemindUnread") : tr("ID_Notice_RemindUnconfirmed"));
    }
    if (!isReload)
        viewNoticeDetailsTrack(QStringLiteral("打开通知"));
}

void ClusterNoticeDetailsWidget::updateTabTexts()
{
    // The wording follows the kind of notice: three waiting students give the unread text or the
    // unconfirmed text, followed by " (3)".
    const bool readReceipt = isConfim != 0;
    const QString count = QStringLiteral(" (%1)");
    unreadTabButton->setText((readReceipt ? tr("ID_Notice_NoticeUnread") : tr("ID_Notice_NoticeUnconfirmed"))
                             + count.arg(unconfirmedUids.size()));
    readTabButton->setText((readReceipt ? tr("ID_Notice_NoticeReaded") : tr("ID_Cluster_Notice_Confirmed"))
                           + count.arg(confirmedUids.size()));
    // The text is needed just when the list is empty, as the page that carries it is shown only
    // then.
    if (unconfirmedUids.empty())
        unconfirmedEmptyLabel->setText(readReceipt ? tr("ID_Notice_ReadComplete") : tr("ID_Notice_ConfirmComplete"));
    if (confirmedUids.empty())
        confirmedEmptyLabel->setText(readReceipt ? tr("ID_Notice_NoReadedStudents")
                                                 : tr("ID_Notice_NoConfirmedStudents"));
    // The tab's style has no padding, so its width is exactly that of its text. The 14 pixels must
    // match the size in createTabButton's style sheet, or the text would be cut off or leave a
    // gap; the width is taken anew because the counts change.
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    const QFontMetrics metrics(font);
    for (QPushButton *tab : {unreadTabButton, readTabButton})
        tab->setFixedWidth(metrics.horizontalAdvance(tab->text()));
}

bool ClusterNoticeDetailsWidget::isMine(const std::vector<quint64> &uids) const
{
    return std::find(uids.begin(), uids.end(), CoreEngine::instance()->myUid()) != uids.end();
}

bool ClusterNoticeDetailsWidget::isStudent() const
{
    // Goes by groupId and not clusterId, since the reply handler asks before chatWith has run.
    // Auditors count as students. An unknown class or a user without membership gives false, which
    // updateWidget treats like a teacher's view.
    const ClusterInfoPtr info = classRecord(groupId);
    const ClusterMemberInfoPtr member = info ? info->getMember(CoreEngine::instance()->myUid()) : nullptr;
    return member
        && (member->lessonIdentity == ClusterMemberInfo::Student || member->lessonIdentity == ClusterMemberInfo::Auditor);
}

bool ClusterNoticeDetailsWidget::isTeacher() const
{
    const ClusterInfoPtr info = classRecord(groupId);
    return info && info->isClassTeacher(CoreEngine::instance()->myUid());
}

QString ClusterNoticeDetailsWidget::formatNoticeTime(qint64 secs)
{
    // A time of 0 means there is none and gives an empty text, not a date in 1970.
    if (secs == 0)
        return QString();
    const QDateTime now = CoreEngine::instance()->currentDateTime();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secs);
    const bool chinese = isChineseUi();
    using namespace KivUtils;
    // Tested before the day count, so on 1 January a notice of 31 December shows its full date
    // with the year and not the word for yesterday.
    if (now.date().year() != time.date().year()) {
        const QString pattern = QStringLiteral("%1 HH:mm").arg(
            dateTimeFormat(chinese ? (ChineseOrder | DateMonthDay | DateYear) : (WesternOrder | DateMonthDay | DateYear),
                           false));
        return KivUtils::toString(time, pattern);
    }
    const QString date = dateTimeFormat(chinese ? (ChineseOrder | DateMonthDay) : (WesternOrder | DateMonthDay), false);
    // daysTo counts midnights passed, not spans of 24 hours: 23:50 seen at 00:10 is already one
    // day ago. A time ahead of the clock by a day or more gives a negative count and gets the
    // weekday form below.
    const qint64 days = time.daysTo(now);
    if (days == 0 || days == 1) {
        return QStringLiteral("%1 (%2) %3")
            .arg(KivUtils::toString(time, date), days == 0 ? tr("ID_today") : tr("ID_yesterday"),
                 KivUtils::toString(time, QStringLiteral("HH:mm")));
    }
    // ddd is the short weekday name and dddd the full one; the date pattern is put in front of it
    // before the time is formatted.
    const QString pattern = chinese ? QStringLiteral("%1 (ddd) HH:mm") : QStringLiteral("%1 (dddd) HH:mm");
    return KivUtils::toString(time, pattern.arg(date));
}

void ClusterNoticeDetailsWidget::updateTextEditHeight()
{
    const QSizeF size = noticeTextEdit->document()->size();
    const int width = noticeTextEdit->width();
    // Before the first layout there is no width to divide by, so the document's own height plus 5
    // pixels is used.
    if (width <= 0) {
        noticeTextEdit->setFixedHeight(int(size.height() + 5.0));
        return;
    }
    // The document may still be laid out for another width, so the height is also estimated by
    // keeping its area. A text of 600 x 200 in an edit 300 wide gives 600 * 200 / 300 = 400. The
    // larger of estimate and document height wins, so 405 is set here; an edit 600 wide with a
    // text of 300 x 200 gets 205.
    const int estimate = int(size.width() * size.height()) / width;
    noticeTextEdit->setFixedHeight(size.height() > estimate ? int(size.height() + 5.0) : estimate + 5);
}

// ---- The lists ----

void ClusterNoticeDetailsWidget::onClickedReadBtn()
{
    // Both tabs are set by hand because they are in no exclusive group. The page is chosen by the
    // list of ids, which is changed together with the model.
    readTabButton->setChecked(true);
    unreadTabButton->setChecked(false);
    listStack->setCurrentIndex(confirmedUids.empty() ? ReadEmptyPage : ReadListPage);
}

void ClusterNoticeDetailsWidget::onClickedUnreadBtn()
{
    unreadTabButton->setChecked(true);
    readTabButton->setChecked(false);
    listStack->setCurrentIndex(unconfirmedUids.empty() ? UnreadEmptyPage : UnreadListPage);
}

void ClusterNoticeDetailsWidget::onClickUnreadListItem(const QModelIndex &index)
{
    // The index is not needed: showPersonCard reads the view's current index when the timer ends.
    Q_UNUSED(index)
    onListClicked(unreadListView);
}

void ClusterNoticeDetailsWidget::onClickReadListItem(const QModelIndex &index)
{
    Q_UNUSED(index)
    onListClicked(readListView);
}

void ClusterNoticeDetailsWidget::onListClicked(KivListView *view)
{
    // Stored on each click, even while the timer runs. A click in the other list within that time
    // changes whose card opens but does not put it off.
    clickedListView = view;
    if (!clickTimer) {
        clickTimer = new QTimer(this);
        clickTimer->setSingleShot(true);
        clickTimer->setInterval(ClickTimerMs);
        connect(clickTimer, &QTimer::timeout, this, &ClusterNoticeDetailsWidget::showPersonCard);
    }
    // Clicks while it runs make no second card.
    if (!clickTimer->isActive())
        clickTimer->start();
}

void ClusterNoticeDetailsWidget::showPersonCard()
{
    if (!clickedListView)
        return;
    // Read now and not at the click, so the card belongs to the row that is current when the timer
    // ends. The list may have been refilled in between; an invalid index or an empty entry opens
    // nothing.
    const QModelIndex index = clickedListView->currentIndex();
    const auto member = index.data(NoticeStudentListModel::MemberInfoRole).value<ClusterMemberInfoPtr>();
    if (!index.isValid() || !member)
        return;
    const QRect rect = clickedListView->visualRect(index);
    // The card goes below the row's top left corner in screen coordinates: a row at y = 400 puts
    // it at 432.
    QPoint at = clickedListView->viewport()->mapToGlobal(rect.topLeft());
    at.ry() += PersonCardBelow;
    personCard = PersonInfoWidget::showFloatWidget(member->id, at, PersonCardMode, clusterId.id(), false, false);
    if (!personCard)
        return;
    if (auto *card = qobject_cast<PersonInfoWidget *>(personCard.data()))
        card->setEnterChatForwardPage(QStringLiteral("通知详情页面"));
    // The card gone, the next click starts a timer of its own.
    connect(personCard.data(), &QObject::destroyed, this, [this]() {
        // The window is the context of this connection, so nothing is called once the window is
        // gone. The timer may already be null if another card's end dropped it.
        if (!clickTimer)
            return;
        clickTimer->stop();
        clickTimer->deleteLater();
        clickTimer = nullptr;
    });
}

// ---- The actions ----

ClusterInfoPtr ClusterNoticeDetailsWidget::teacherCheck(const ClusterInfoPtr &info)
{
    // Returns the record when the user may act as a teacher and null otherwise, so callers just
    // leave on null. A blocked action or a user unknown to the class ends silently; a member who
    // is no longer a teacher is told so.
    const quint64 me = CoreEngine::instance()->myUid();
    if (CoreEngine::instance()->isActionBlocked() || !info || !info->getMember(me))
        return nullptr;
    if (info->isValid(me) && info->isClassTeacher(me))
        return info;
    SimpleMessagePopup::popupSimpleMessage(tr("ID_ClusterNotice_NoLongerTeacherNoOp"), this, KivChat::TipPopupMs);
    return nullptr;
}

void ClusterNoticeDetailsWidget::onClickedConfirmBtn()
{
    if (CoreEngine::instance()->isActionBlocked())
        return;
    const ClusterInfoPtr info = classRecord(groupId);
    if (!info)
        return;
    // The lists may have changed since the button was drawn, so the waiting list is checked again.
    // A user who is not waiting, or whose membership is no longer valid, gets a popup and no
    // request is sent.
    if (!info->isValid(CoreEngine::instance()->myUid()) || !isMine(unconfirmedUids)) {
        SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_CannotConfirm"), this, KivChat::TipPopupMs);
        return;
    }
    viewNoticeDetailsTrack(QStringLiteral("确认收到"));
    startLoading(tr("ID_Requesting"), this);
    requestStudentConfirmNotice();
}

void ClusterNoticeDetailsWidget::requestStudentConfirmNotice()
{
    auto *contacts = ContactsEngine::instance();
    QStringList teachers;
    QStringList students;
    // Needs the clusterId that updateWidget set. If the class is unknown, both lists stay empty
    // and the request goes out without them.
    if (const ClusterInfoPtr info = contacts->clusterInfo(clusterId, false)) {
        for (const ClusterMemberInfoPtr &member : info->vaildMmembers()) {
            // The owner with a student identity is in both lists.
            if (info->isClassTeacher(member->id))
                teachers << QString::number(member->id);
            const bool student = member->lessonIdentity == ClusterMemberInfo::Student
                || member->lessonIdentity == ClusterMemberInfo::Auditor;
            // Logged-out users are left out of the students but not out of the teachers.
            if (student && !contacts->isLoggedOutUser(member->id))
                students << QString::number(member->id);
        }
    }
    // Ids travel as decimal strings. The key "cid" carries the id of the notice, while the class
    // goes under "group_id".
    QMap<QString, QVariant> params{{QStringLiteral("uid"), QString::number(CoreEngine::instance()->myUid())},
                                   {QStringLiteral("cid"), QString::number(m_contentId)},
                                   {QStringLiteral("group_id"), QString::number(groupId)},
                                   {QStringLiteral("pushStudents"), 1}};
    // An empty list leaves its key out altogether instead of sending an empty value. Teachers 11
    // and 12 are sent as "11,12".
    if (!teachers.isEmpty())
        params.insert(QStringLiteral("teacherList"), teachers.join(QLatin1Char(',')));
    if (!students.isEmpty())
        params.insert(QStringLiteral("studentList"), students.join(QLatin1Char(',')));
    qInfo() << "notice confirmation asked, content id:" << m_contentId << "teachers:" << teachers.size()
            << "students:" << students.size();
    KivHttpManager::noSetHeaderCommonPost(
        params, [this](HandlerParam reply) { onReplyStudentConfirm(reply); }, KivHttpManager::ClusterNoticeConfirmPath,
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ClusterNoticeDetailsWidget::onReplyStudentConfirm(HandlerParam pod)
{
    stopLoading();
    const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
    const int networkError = pod ? pod->networkError() : -1;
    // A failed transfer keeps 1, which still ends in the error box below.
    const int errorNo = networkError == 0 ? reply.errorNo : 1;
    // A notice the service already holds as confirmed, for example from another device, brings the
    // window to the same state as a fresh confirmation; just the message at the end differs.
    if (networkError == 0 && (errorNo == 1 || errorNo == AlreadyConfirmed)) {
        const quint64 me = CoreEngine::instance()->myUid();
        const auto mine = std::find(unconfirmedUids.begin(), unconfirmedUids.end(), me);
        if (mine != unconfirmedUids.end())
            unconfirmedUids.erase(mine);
        // Keeps the user from being listed twice when the id is already there.
        if (!isMine(confirmedUids))
            confirmedUids.push_back(me);
        // Both models and the counts on the tabs are brought in step with the two id lists just
        // changed.
        readListModel->setStudents(confirmedUids);
        unreadListModel->setStudents(unconfirmedUids);
        updateTabTexts();
        // If the user was the last one waiting, the open unread tab turns to its empty page. An
        // open read tab is evaluated again, because its list may just have got its first entry. An
        // unread tab with others still waiting needs no change of page.
        if (unconfirmedUids.empty() && unreadTabButton->isChecked())
            listStack->setCurrentIndex(UnreadEmptyPage);
        else if (readTabButton->isChecked())
            onClickedReadBtn();
        confirmButton->setText(tr("ID_Cluster_Notice_ConfirmSuccessfully"));
        confirmButton->setEnabled(false);
        ChatMsgPtr message;
        // The mark is stored with the chat message, if there is one for this notice; without it
        // the confirmation stands all the same.
        if (ChatEngine::instance()->getNoticeChatMsg(clusterId, m_contentId, message) && message) {
            qInfo() << "update extra in ClusterNoticeDetailsWidget::requestStudentConfirmNotice, extra length:"
                    << message->extra().size();
            ChatEngine::instance()->saveChatMsgExtra(message->clusterID(), message->localID(),
                                                     QStringLiteral("hasComplete"), 0);
        }
        auto *bus = ImSignalObject::instance();
        // Tells the other parts of the program by the notice's id, so that they need not know this
        // window.
        emit bus->signalStudentConfirmdNotice(m_contentId);
        // The success popup is for notices confirmed by the button. One that is marked by being
        // read stays quiet, and an earlier confirmation gets its own text further down.
        if (errorNo != AlreadyConfirmed && isConfim == 0)
            SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_ConfirmedSuccessful"), this, KivChat::TipPopupMs);
    }
    // Past this point come the failures and the case of an earlier confirmation, for which the
    // steps above have already been done.
    if (networkError == 0 && errorNo == 1)
        return;
    qInfo().noquote() << QStringLiteral("url:%1, errorNo=%2, errorString:%3")
                             .arg(KivHttpManager::ClusterNoticeConfirmPath)
                             .arg(errorNo)
                             .arg(reply.error);
    const QString text = WebProxyError::convertClusterNoticeError(networkError, errorNo);
    // An earlier confirmation is no failure for the user, so it gets a passing popup; real errors
    // get a box to be acknowledged.
    if (networkError == 0 && errorNo == AlreadyConfirmed)
        SimpleMessagePopup::popupSimpleMessage(text, this, KivChat::TipPopupMs);
    else
        showWarning(text);
}

void ClusterNoticeDetailsWidget::showWarning(const QString &text)
{
    ThemeMessageBox<1>::warning(this, KivUtils::getMessageBoxTitle(QMessageBox::Warning), text, KivMessageBox::Ok,
                                KivMessageBox::NoButton);
}

// Asks for the details again and calls done only if that succeeds, so an action is not started on
// a notice deleted in the meantime. The members of the window are not refreshed by it. A deletion
// is told by a popup; other failures go to the log with the action's name. The callback is
// captured by value, as the reply arrives after this method has returned.
void ClusterNoticeDetailsWidget::requestFreshDetails(const QString &action,
                                                     std::function<void(const QJsonObject &data)> done)
{
    KivHttpManager::requestClusterNoticeDetails(
        QString::number(m_contentId),
        [this, action, done](HandlerParam pod) {
            const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
            if (reply.isSuccess()) {
                done(reply.data);
                return;
            }
            if (reply.networkError == 0 && reply.errorNo == DeletedErrno)
                SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_NoticeDelOperationError"), this, KivChat::TipPopupMs);
            qInfo().noquote() << QStringLiteral("url:%1, errorNo=%2, errorString:%3")
                                     .arg(KivHttpManager::ClusterNoticeDetailsPath)
                                     .arg(reply.errorNo)
                                     .arg(reply.error)
                              << "action:" << action;
        },
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ClusterNoticeDetailsWidget::onClickedRemindBtn()
{
    const ClusterInfoPtr info = teacherCheck(classRecord(groupId));
    if (!info)
        return;
    // The overlay started below stays over both requests; onReplyRemind ends it, or the failure
    // branch here does.
    viewNoticeDetailsTrack(isConfim != 0 ? QStringLiteral("提醒未读学生") : QStringLiteral("提醒未确认学生"));
    startLoading(tr("ID_Requesting"), this);
    KivHttpManager::requestClusterNoticeDetails(
        QString::number(m_contentId),
        [this, info](HandlerParam pod) {
            const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
            if (reply.isSuccess()) {
                // The lists of the fresh reply are used and not those on screen, so students who
                // confirmed since the window was loaded are not reminded.
                requestRemindStudents(info, reply.data);
                return;
            }
            qInfo().noquote() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                                     .arg(reply.networkError)
                                     .arg(reply.errorNo)
                                     .arg(reply.error);
            // Not left under the overlay for minutes without a word.
            stopLoading();
            SimpleMessagePopup::popupSimpleMessage(
                WebProxyError::convertClusterNoticeError(reply.networkError, reply.errorNo), this, KivChat::TipPopupMs);
        },
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ClusterNoticeDetailsWidget::requestRemindStudents(const ClusterInfoPtr &info, const QJsonObject &data)
{
    auto *contacts = ContactsEngine::instance();
    QStringList students;
    // Those the window lists as waiting.
    const ClusterNoticeStateReply::People people =
        ClusterNoticeStateReply::listedPeople(ClusterNoticeStateReply::readDetails(data));
    for (const quint64 uid : people.unconfirmed) {
        const ClusterMemberInfoPtr member = info->getMember(uid);
        // Skips those who can no longer act on a reminder: invalid or unknown members, those with
        // a status of 255 or above, and logged-out users. Of the rest, students and auditors are
        // kept.
        if (!info->isValid(uid) || !member || member->memberStatus >= LeftMemberStatus || contacts->isLoggedOutUser(uid))
            continue;
        if (member->lessonIdentity == ClusterMemberInfo::Student || member->lessonIdentity == ClusterMemberInfo::Auditor)
            students << QString::number(uid);
    }
    qInfo() << "notice reminder asked, content id:" << m_contentId << "students:" << students.size();
    KivHttpManager::requestRemindStudentConfirm(
        QString::number(m_contentId), info->name, QString::number(groupId), students.join(QLatin1Char(',')),
        [this](HandlerParam reply) { onReplyRemind(reply); },
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ClusterNoticeDetailsWidget::onReplyRemind(HandlerParam pod)
{
    stopLoading();
    const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
    if (reply.isSuccess()) {
        // The button stays disabled as a sign that the reminder went out, until a reload sets it
        // up again.
        remindButton->setText(tr("ID_Notice_RemindSent"));
        remindButton->setEnabled(false);
        SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_RemindBySystemNotice"), this, KivChat::TipPopupMs);
        return;
    }
    qInfo().noquote() << QStringLiteral("url:%1, errorNo=%2, errorString:%3")
                             .arg(KivHttpManager::RemindStudentConfirmPath)
                             .arg(reply.errorNo)
                             .arg(reply.error);
    if (reply.networkError == 0 && (reply.errorNo == DeletedErrno || reply.errorNo == RemindedRecently))
        SimpleMessagePopup::popupSimpleMessage(WebProxyError::convertClusterNoticeError(0, reply.errorNo), this,
                                               KivChat::TipPopupMs);
}

void ClusterNoticeDetailsWidget::onShowMore()
{
    const quint64 me = CoreEngine::instance()->myUid();
    KivMenuEx menu(false, nullptr);
    menu.addAction(tr("ID_Share"), this, &ClusterNoticeDetailsWidget::onMenuActionShare);
    // Editing and recalling are offered to the notice's author alone; sharing is offered to
    // whoever can open the menu, and teacherCheck decides when it is chosen.
    if (creatorUid == me) {
        menu.addAction(tr("ID_Edit"), this, &ClusterNoticeDetailsWidget::onMenuActionEdit);
        // The entry for recalling needs the chat message, which the call puts into chatMsg. A
        // message without the field "noRevoke" reads as 0 and may be recalled; another value hides
        // the entry.
        if (ChatEngine::instance()->getNoticeChatMsg(clusterId, m_contentId, chatMsg) && chatMsg
            && chatMsg->decodeFromContent(QStringLiteral("noRevoke"), QVariant(0)).toInt() == 0)
            menu.addAction(tr("ID_Undo_WithDraw"), this, &ClusterNoticeDetailsWidget::onMenuActionUndo);
    }
    // The menu opens below the button, one toolbar height (24 pixels) under its top edge.
    const QPoint at = moreBtn->mapToGlobal(QPoint(0, toolbarWidget->height()));
    // The chosen entry runs from inside the menu's loop; nothing of the window is used after it.
    menu.exec(at);
}

void ClusterNoticeDetailsWidget::onMenuActionShare()
{
    const ClusterInfoPtr info = teacherCheck(ContactsEngine::instance()->clusterInfo(clusterId, false));
    if (!info)
        return;
    // The returned data is not used; the request confirms that the notice still exists. The poster
    // is then filled from the window's own members.
    requestFreshDetails(QStringLiteral("share"), [this, info](const QJsonObject &) {
        auto *poster = new ShareNoticeWidget(nullptr);
        qInfo() << "get cluster member nickname, cid" << clusterId.toString() << "members:" << creatorUid;
        const std::map<quint64, QString> names = ContactsEngine::instance()->memberDisplayNames(
            clusterId, {creatorUid}, std::nullopt, false, false, false, false, false);
        const auto teacher = names.find(creatorUid);
        poster->requestShareNoticeUrl(m_contentId, teacher != names.end() ? teacher->second : QString(), content,
                                      createTime, KivChat::conversationName(info->id));
        viewNoticeDetailsTrack(QStringLiteral("分享"));
        // The window is the dialog's parent, so deleting the window during exec() deletes the
        // dialog too. The pointer is null then and the delete below does nothing; no member is
        // used after exec() for the same reason.
        const QPointer<KivCustomNormalDialog> dialog = new KivCustomNormalDialog(ShareDialogType, this);
        dialog->setTitleText(tr("ID_Notice_ShareNotice"));
        dialog->setCenterWidget(poster, true);
        dialog->exec();
        // The window (and the dialog with it) may have gone while the dialog ran.
        delete dialog.data();
    });
}

void ClusterNoticeDetailsWidget::onMenuActionEdit()
{
    if (!teacherCheck(ContactsEngine::instance()->clusterInfo(clusterId, false)))
        return;
    requestFreshDetails(QStringLiteral("edit"), [this](const QJsonObject &) {
        viewNoticeDetailsTrack(QStringLiteral("编辑"));
        auto *bus = ImSignalObject::instance();
        // This window does no editing itself: the signal hands the notice and class ids to whoever
        // opens the editor.
        emit bus->signalCreateClusterNotice(true, m_contentId, clusterId, nullptr);
    });
}

void ClusterNoticeDetailsWidget::onMenuActionUndo()
{
    if (!teacherCheck(ContactsEngine::instance()->clusterInfo(clusterId, false)))
        return;
    requestFreshDetails(QStringLiteral("recall"), [this](const QJsonObject &) {
        // Looked up again after the reply, since onReplyDelete takes chatMsg to withdraw the
        // message. Without a message the recall stops before the user is asked.
        if (!ChatEngine::instance()->getNoticeChatMsg(clusterId, m_contentId, chatMsg) || !chatMsg)
            return;
        auto *box = ThemeMessageBox<1>::create(this, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                               tr("ID_Notice_RecallNoticeTip"), KivMessageBox::Yes | KivMessageBox::No,
                                               KivMessageBox::Yes, nullptr);
        // The standard buttons get the program's own words; each pointer is checked, as the box
        // may not have that button.
        if (QAbstractButton *yes = box->button(KivMessageBox::Yes))
            yes->setText(tr("ID_Yes_Sure"));
        if (QAbstractButton *no = box->button(KivMessageBox::No))
            no->setText(tr("ID_No_Cancle"));
        const QPointer<ClusterNoticeDetailsWidget> alive(this);
        const int answer = box->exec();
        // The window may be gone after the box's event loop, so this test comes before any member
        // is used. Any answer but Yes leaves the notice alone.
        if (!alive || answer != KivMessageBox::Yes)
            return;
        viewNoticeDetailsTrack(QStringLiteral("撤回"));
        requestDeleteNotice();
    });
}

void ClusterNoticeDetailsWidget::requestDeleteNotice()
{
    // The message is recalled only once the service deleted the notice: a failed delete
    // leaves both.
    KivHttpManager::requestDeleteClusterNotice(creatorUid, m_contentId, groupId,
                                               [this](HandlerParam reply) { onReplyDelete(reply); },
                                               QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ClusterNoticeDetailsWidget::onReplyDelete(HandlerParam pod)
{
    const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
    // A refused delete keeps the window open with its notice, so the user can try again from the
    // menu.
    if (!reply.isSuccess()) {
        qInfo().noquote() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                                 .arg(reply.networkError)
                                 .arg(reply.errorNo)
                                 .arg(reply.error);
        showWarning(WebProxyError::convertClusterNoticeError(reply.networkError, reply.errorNo));
        return;
    }
    if (chatMsg)
        ChatEngine::instance()->requestUndoChatMsg(chatMsg, 0);
    // The place for the popup is taken while the window is still up. The popup is then given that
    // area and not the window as parent, since the window is closing and would take the popup with
    // it.
    const QRect area = KivChat::toastArea(this);
    close();
    SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_RecallSuccessfully"), area.size(), area.topLeft(),
                                           KivChat::TipPopupMs);
}

void ClusterNoticeDetailsWidget::viewNoticeDetailsTrack(const QString &operationType)
{
    // Without a class record or a membership nothing is sent. That also covers a window closed
    // before a reply has set clusterId, as the destructor calls this in any case.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(clusterId, false);
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterMemberInfoPtr member = info ? info->getMember(me) : nullptr;
    if (!member)
        return;
    // Maps the number the window was opened with to the page name sent along; a number not in the
    // map gives an empty name.
    static const QMap<int, QString> pages{{0, QStringLiteral("聊天页面")},
                                          {1, QStringLiteral("班级置顶消息")},
                                          {2, QStringLiteral("PC端通知卡片")},
                                          {3, QStringLiteral("待办中心")}};
    QString role;
    switch (member->lessonIdentity) {
    case ClusterMemberInfo::Student:
        role = QStringLiteral("学生");
        break;
    case ClusterMemberInfo::Auditor:
        role = QStringLiteral("旁听生");
        break;
    case ClusterMemberInfo::Teacher:
    case ClusterMemberInfo::AssistantTeacher:
        role = QStringLiteral("教师");
        break;
    default:
        break;
    }
    // Comes after the switch on purpose: the owner of the class is reported as such, whatever
    // identity the record gives.
    if (info->ownerUID == me)
        role = QStringLiteral("班主任");
    // Both flags are inverted here, since the service uses 0 for a notice that has to be confirmed
    // and the value 0 of isTop is likewise reported as true.
    QMap<QString, QVariant> properties{
        {QStringLiteral("school_id"), QString::number(info->schoolId)},
        {QStringLiteral("class_id"), QString::number(clusterId.id())},
        {QStringLiteral("class_name"), info->name},
        {QStringLiteral("forward_page"), pages.value(m_fromPage)},
        {QStringLiteral("is_needconfirm"), isConfim == 0},
        {QStringLiteral("is_settop"), isTop == 0},
        {QStringLiteral("class_role"), role},
        {QStringLiteral("operation_type"), operationType},
    };
    // fileCount includes audio files and links, so both are taken off to get the documents: 5
    // files with 2 links and 1 audio file leave 2.
    const int links = attachListWidget->linkCount();
    const int audio = attachListWidget->audioCount();
    const std::pair<const char *, int> counts[] = {{"image_quantity", attachListWidget->imageCount()},
                                                   {"video_quantity", attachListWidget->videoCount()},
                                                   {"record_quantity", audio},
                                                   {"link_quantity", links},
                                                   {"document_quantity", attachListWidget->fileCount() - links - audio}};
    // Kinds with no attachment are left out of the record instead of being sent as 0.
    for (const auto &count : counts) {
        if (count.second > 0)
            properties.insert(QLatin1String(count.first), count.second);
    }
    KivTrack::instance()->track(QStringLiteral("CheckSetAnnouncement"), properties);
}
