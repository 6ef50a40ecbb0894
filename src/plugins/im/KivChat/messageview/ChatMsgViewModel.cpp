#include "ChatMsgViewModel.h"

#include "common/EngineCodes.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageFileTransferItem.h"
#include "messagelist/ChatMessageItem.h"
#include "messageview/ChatMessageItemFactory.h"
#include "messageview/ChatMsgMerger.h"
#include "messageview/ChatMsgPager.h"
#include "messageview/ChatMsgView.h"
#include "messageview/PageRules.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/FileTransferStatus.h>
#include <KivUtils/KivHttpManager.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <QtPromise/QtPromise.h>

#include <QAbstractItemView>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

#include <algorithm>
#include <mutex>

using namespace KivEngine;
using namespace PageRules;
using Kind = ChatMessageItem::ItemType;

namespace {

constexpr int FirstActionRole = ChatItemModelRole::EditInfoRole;
constexpr int ReportIntervalMs = 10000;
const QString EvaluatePath = QStringLiteral("/useroperating/robot/evaluate");

} // namespace

ChatMsgViewModel::ChatMsgViewModel(QObject *parent, QAbstractItemView *view)
    : QAbstractListModel(parent)
    , m_view(view)
    , m_reportTimer(new QTimer(this))
    , m_pager(std::make_unique<ChatMsgPager>(*this))
    , m_merger(std::make_unique<ChatMsgMerger>(*this))
{
    if (m_view)
        m_view->installEventFilter(this);
    m_reportTimer->setInterval(ReportIntervalMs);
    m_reportTimer->setSingleShot(true);
    connect(m_reportTimer, &QTimer::timeout, this, [this]() { reportLastRow(m_clusterID); });
    connectSignals();
}

ChatMsgViewModel::~ChatMsgViewModel()
{
    // A loading thread that has not handed its page back yet finds the model gone.
    m_pager->detach();
    if (m_view)
        m_view->removeEventFilter(this);
    if (ChatEngine::instance()->currentTabItem() == 0)
        reportLastRow(m_clusterID);
    qDeleteAll(m_items);
    m_items.clear();
}

void ChatMsgViewModel::connectSignals()
{
    auto *chat = ChatEngine::instance();
    connect(chat, &ChatEngine::resetChatMsg, this, &ChatMsgViewModel::onResetChatMsg);
    connect(chat, &ChatEngine::receiveChatMsg, this, &ChatMsgViewModel::onReceiveMsg);
    connect(chat, &ChatEngine::updateChatMsgs, this, &ChatMsgViewModel::onUpdateChatMsgs);
    connect(chat, &ChatEngine::responseChatMsgs, this, &ChatMsgViewModel::onResponseChatMsgs);
    connect(chat, &ChatEngine::deleteChatMsg, this, &ChatMsgViewModel::onDeleteMsg);
    connect(chat, &ChatEngine::clearPlayedStatus, this, &ChatMsgViewModel::onClearPlayedStatus);
    connect(chat, &ChatEngine::undoChatMsg, this, &ChatMsgViewModel::onUndoChatMsg);
    connect(chat, &ChatEngine::shieldingChatMsg, this, &ChatMsgViewModel::onShieldingChatMsg);
    connect(chat, &ChatEngine::recoverChatMsg, this, &ChatMsgViewModel::onRecoverChatMsg);
    connect(chat, &ChatEngine::msgSendTimeout, this, &ChatMsgViewModel::onMsgSendTimeout);
    connect(chat, &ChatEngine::msgSendSuccess, this, &ChatMsgViewModel::onMsgSendSuccess);
    connect(chat, &ChatEngine::msgSendFailure, this, &ChatMsgViewModel::onMsgSendFailure);
    connect(chat, &ChatEngine::clearAllChatMsg, this, &ChatMsgViewModel::onClearAllChatMessage);
    connect(chat, &ChatEngine::updateTranslate, this, &ChatMsgViewModel::onUpdateTranslate);
    connect(chat, &ChatEngine::updateTranslateDisplayStatus, this, &ChatMsgViewModel::onUpdateTranslateDisplayStatus);
    connect(chat, &ChatEngine::updateTransferProcess, this, &ChatMsgViewModel::onUpdateFileTransfer);
    connect(chat, &ChatEngine::updateTransferStatus, this, &ChatMsgViewModel::onFinishFileTransfer);
    connect(chat, &ChatEngine::responseMentions, this, &ChatMsgViewModel::onMentions);
    connect(chat, &ChatEngine::updateFraudComplaintsTip, this, &ChatMsgViewModel::onUpdateFraudComplaintsTip);
    connect(this, &ChatMsgViewModel::appendTop, this, &ChatMsgViewModel::onOlderPageLoaded, Qt::QueuedConnection);
    connect(chat, &ChatEngine::updateMessageToTopAck, this, &ChatMsgViewModel::onUpdateMessageToTopAck);
    connect(ImSignalObject::instance(), &ImSignalObject::signalAssistantRebotEvaluate, this,
            &ChatMsgViewModel::onAssistantRebotEvaluate);
    connect(CoreEngine::instance(), &CoreEngine::signalBasicReconnected, this,
            &ChatMsgViewModel::onRecvBasicReconnected);
    connect(SurveyManager::instance(), &SurveyManager::surveyInfoChanged, this, &ChatMsgViewModel::onSurveyInfoChanged);
    connect(this, &ChatMsgViewModel::chatWithFinihsed, this, &ChatMsgViewModel::onActive, Qt::QueuedConnection);
}

// ---- Model interface ----

bool ChatMsgViewModel::eventFilter(QObject *watched, QEvent *event)
{
    // A view that is being destroyed is no item view any more: it is left alone.
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    if (view && event && view == m_view.data()) {
        if (event->type() == QEvent::Show) {
            QTimer::singleShot(0, this, &ChatMsgViewModel::onActive);
        } else if (event->type() == QEvent::Hide && !m_items.isEmpty() && isRowInViewport(rowCount() - 1)) {
            reportLastRow(m_pageClusterID);
        }
    }
    return QAbstractListModel::eventFilter(watched, event);
}

int ChatMsgViewModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant ChatMsgViewModel::data(const QModelIndex &index, int role) const
{
    // Asked by the rows of the list as a whole.
    if (role == ChatItemModelRole::MultiSelectingRole)
        return m_multiSelecting;
    ChatMessageItem *item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!item)
        return QVariant();
    switch (role) {
    case ChatItemModelRole::ItemRole:
        return QVariant::fromValue(item);
    case ChatItemModelRole::ShowSenderNameRole: {
        const ClusterType type = m_clusterID.type();
        const ChatMsgPtr &msg = item->constChatMessage();
        return type != ClusterType::Private && type != ClusterType::Questionnaire && msg && !isMine(msg);
    }
    case ChatItemModelRole::PressedIndexRole:
        return QVariant::fromValue(m_pressedIndex);
    case ChatItemModelRole::SelectedTextRowsRole: {
        QModelIndexList rows;
        for (int row = 0; row < m_items.size(); ++row) {
            // Assistant rows select their text as text rows do, and copy it alike.
            const Kind kind = m_items[row]->type();
            if ((kind == Kind::Text || kind == Kind::Assistant) && m_items[row]->hasSelection())
                rows << this->index(row);
        }
        return QVariant::fromValue(rows);
    }
    default:
        return QVariant();
    }
}

bool ChatMsgViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.model() != this)
        return false;

    if (role >= FirstActionRole) {
        switch (role) {
        case ChatItemModelRole::EditInfoRole:
            emit editInfo();
            break;
        case ChatItemModelRole::InvitationRole:
            emit invitation(value.toInt());
            break;
        case ChatItemModelRole::LookInfoRole:
            emit lookInfo(index, value.toBool());
            break;
        case ChatItemModelRole::TransmitRole:
            emit transmit(index);
            break;
        case ChatItemModelRole::EnterClassroomRole:
            emit enterClassroom(index);
            break;
        case ChatItemModelRole::PreviewImageRole:
            emit previewImage(index);
            break;
        case ChatItemModelRole::ResendRole:
            emit resend(index);
            break;
        case ChatItemModelRole::ShowMenuRole:
            // The menu of a message is no use while messages are being ticked.
            if (!m_multiSelecting)
                emit showMenu(index, value.toPoint());
            break;
        case ChatItemModelRole::ShowMoreRole:
            onShowMore(false);
            break;
        case ChatItemModelRole::ClearSelectionRole:
            // Text and assistant rows hold a selection.
            for (ChatMessageItem *item : qAsConst(m_items))
                item->clearSelection();
            break;
        case ChatItemModelRole::PressIndexRole:
            m_pressedIndex = index;
            break;
        case ChatItemModelRole::ClearSelectingStateRole:
            for (ChatMessageItem *item : qAsConst(m_items))
                item->clearSelectingState();
            break;
        case ChatItemModelRole::FileUploadRole:
            emit fileUpload(index);
            break;
        case ChatItemModelRole::FileCancelUploadRole:
            emit fileCancelUpload(index);
            break;
        case ChatItemModelRole::FileDownloadRole:
            emit fileDownload(index);
            break;
        case ChatItemModelRole::FileCancelDownloadRole:
            emit fileCancelDownload(index);
            break;
        case ChatItemModelRole::FileReDownloadRole:
            emit fileReDownload(index);
            break;
        case ChatItemModelRole::FileSaveToCloudRole:
            emit fileSaveToCloud(index);
            break;
        case ChatItemModelRole::FileOpenRole:
            emit fileOpen(index);
            break;
        case ChatItemModelRole::FilePreviewRole:
            emit filePreview(index);
            break;
        case ChatItemModelRole::UndoneEditRole:
            emit undoneEdit(index);
            break;
        case ChatItemModelRole::HeadMenuRole:
            emit headMenu(index, value.toPoint());
            break;
        case ChatItemModelRole::VerifyRole:
            emit verify();
            break;
        case ChatItemModelRole::AudioExclusiveRole:
            // One voice message sounds at a time.
            for (int row = 0; row < m_items.size(); ++row) {
                if (row != index.row())
                    m_items[row]->stopPlaying();
            }
            break;
        case ChatItemModelRole::EnterFreeMeetingRole:
            emit enterFreeMeeting(index);
            break;
        case ChatItemModelRole::EnterMeetingRole:
            emit enterMeeting(index);
            break;
        case ChatItemModelRole::ViewNoticeDetailsRole:
            emit viewNoticeDetails(index);
            break;
        case ChatItemModelRole::ViewAssistantDetailsRole:
            emit viewAssistantDetails(index);
            break;
        case ChatItemModelRole::RemindStudentNoticeRole:
            emit remindStudentNotice(index);
            break;
        case ChatItemModelRole::ViewQuoteMessageRole:
            emit viewQuoteMessage(index);
            break;
        case ChatItemModelRole::ItemCheckStateChangeRole:
            emit itemCheckStateChange(index);
            break;
        case ChatItemModelRole::ViewClusterHomepageRole:
            emit viewClusterHomepage(index);
            break;
        case ChatItemModelRole::FraudComplaintsRole:
            emit fraudComplaints(index);
            break;
        default:
            break;
        }
    } else if (role == ChatItemModelRole::UpdateRole) {
        // A row repaints through the index of its last paint, which may be gone by now.
        if (index.row() < m_items.size())
            emit dataChanged(index, index, {Qt::DisplayRole});
    } else if (role == ChatItemModelRole::EmotionVisibleRole) {
        if (ChatMessageItem *sticker = itemAt(index.row()))
            sticker->setMoviePlaying(value.toBool());
    }
    return QAbstractListModel::setData(index, value, role);
}

bool ChatMsgViewModel::removeRows(int row, int count, const QModelIndex &parent)
{
    return QAbstractListModel::removeRows(row, count, parent);
}

void ChatMsgViewModel::setClusterID(const ClusterID &id)
{
    m_pageClusterID = id;
}

QModelIndex ChatMsgViewModel::separatorIndex() const
{
    return m_separatorRow < 0 ? QModelIndex() : index(m_separatorRow);
}

// ---- Rows ----

ChatMessageItem *ChatMsgViewModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items[row] : nullptr;
}

bool ChatMsgViewModel::holdsMessage(const ChatMessageItem *item)
{
    return item && item->constChatMessage();
}

bool ChatMsgViewModel::isKind(int row, int kind) const
{
    const ChatMessageItem *item = itemAt(row);
    return item && int(item->type()) == kind;
}

int ChatMsgViewModel::messageRowCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const ChatMessageItem *item) { return !isSynthetic(item->type()); }));
}

int ChatMsgViewModel::indexOfMsgID(quint64 msgID) const
{
    return m_items.firstOf(m_items.withMsgID(msgID), [msgID](const ChatMessageItem *item) {
        const ChatMsgPtr &msg = item->constChatMessage();
        return msg && msg->msgID() == msgID && msg->sentStatus() == ChatMsg::Sent;
    });
}

int ChatMsgViewModel::findRow(const ChatMsgPtr &msg, Match match, const std::vector<int> &kinds) const
{
    if (!msg)
        return -1;
    ChatRows::Candidates candidates = m_items.withLocalID(msg->localID());
    if (match == Match::AnyID) {
        for (ChatMessageItem *item : m_items.withMsgID(msg->msgID()))
            candidates.append(item);
    }
    return m_items.firstOf(candidates, [&msg, match, &kinds](const ChatMessageItem *item) {
        const ChatMsgPtr &own = item->constChatMessage();
        if (!own)
            return false;
        bool same = false;
        switch (match) {
        case Match::LocalID:
            same = own->localID() == msg->localID() && own->sentStatus() == msg->sentStatus();
            break;
        case Match::AnyID:
            same = (own->localID() == msg->localID() || own->msgID() == msg->msgID())
                && own->sentStatus() == msg->sentStatus();
            break;
        case Match::LocalOnly:
            same = own->localID() == msg->localID();
            break;
        }
        return same && (kinds.empty() || std::find(kinds.begin(), kinds.end(), int(item->type())) != kinds.end());
    });
}

int ChatMsgViewModel::findOwnSend(const ChatMsgPtr &msg, quint64 bizLocalID) const
{
    ChatRows::Candidates candidates = m_items.withLocalID(bizLocalID);
    if (msg) {
        for (ChatMessageItem *item : m_items.withLocalID(msg->localID()))
            candidates.append(item);
        for (ChatMessageItem *item : m_items.withMsgID(msg->msgID()))
            candidates.append(item);
    }
    return m_items.firstOf(candidates, [&msg, bizLocalID](const ChatMessageItem *item) {
        const ChatMsgPtr &own = item->constChatMessage();
        return own && (own == msg || (own->localID() == bizLocalID && own->sentStatus() != ChatMsg::Sent));
    });
}

int ChatMsgViewModel::lastMessageRow() const
{
    for (int row = m_items.size() - 1; row >= 0; --row) {
        if (holdsMessage(m_items[row]))
            return row;
    }
    return -1;
}

const ChatMsgPtr *ChatMsgViewModel::lastRowMessage() const
{
    if (m_items.isEmpty() || !holdsMessage(m_items.last()))
        return nullptr;
    return &m_items.last()->constChatMessage();
}

bool ChatMsgViewModel::containsMsg(const ChatMsgPtr &msg) const
{
    return findRow(msg, Match::LocalID) >= 0;
}

bool ChatMsgViewModel::isMine(const ChatMsgPtr &msg) const
{
    return msg->talkerUID() == CoreEngine::instance()->myUid();
}

void ChatMsgViewModel::clearItems()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_separatorRow = -1;
}

void ChatMsgViewModel::resetToNoRows()
{
    beginResetModel();
    clearItems();
    endResetModel();
}

void ChatMsgViewModel::insertItems(int row, const QList<ChatMessageItem *> &items)
{
    if (items.isEmpty())
        return;
    beginInsertRows(QModelIndex(), row, row + items.size() - 1);
    m_items.insert(row, items);
    // Rows put above the separator push it down.
    if (m_separatorRow >= row)
        adjustSeparatorRow(SeparatorMode::Shift, items.size());
    endInsertRows();
}

void ChatMsgViewModel::removeItems(int first, int last)
{
    if (first < 0 || last < first || last >= m_items.size())
        return;
    beginRemoveRows(QModelIndex(), first, last);
    for (ChatMessageItem *item : m_items.take(first, last))
        item->deleteLater();
    if (m_separatorRow >= first && m_separatorRow <= last)
        adjustSeparatorRow(SeparatorMode::Set, -1);
    else if (m_separatorRow > last)
        adjustSeparatorRow(SeparatorMode::Shift, -(last - first + 1));
    endRemoveRows();
}

void ChatMsgViewModel::replaceItem(int row, ChatMessageItem *item)
{
    m_items.replace(row, item)->deleteLater();
}

void ChatMsgViewModel::rowChanged(int row, int role)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {role});
}

void ChatMsgViewModel::adjustSeparatorRow(SeparatorMode mode, int value)
{
    if (mode == SeparatorMode::Set) {
        m_separatorRow = value;
        return;
    }
    if (m_separatorRow == -1)
        return;
    m_separatorRow += value;
    if (m_separatorRow < 0)
        m_separatorRow = -1;
}

// ---- The item factory ----

ChatMessageItem *ChatMsgViewModel::CreateChatMessageItem(const ChatMsgPtr &msg)
{
    // The notice's dialogs open over the page that owns this model.
    ChatMessageItem *item = ChatMessageItemFactory::messageRow(msg, this, qobject_cast<QWidget *>(QObject::parent()));
    // A row made again while messages are being ticked keeps its tick.
    if (msg && !msg->isUndone() && m_multiSelecting && m_checkedMsgs.count(msg->msgID()) != 0)
        item->setItemCheckState(Qt::Checked);
    return item;
}

ChatMessageItem *ChatMsgViewModel::createTimeItem(uint time)
{
    return ChatMessageItemFactory::timeRow(time, this);
}

ChatMessageItem *ChatMsgViewModel::createMoreItem()
{
    return ChatMessageItemFactory::moreRow(this);
}

ChatMessageItem *ChatMsgViewModel::createSeparatorItem()
{
    return ChatMessageItemFactory::separatorRow(this);
}

ChatMessageItem *ChatMsgViewModel::createBlockItem(uint errorCode)
{
    return ChatMessageItemFactory::blockRow(errorCode, this);
}

// ---- Opening a conversation ----

void ChatMsgViewModel::chatWith(const ClusterID &id, bool force, bool markRead)
{
    if (!force && m_clusterID == id)
        return;
    auto *chat = ChatEngine::instance();

    if (!m_items.isEmpty()) {
        if (ContactsEngine::instance()->clusterTabItem(m_clusterID, true) == 0)
            reportLastRow(m_clusterID);
        const SessionPtr left = chat->session(m_clusterID);
        if (left && left->unreadCount() == 0)
            chat->setTopMsgID(m_clusterID, 0);
        emit updateTopTool(0);
        emit updateNewTool(0);
        emit showMentions(QString());
    }

    m_clusterID = id;
    m_pageClusterID = id;
    m_mentionMsgIDs.clear();
    m_lowestMsgID = 0;
    // Nothing asked for in the conversation left behind reaches this one.
    m_pager->openList();
    m_reportNow = false;
    m_reportTimer->stop();
    m_separatorRow = -1;
    m_checkedMsgs.clear();
    chat->setNewMsgPending(id, false);

    if (id.type() == ClusterType::Questionnaire) {
        // Nothing of another conversation may stay on the questionnaire's page.
        if (!SurveyManager::instance()->session())
            resetToNoRows();
        openQuestionnaire();
        return;
    }

    const SessionPtr record = chat->session(id);
    if (!record || (int(record->msgType()) == -1 && record->lastMsgID() < FirstMsgID)) {
        resetToNoRows();
        return;
    }

    // The newest page: at most 30 ids ending at the newest one.
    const quint64 top = newestOf(record);
    const quint64 from = std::min(std::max(top - (PageSize - 1), FirstMsgID), top);
    ChatMsgs page;
    chat->queryChatMsgs(id, page, from, top);
    qInfo() << "chat with: " << id.toString() << "dest msgID:" << from << top;

    bool pageComplete = true;
    if (page.empty()) {
        pageComplete = false;
        m_pager->requestNewestPage(top, PageSize);
    } else {
        const IdRanges holes = findHoles(page, from, top);
        if (!holes.empty()) {
            pageComplete = false;
            qWarning() << "space:" << rangesText(holes);
            const quint64 lastEnd = holes.back().second;
            m_pager->requestNewestPage(lastEnd, int(lastEnd - holes.front().first + 1));
            // Until the answer only the newest run after the last hole is shown.
            page.erase(std::remove_if(page.begin(), page.end(),
                                      [lastEnd](const ChatMsgPtr &msg) { return msg->msgID() < lastEnd; }),
                       page.end());
        }
    }

    beginResetModel();
    clearItems();
    bool allHidden = false;
    if (!page.empty()) {
        m_lowestMsgID = page.front()->msgID();
        dropHidden(page);
        allHidden = page.empty();
        QList<ChatMessageItem *> rows;
        if (m_lowestMsgID > FirstMsgID)
            rows << createMoreItem();
        else if (!page.empty())
            rows << createTimeItem(page.front()->time());
        if (!page.empty())
            rows += pageRows(page, page.front()->time(), true, true);
        m_items.assign(rows);
    }
    endResetModel();

    if (isValidMember(id)) {
        if (record->isMentionMe() && record->unreadCount() != 0)
            chat->requestMentions(id, record->topMsgID());
        chat->setMentionMe(id, false);
        scrollViewToBottom();
        refreshTopTool(record, true, pageComplete, markRead);
        if (markRead)
            chat->reportReadPosition(id, top);
    } else {
        // A former member sees the history, and the conversation counts as read.
        chat->setMentionMe(id, false);
        scrollViewToBottom();
        chat->reportReadPosition(id, top);
        chat->setTopMsgID(id, 0);
        chat->setUnreadCount(id, 0);
    }
    if (allHidden)
        onShowMore(true);
    emit chatWithFinihsed();
}

void ChatMsgViewModel::openQuestionnaire()
{
    const SessionPtr record = SurveyManager::instance()->session();
    if (!record)
        return;
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(ClusterID(0, ClusterType::Questionnaire));
    msg->setType(ChatMsgType::Survey);
    msg->setOriginnalType(ChatMsgType::Survey);
    msg->setTime(record->msgTime());
    beginResetModel();
    clearItems();
    m_items.append({createTimeItem(record->msgTime()), CreateChatMessageItem(msg)});
    endResetModel();
    SurveyManager::instance()->clearUnread();
}

ChatMsgViewModel::IdRanges ChatMsgViewModel::findHoles(const ChatMsgs &page, quint64 from, quint64 to)
{
    IdRanges holes;
    if (page.empty())
        return holes;
    // Messages that never reached the server stand between ids: they neither open nor close a
    // gap, at the ends of the page too.
    quint64 previous = 0;
    for (const ChatMsgPtr &msg : page) {
        if (msg->sentStatus() != ChatMsg::Sent)
            continue;
        if (previous == 0 && from < msg->msgID())
            holes.emplace_back(from, msg->msgID() - 1);
        else if (previous != 0 && msg->msgID() > previous + 1)
            holes.emplace_back(previous + 1, msg->msgID() - 1);
        previous = msg->msgID();
    }
    if (previous == 0 && from <= to)
        holes.emplace_back(from, to);
    else if (previous != 0 && to > previous)
        holes.emplace_back(previous + 1, to);
    return holes;
}

QList<ChatMessageItem *> ChatMsgViewModel::pageRows(const ChatMsgs &page, uint prev, bool timeAtLeast,
                                                    bool blockFailedOnly)
{
    QList<ChatMessageItem *> rows;
    const bool oneToOne = m_clusterID.type() == ClusterType::Private;
    for (const ChatMsgPtr &msg : page) {
        if (isFileLike(msg->type()))
            ChatMsgMerger::resetStaleTransferState(msg);
        const qint64 gap = qint64(msg->time()) - qint64(prev);
        if (timeAtLeast ? gap >= TimeRowGap : gap > TimeRowGap)
            rows << createTimeItem(msg->time());
        prev = msg->time();
        if (isPageHidden(msg->type()))
            continue;
        rows << CreateChatMessageItem(msg);
        if (!oneToOne)
            continue;
        const uint code = errorCodeOf(msg);
        if (code != 0 && (!blockFailedOnly || msg->sentStatus() == ChatMsg::SendFailed))
            rows << createBlockItem(code);
    }
    return rows;
}

bool ChatMsgViewModel::isValidMember(const ClusterID &id)
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    return info && info->isValid(CoreEngine::instance()->myUid());
}

void ChatMsgViewModel::onResponseChatMsgs(const ClusterID &id, quint64 localMsgID, int num, bool isForward,
                                          bool isIncludeTarget, uint key)
{
    m_pager->onResponse(id, localMsgID, num, isForward, isIncludeTarget, key);
}

void ChatMsgViewModel::refreshTopTool(const SessionPtr &record, bool scrollToBottom, bool pageComplete,
                                      bool clearUnread)
{
    auto *chat = ChatEngine::instance();
    const int row = indexOfMsgID(record->topMsgID());
    if (row >= 0) {
        int count = int(record->unreadCount());
        if (isRowInViewport(row)) {
            chat->setTopMsgID(m_clusterID, 0);
            count = 0;
        }
        emit updateTopTool(count);
        insertUnreadSeparator(index(row));
        if (scrollToBottom)
            scrollViewToBottom();
        if (clearUnread)
            chat->setUnreadCount(m_clusterID, 0);
        return;
    }
    if (scrollToBottom && !(pageComplete && record->unreadCount() != 0))
        return;
    // The first unread message is older than everything loaded.
    if (record->topMsgID() != 0 && record->topMsgID() < m_lowestMsgID)
        emit updateTopTool(int(record->unreadCount()));
    if (clearUnread)
        chat->setUnreadCount(m_clusterID, 0);
}

QModelIndex ChatMsgViewModel::insertUnreadSeparator(const QModelIndex &index)
{
    int target = index.row();
    if (m_separatorRow >= 0) {
        const int old = m_separatorRow;
        removeItems(old, old);
        if (old <= target)
            --target;
    }
    // The separator goes above the time of the first unread message.
    if (isKind(target - 1, int(Kind::Time)))
        --target;
    target = std::max(0, std::min(target, rowCount()));
    insertItems(target, {createSeparatorItem()});
    adjustSeparatorRow(SeparatorMode::Set, target);
    return this->index(target);
}

// ---- Merging a page ----

void ChatMsgViewModel::onAppendTop(const std::vector<ChatMsgPtr> &listMsg, bool isInsertSeparator)
{
    Q_UNUSED(isInsertSeparator)
    mergePage(listMsg);
}

void ChatMsgViewModel::mergePage(const ChatMsgs &page)
{
    m_merger->mergePage(page);
}

void ChatMsgViewModel::pageMerged()
{
    // Local pages and answered ones alike: the separator goes above the first unread message
    // shown, and the conversation counts as read while its chat tab is shown.
    auto *chat = ChatEngine::instance();
    if (const SessionPtr record = chat->session(m_clusterID))
        refreshTopTool(record, false, false, chat->currentTabItem() == 0);
}

// ---- Merging engine changes: the merger ----

void ChatMsgViewModel::onReceiveMsg(const ChatMsgPtr &msg, bool isNeedToBottom)
{
    m_merger->receive(msg, isNeedToBottom);
}

void ChatMsgViewModel::onUpdateChatMsgs(const std::vector<ChatMsgPtr> &msgs)
{
    m_merger->updateMessages(msgs);
}

void ChatMsgViewModel::onDeleteMsg(const ChatMsgPtr &msgPtr)
{
    m_merger->deleteMessage(msgPtr);
}

void ChatMsgViewModel::onClearPlayedStatus(const ChatMsgPtr &msgPtr)
{
    m_merger->clearPlayedStatus(msgPtr);
}

void ChatMsgViewModel::onUndoChatMsg(const ChatMsgPtr &msgPtr)
{
    if (msgPtr) {
        qInfo() << "recall chat message, msg list size" << m_items.size() << "tartget msg id:" << msgPtr->msgID()
                << "local id:" << msgPtr->localID() << "content length:" << msgPtr->content().size();
    }
    m_merger->remakeRow(msgPtr, true, "onUndoChatMsg");
}

void ChatMsgViewModel::onShieldingChatMsg(const ChatMsgPtr &msgPtr)
{
    m_merger->remakeRow(msgPtr, false, "onShieldingChatMsg");
}

void ChatMsgViewModel::onRecoverChatMsg(const ChatMsgPtr &msgPtr)
{
    m_merger->remakeRow(msgPtr, false, "onRecoverChatMsg");
}

void ChatMsgViewModel::onMsgSendTimeout(const ChatMsgPtr &msgPtr, qulonglong bizLocalID)
{
    m_merger->markSendFailed(msgPtr, bizLocalID, false);
}

void ChatMsgViewModel::onMsgSendFailure(const ChatMsgPtr &msgPtr, qulonglong bizLocalID)
{
    m_merger->markSendFailed(msgPtr, bizLocalID, m_clusterID.type() == ClusterType::Private);
}

void ChatMsgViewModel::onMsgSendSuccess(const ChatMsgPtr &msgPtr, qulonglong bizLocalID, bool replaceMsg)
{
    m_merger->sendSucceeded(msgPtr, bizLocalID, replaceMsg);
}

void ChatMsgViewModel::onUpdateTranslate(const ChatMsgPtr &msgPtr, TranslateState state, const QString &dest)
{
    Q_UNUSED(dest)
    m_merger->updateTranslate(msgPtr, state);
}

void ChatMsgViewModel::onUpdateTranslateDisplayStatus(const ChatMsgPtr &msgPtr)
{
    m_merger->updateTranslateDisplayStatus(msgPtr);
}

void ChatMsgViewModel::onUpdateFraudComplaintsTip(const ChatMsgPtr &msgPtr)
{
    m_merger->updateFraudComplaintsTip(msgPtr);
}

void ChatMsgViewModel::onUpdateMessageToTopAck(const ChatMsgPtr &msg, const ChatMsgPtr &destMsg)
{
    m_merger->updateMessageToTopAck(msg, destMsg);
}

void ChatMsgViewModel::onUpdateFileTransfer(const ChatMsgPtr &msgPtr, const QString &speed,
                                            const QString &remainingTime, qlonglong transferSize, qlonglong totalSize)
{
    m_merger->updateFileTransfer(msgPtr, speed, remainingTime, transferSize, totalSize);
}

void ChatMsgViewModel::onFinishFileTransfer(const ChatMsgPtr &msgPtr, int errorNo)
{
    m_merger->finishFileTransfer(msgPtr, errorNo);
}

bool ChatMsgViewModel::tellsTransferEnd(const ChatMsgPtr &msg, int errorNo) const
{
    return m_merger->tellsTransferEnd(msg, errorNo);
}

void ChatMsgViewModel::onClearAllChatMessage()
{
    // A page read before the store was emptied is not shown either.
    m_pager->restartPaging();
    resetToNoRows();
}

void ChatMsgViewModel::onResetChatMsg(const ClusterID &id)
{
    if (id == m_clusterID)
        chatWith(id, true, true);
}

void ChatMsgViewModel::onRecvBasicReconnected()
{
    m_pager->connectionLost();
}

void ChatMsgViewModel::onSurveyInfoChanged()
{
    if (m_clusterID.type() == ClusterType::Questionnaire)
        openQuestionnaire();
}

void ChatMsgViewModel::onMentions(const ClusterID &id, const std::vector<quint64> &mentions)
{
    if (id != m_clusterID || mentions.empty())
        return;
    m_mentionMsgIDs = mentions;
    emit showMentions(QString::number(m_mentionMsgIDs.size()));
}

// ---- Read position ----

void ChatMsgViewModel::onActive()
{
    if (!isViewVisible() || !m_view->isActiveWindow() || m_items.isEmpty() || !isRowInViewport(rowCount() - 1))
        return;
    auto *chat = ChatEngine::instance();
    if (!chat->session(m_pageClusterID))
        return;
    chat->setNewMsgPending(m_pageClusterID, false);
    chat->setTopMsgID(m_pageClusterID, 0);
    chat->setUnreadCount(m_pageClusterID, 0);
    reportLastRow(m_pageClusterID);
}

void ChatMsgViewModel::reportLastRow(const ClusterID &id)
{
    if (const ChatMsgPtr *last = lastRowMessage())
        ChatEngine::instance()->reportReadPosition(id, (*last)->msgID());
}

// ---- Older and newer pages, locating: the pager ----

ChatMessageItem *ChatMsgViewModel::moreRow() const
{
    return isKind(0, int(Kind::More)) ? m_items.first() : nullptr;
}

void ChatMsgViewModel::onShowMore(bool isScroll)
{
    m_pager->showMore(isScroll);
}

void ChatMsgViewModel::onOlderPageLoaded(const std::vector<ChatMsgPtr> &msgs, bool isInsertSeparator)
{
    m_pager->olderPageLoaded(msgs, isInsertSeparator);
}

void ChatMsgViewModel::locateMsg(quint64 msgID)
{
    m_pager->locate(msgID, true);
}

void ChatMsgViewModel::loadNewerPage(bool isScroll)
{
    Q_UNUSED(isScroll)
    m_pager->loadNewerPage();
}

// ---- Jump tools ----

void ChatMsgViewModel::onShowTop()
{
    m_pager->keepViewWhereItIs();
    const SessionPtr record = ChatEngine::instance()->session(m_clusterID);
    if (!record)
        return;
    const QModelIndex separator = separatorIndex();
    if (separator.isValid()) {
        if (m_view)
            m_view->scrollTo(separator, QAbstractItemView::PositionAtTop);
        ChatEngine::instance()->setTopMsgID(m_clusterID, 0);
    } else {
        m_pager->locate(record->topMsgID(), true);
    }
}

void ChatMsgViewModel::onShowNew()
{
    m_pager->keepViewWhereItIs();
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->session(m_clusterID);
    if (!record)
        return;
    m_pager->locate(record->msgID(), false);
    const QModelIndex separator = separatorIndex();
    if (separator.isValid() && m_view)
        m_view->scrollTo(separator, QAbstractItemView::PositionAtTop);
    chat->setNewMsgPending(m_clusterID, false);
    chat->setTopMsgID(m_clusterID, 0);
    chat->setUnreadCount(m_clusterID, 0);
    reportLastRow(m_clusterID);
}

void ChatMsgViewModel::setOlderAnswerWait(int msecs)
{
    m_pager->setOlderAnswerWait(msecs);
}

void ChatMsgViewModel::onShowMention()
{
    m_pager->keepViewWhereItIs();
    if (const ChatMessageItem *more = moreRow()) {
        if (more->isLoading())
            return;
    }
    if (!m_mentionMsgIDs.empty()) {
        const quint64 msgID = m_mentionMsgIDs.front();
        m_mentionMsgIDs.erase(m_mentionMsgIDs.begin());
        const int row = indexOfMsgID(msgID);
        if (row >= 0) {
            if (m_view)
                m_view->scrollTo(index(row), QAbstractItemView::PositionAtCenter);
            if (m_items[row]->type() == Kind::Text)
                m_items[row]->playAnimation();
        } else {
            m_pager->locate(msgID, true);
        }
    }
    if (m_separatorRow >= 0 && isRowInViewport(m_separatorRow)) {
        onHideTop();
        onHideNew();
    }
    emit showMentions(m_mentionMsgIDs.empty() ? QString() : QString::number(m_mentionMsgIDs.size()));
}

void ChatMsgViewModel::onHideTop()
{
    emit updateTopTool(0);
    ChatEngine::instance()->setTopMsgID(m_clusterID, 0);
}

void ChatMsgViewModel::onHideNew()
{
    emit updateNewTool(0);
    auto *chat = ChatEngine::instance();
    chat->setNewMsgPending(m_clusterID, false);
    chat->setTopMsgID(m_clusterID, 0);
    chat->setUnreadCount(m_clusterID, 0);
    reportLastRow(m_clusterID);
}

void ChatMsgViewModel::onHideMention()
{
    clearMentions();
    onShowMention();
}

void ChatMsgViewModel::clearMentions()
{
    m_mentionMsgIDs.clear();
}

// ---- Assistant ratings and ticks ----

void ChatMsgViewModel::onAssistantRebotEvaluate(const ClusterID &clusterId, qulonglong contentId, qulonglong msgId,
                                                int isUseful)
{
    // Every page's model hears the rating; the one showing the conversation sends it.
    if (clusterId != m_clusterID)
        return;
    QtPromise::Promise<QString>([this, contentId, isUseful](const auto &resolve, const auto &reject) {
        const QMap<QString, QVariant> params{{QStringLiteral("content_id"), QVariant::fromValue(contentId)},
                                             {QStringLiteral("is_useful"), isUseful}};
        KivHttpManager::noSetHeaderCommonPost(
            params,
            [resolve, reject](HandlerParam reply) {
                if (reply && reply->networkError() == 0 && reply->pareseErrorNo() == 1) {
                    resolve(reply->getDataJsonObject().value(QStringLiteral("conclusion")).toVariant().toString());
                    return;
                }
                if (!reply || reply->networkError() != 0) {
                    reject(QtPromise::PromiseError(QStringLiteral("rating not sent, status %1: %2")
                                                       .arg(reply ? reply->networkError() : -1)
                                                       .arg(reply ? reply->errorString() : QString())));
                    return;
                }
                reject(QtPromise::PromiseError(QStringLiteral("rating refused, errno %1: %2")
                                                   .arg(reply->pareseErrorNo())
                                                   .arg(reply->pareseErrorString())));
            },
            EvaluatePath, QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
    })
        .then(this,
              [this, clusterId, msgId, isUseful](const QString &conclusion) {
                  qInfo() << "Successed!" << conclusion;
                  auto info = std::make_shared<AssistantEvaluateInfo>();
                  info->setClusterId(clusterId);
                  info->setMsgId(msgId);
                  info->setConclusion(conclusion);
                  info->setHaveEvaluated(true);
                  info->setUseful(isUseful);
                  ChatEngine::instance()->saveAssistantEvaluateInfo(info);
                  // The assistant row reads its rating again and may change height.
                  const int row = clusterId == m_clusterID ? indexOfMsgID(msgId) : -1;
                  if (row >= 0)
                      emit dataChanged(index(row), index(row), {Qt::DisplayRole, Qt::SizeHintRole});
              })
        .fail(this, [](const QtPromise::PromiseError &error) {
            qInfo() << "rating failed:" << error.text() << "exception:" << error.isException();
        })
        .finally(this, []() { qInfo() << "finally!"; });
}

void ChatMsgViewModel::setMultiSelecting(bool selecting)
{
    m_multiSelecting = selecting;
}

void ChatMsgViewModel::setMsgCheckState(const ChatMsgPtr &msg, Qt::CheckState state)
{
    if (!msg || !m_multiSelecting || msg->clusterID() != m_clusterID)
        return;
    const auto it = m_checkedMsgs.find(msg->msgID());
    if (state == Qt::Checked)
        m_checkedMsgs[msg->msgID()] = msg;
    else if (state == Qt::Unchecked && it != m_checkedMsgs.end())
        m_checkedMsgs.erase(it);
}

void ChatMsgViewModel::clearCheckState()
{
    m_checkedMsgs.clear();
    beginResetModel();
    for (ChatMessageItem *item : qAsConst(m_items))
        item->setItemCheckState(Qt::Unchecked);
    endResetModel();
}

// ---- View ----

bool ChatMsgViewModel::isRowInViewport(int row) const
{
    if (!m_view || row < 0 || row >= m_items.size())
        return false;
    return m_view->rect().intersects(m_view->visualRect(index(row)));
}

bool ChatMsgViewModel::isViewVisible() const
{
    return m_view && m_view->isVisible();
}

void ChatMsgViewModel::scrollViewToBottom()
{
    if (m_view)
        m_view->scrollToBottom();
}
