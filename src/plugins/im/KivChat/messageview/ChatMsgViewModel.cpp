#include "ChatMsgViewModel.h"

#include "carditems/ChatMessageAssistantItem.h"
#include "common/EngineCodes.h"
#include "mediaitems/ChatMessageAudioItem.h"
#include "mediaitems/ChatMessageEmotionItem.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageFileTransferItem.h"
#include "messagelist/ChatMessageItem.h"
#include "messageview/ChatMessageItemFactory.h"
#include "messageview/ChatMsgPager.h"
#include "messageview/ChatMsgView.h"
#include "messageview/PageRules.h"
#include "textitems/ChatMessageMoreItem.h"
#include "textitems/ChatMessageTextItem.h"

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

constexpr qint64 TimeRowGap = 120; // seconds between two messages that puts a Time row between them
constexpr int FirstActionRole = ChatItemModelRole::EditInfoRole;
constexpr int ReportIntervalMs = 10000;
constexpr int ReportGap = 5; // server index this far from the last row reports at once
const QString EvaluatePath = QStringLiteral("/useroperating/robot/evaluate");

// Types that stand in the store but never get a row of a loaded page.
bool isPageHidden(ChatMsgType type)
{
    return int(type) == 107 || int(type) == 108;
}

bool isFileLike(ChatMsgType type)
{
    return type == ChatMsgType::File || type == ChatMsgType::Homework || type == ChatMsgType::Exam
        || type == ChatMsgType::TestPaper;
}

// Rows with a file transfer.
const std::vector<int> &fileLikeKinds()
{
    static const std::vector<int> kinds = {int(Kind::Image), int(Kind::File), int(Kind::Homework), int(Kind::Exam),
                                           int(Kind::TestPaper)};
    return kinds;
}

bool isSynthetic(Kind kind)
{
    return kind == Kind::Time || kind == Kind::More || kind == Kind::Separator;
}

uint errorCodeOf(const ChatMsgPtr &msg)
{
    return msg->decodeFromExtra(QStringLiteral("errorCode"), 0).toUInt();
}

// Text and assistant rows hold a text selection; a row of another kind, or of a kind that is
// not its class, is passed over.
template<typename TextStep, typename AssistantStep>
void forEachSelectableRow(const QList<ChatMessageItem *> &items, TextStep onText, AssistantStep onAssistant)
{
    for (ChatMessageItem *item : items) {
        if (item->type() == Kind::Text) {
            if (auto *text = qobject_cast<ChatMessageTextItem *>(item))
                onText(text);
        } else if (item->type() == Kind::Assistant) {
            if (auto *assistant = qobject_cast<ChatMessageAssistantItem *>(item))
                onAssistant(assistant);
        }
    }
}

} // namespace

ChatMsgViewModel::ChatMsgViewModel(QObject *parent, QAbstractItemView *view)
    : QAbstractListModel(parent)
    , m_view(view)
    , m_reportTimer(new QTimer(this))
    , m_pager(std::make_unique<ChatMsgPager>(*this))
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
            const auto *text = qobject_cast<ChatMessageTextItem *>(m_items[row]);
            if (text && text->type() == Kind::Text && text->hasSelection())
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
            if (!ImSignalObject::instance()->isMultiSelecting())
                emit showMenu(index, value.toPoint());
            break;
        case ChatItemModelRole::ShowMoreRole:
            onShowMore(false);
            break;
        case ChatItemModelRole::ClearSelectionRole:
            forEachSelectableRow(
                m_items, [](ChatMessageTextItem *text) { text->clearSelection(); },
                [](ChatMessageAssistantItem *assistant) { assistant->clearSelection(); });
            break;
        case ChatItemModelRole::PressIndexRole:
            m_pressedIndex = index;
            break;
        case ChatItemModelRole::ClearSelectingStateRole:
            forEachSelectableRow(
                m_items, [](ChatMessageTextItem *text) { text->clearSelectingState(); },
                [](ChatMessageAssistantItem *assistant) { assistant->clearSelectingState(); });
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
                if (row == index.row() || m_items[row]->type() != Kind::Audio)
                    continue;
                if (auto *audio = qobject_cast<ChatMessageAudioItem *>(m_items[row]))
                    audio->stopPlaying();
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
        if (auto *sticker = qobject_cast<ChatMessageEmotionItem *>(itemAt(index.row())))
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
    for (int row = 0; row < m_items.size(); ++row) {
        const ChatMsgPtr &msg = m_items[row]->constChatMessage();
        if (msg && msg->msgID() == msgID && msg->sentStatus() == ChatMsg::Sent)
            return row;
    }
    return -1;
}

int ChatMsgViewModel::findRow(const ChatMsgPtr &msg, Match match, const std::vector<int> &kinds) const
{
    if (!msg)
        return -1;
    for (int row = 0; row < m_items.size(); ++row) {
        const ChatMsgPtr &own = m_items[row]->constChatMessage();
        if (!own)
            continue;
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
        if (!same)
            continue;
        if (kinds.empty() || std::find(kinds.begin(), kinds.end(), int(m_items[row]->type())) != kinds.end())
            return row;
    }
    return -1;
}

int ChatMsgViewModel::findOwnSend(const ChatMsgPtr &msg, quint64 bizLocalID) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        const ChatMsgPtr &own = m_items[row]->constChatMessage();
        if (own && (own == msg || (own->localID() == bizLocalID && own->sentStatus() != ChatMsg::Sent)))
            return row;
    }
    return -1;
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
    for (int i = 0; i < items.size(); ++i)
        m_items.insert(row + i, items[i]);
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
    for (int row = last; row >= first; --row)
        m_items.takeAt(row)->deleteLater();
    if (m_separatorRow >= first && m_separatorRow <= last)
        adjustSeparatorRow(SeparatorMode::Set, -1);
    else if (m_separatorRow > last)
        adjustSeparatorRow(SeparatorMode::Shift, -(last - first + 1));
    endRemoveRows();
}

void ChatMsgViewModel::replaceItem(int row, ChatMessageItem *item)
{
    m_items[row]->deleteLater();
    m_items[row] = item;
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
    if (msg && !msg->isUndone() && ImSignalObject::instance()->isMultiSelecting()
        && m_checkedMsgs.count(msg->msgID()) != 0)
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
    m_newestAnchorID = 0;
    m_olderFromID = 0;
    m_lowestMsgID = 0;
    m_restoreTopRow = false;
    {
        std::lock_guard<std::mutex> lock(m_pager->mutex());
        m_olderHoleStartID = 0;
        m_requestKeys.clear();
    }
    // Nothing asked for in the conversation left behind reaches this one.
    m_pager->restartPaging();
    m_pager->dropPendingLocate();
    m_reportNow = false;
    m_reportTimer->stop();
    m_atNewest = true;
    m_scrollDownNotify = false;
    m_separatorRow = -1;
    m_newerPageEmpty = false;
    m_newerPageEndID = 0;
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
        m_newestAnchorID = top;
        recordRequestKey(chat->requestChatMsgs(id, top, PageSize, true, true));
    } else {
        const IdRanges holes = findHoles(page, from, top);
        if (!holes.empty()) {
            pageComplete = false;
            qWarning() << "space:" << rangesText(holes);
            const quint64 lastEnd = holes.back().second;
            const quint64 count = lastEnd - holes.front().first + 1;
            m_newestAnchorID = lastEnd;
            recordRequestKey(chat->requestChatMsgs(id, lastEnd, quint8(std::min<quint64>(count, 255)), true, true));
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
        m_items = rows;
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
    m_items << createTimeItem(record->msgTime()) << CreateChatMessageItem(msg);
    endResetModel();
    SurveyManager::instance()->clearUnread();
}

ChatMsgViewModel::IdRanges ChatMsgViewModel::findHoles(const ChatMsgs &page, quint64 from, quint64 to)
{
    IdRanges holes;
    if (page.empty())
        return holes;
    const quint64 first = page.front()->msgID();
    if (from < first)
        holes.emplace_back(from, first - 1);
    // Messages that never reached the server stand between ids: they neither open nor close a gap.
    quint64 previous = 0;
    for (const ChatMsgPtr &msg : page) {
        if (msg->sentStatus() != ChatMsg::Sent)
            continue;
        if (previous != 0 && msg->msgID() > previous + 1)
            holes.emplace_back(previous + 1, msg->msgID() - 1);
        previous = msg->msgID();
    }
    const quint64 last = page.back()->msgID();
    if (to > last)
        holes.emplace_back(last + 1, to);
    return holes;
}

void ChatMsgViewModel::recordRequestKey(uint key)
{
    std::lock_guard<std::mutex> lock(m_pager->mutex());
    m_requestKeys.push_back(key);
}

bool ChatMsgViewModel::hasRequestKey(uint key) const
{
    std::lock_guard<std::mutex> lock(m_pager->mutex());
    return std::find(m_requestKeys.begin(), m_requestKeys.end(), key) != m_requestKeys.end();
}

std::vector<uint> ChatMsgViewModel::requestRange(quint64 anchor, int count, bool isIncludeTarget)
{
    const std::vector<uint> keys = requestPieces(m_clusterID, anchor, count, isIncludeTarget);
    std::lock_guard<std::mutex> lock(m_pager->mutex());
    m_requestKeys.insert(m_requestKeys.end(), keys.begin(), keys.end());
    return keys;
}

QList<ChatMessageItem *> ChatMsgViewModel::pageRows(const ChatMsgs &page, uint prev, bool timeAtLeast,
                                                    bool blockFailedOnly)
{
    QList<ChatMessageItem *> rows;
    const bool oneToOne = m_clusterID.type() == ClusterType::Private;
    for (const ChatMsgPtr &msg : page) {
        if (isFileLike(msg->type()))
            resetStaleTransferState(msg);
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
    m_newerRequestPending = false;
    if (id != m_clusterID || num <= 0 || !hasRequestKey(key))
        return;

    const quint64 count = quint64(num);
    quint64 from = 0;
    quint64 to = 0;
    if (isForward) {
        to = isIncludeTarget ? localMsgID : localMsgID - 1;
        from = to + 1 >= count ? to + 1 - count : 0;
    } else {
        from = isIncludeTarget ? localMsgID : localMsgID + 1;
        to = from + count - 1;
    }
    auto *chat = ChatEngine::instance();
    if (std::find(m_locateKeys.begin(), m_locateKeys.end(), key) != m_locateKeys.end()) {
        // The window around a located message is stored now: it replaces the rows.
        const quint64 msgID = m_pendingLocateID;
        const bool highlight = m_highlightOnLocate;
        ChatMsgs window;
        chat->queryChatMsgs(m_clusterID, window, m_locateFromID, m_locateToID);
        m_pager->dropPendingLocate();
        if (msgID != 0 && !window.empty())
            m_pager->showLocatedWindow(window, msgID, highlight);
        else if (msgID != 0)
            qWarning() << "located message not stored:" << id.toString() << msgID;
    } else {
        ChatMsgs page;
        chat->queryChatMsgs(m_clusterID, page, from, to);
        if (page.empty()) {
            qWarning() << "query empty:" << id.toString() << localMsgID << num << isForward << isIncludeTarget << key;
            return;
        }
        const quint64 holeStart = [this]() {
            std::lock_guard<std::mutex> lock(m_pager->mutex());
            return m_olderHoleStartID;
        }();
        const auto hasID = [&page](quint64 msgID) {
            return std::any_of(page.begin(), page.end(),
                               [msgID](const ChatMsgPtr &msg) { return msg->msgID() == msgID; });
        };
        if (m_newestAnchorID == localMsgID && page.front()->msgID() > FirstMsgID && page.size() < size_t(PageSize)) {
            // The newest page came back short: fill it up to a whole page from below.
            const qint64 last = qint64(page.back()->msgID());
            const qint64 wanted = PageSize - messageRowCount();
            ChatMsgs whole;
            chat->queryChatMsgs(m_clusterID, whole, quint64(std::max<qint64>(qint64(FirstMsgID), last - wanted + 1)),
                                quint64(last));
            onAppendTop(whole, false);
        } else if (!hasID(holeStart) || holeStart == m_olderFromID) {
            onAppendTop(page, false);
        } else {
            // The older page is complete from its lowest id now.
            ChatMsgs whole;
            chat->queryChatMsgs(m_clusterID, whole, m_olderFromID, page.back()->msgID());
            onAppendTop(whole, false);
        }
    }

    if (const SessionPtr record = chat->session(m_clusterID))
        refreshTopTool(record, false, false, chat->currentTabItem() == 0);
    if (m_newestAnchorID == localMsgID) {
        m_newestAnchorID = 0;
        scrollViewToBottom();
    }
    if (m_scrollDownNotify) {
        m_scrollDownNotify = false;
        emit scrollDownProcessOver();
    }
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
    for (const ChatMsgPtr &msg : listMsg) {
        if (!msg || msg->clusterID() != m_clusterID) {
            qInfo() << "page of another conversation dropped, open:" << m_clusterID.toString();
            return;
        }
    }
    const bool valid = isValidMember(m_clusterID);
    auto *more = isKind(0, int(Kind::More)) ? qobject_cast<ChatMessageMoreItem *>(m_items.first()) : nullptr;
    if (listMsg.empty()) {
        if (!valid && more)
            removeItems(0, 0);
        qInfo() << "append empty:" << m_clusterID.toString();
        return;
    }

    ChatMsgs page = listMsg;
    // A page below every row (a newer page) leaves the top of the list as it is: its More row, its
    // lowest id, and no older page is asked for after it.
    const int lastRow = lastMessageRow();
    const bool below = lastRow >= 0 && m_items[lastRow]->constChatMessage()->msgID() < page.front()->msgID();
    int insertAt = 0;
    if (!below) {
        m_lowestMsgID = page.front()->msgID();
        if (!valid) {
            if (more) {
                if (m_lowestMsgID > FirstMsgID) {
                    more->stopLoading();
                    insertAt = 1;
                } else {
                    removeItems(0, 0);
                }
            }
        } else if (more) {
            if (m_lowestMsgID < FirstMsgID + 1) {
                removeItems(0, 0);
            } else {
                insertAt = 1;
                const quint64 olderFrom = m_olderFromID;
                if (std::any_of(page.begin(), page.end(),
                                [olderFrom](const ChatMsgPtr &msg) { return msg->msgID() == olderFrom; }))
                    more->stopLoading();
            }
        } else if (m_lowestMsgID > FirstMsgID) {
            insertItems(0, {createMoreItem()});
            insertAt = 1;
        }
    }

    dropHidden(page);
    const bool emptyAfter = page.empty();
    int pos = insertAt;
    const bool prepend = processCurChatMsg(page);
    uint belowTime = 0;
    if (prepend) {
        if (holdsMessage(itemAt(pos)))
            belowTime = itemAt(pos)->constChatMessage()->time();
    } else {
        pos = rowCount();
    }
    pos = std::min(pos, rowCount());

    QList<ChatMessageItem *> rows = pageRows(page, 0, false, false);
    if (prepend && !page.empty() && belowTime != 0 && qint64(belowTime) - qint64(page.back()->time()) > TimeRowGap)
        rows << createTimeItem(belowTime);
    insertItems(pos, rows);
    pos += rows.size();

    if (m_restoreTopRow) {
        // The rows that were on top stay where the user saw them.
        m_restoreTopRow = false;
        if (m_view && pos < rowCount())
            m_view->scrollTo(index(pos), QAbstractItemView::PositionAtTop);
    }
    if (m_pendingLocateID != 0) {
        m_pager->scrollToMsg(m_pendingLocateID);
        m_highlightOnLocate = true;
    }
    if (below)
        return;
    m_lastOlderPageEmpty = emptyAfter;
    if (emptyAfter)
        onShowMore(true);
}

bool ChatMsgViewModel::processCurChatMsg(const ChatMsgs &page)
{
    for (;;) {
        if (m_items.isEmpty() || page.empty())
            return true;
        const int firstRow = [this]() {
            for (int row = 0; row < m_items.size(); ++row) {
                if (holdsMessage(m_items[row]))
                    return row;
            }
            return -1;
        }();
        if (firstRow < 0)
            return true;
        const quint64 firstID = m_items[firstRow]->constChatMessage()->msgID();
        const quint64 lastID = m_items[lastMessageRow()]->constChatMessage()->msgID();
        if (lastID < page.front()->msgID())
            return false;
        if (firstID > page.back()->msgID())
            return true;

        // The page overlaps the rows: they go from the first message it holds down.
        qInfo() << "page overlaps the rows, row count:" << m_items.size();
        int cut = firstRow;
        while (cut < m_items.size()
               && !(holdsMessage(m_items[cut]) && m_items[cut]->constChatMessage()->msgID() >= page.front()->msgID()))
            ++cut;
        // The time and separator rows right above the first message cut go with it: the page
        // brings its own time row.
        while (cut > 0 && isSynthetic(m_items[cut - 1]->type()) && m_items[cut - 1]->type() != Kind::More)
            --cut;
        beginResetModel();
        for (int row = cut; row < m_items.size(); ++row)
            delete m_items[row];
        m_items.erase(m_items.begin() + cut, m_items.end());
        if (m_separatorRow >= cut)
            adjustSeparatorRow(SeparatorMode::Set, -1);
        endResetModel();
    }
}

// ---- Merging engine changes ----

void ChatMsgViewModel::onReceiveMsg(const ChatMsgPtr &msg, bool isNeedToBottom)
{
    if (!isShown(msg) || msg->clusterID() != m_clusterID || containsMsg(msg))
        return;

    const int lastRow = lastMessageRow();
    const bool needTime =
        lastRow < 0 || qint64(msg->time()) - qint64(m_items[lastRow]->constChatMessage()->time()) > TimeRowGap;
    const bool detached = precedingMsgMissing(msg->msgID());
    QList<ChatMessageItem *> rows;
    if (needTime)
        rows << createTimeItem(msg->time());
    rows << CreateChatMessageItem(msg);
    insertItems(rowCount(), rows);

    auto *chat = ChatEngine::instance();
    if (isMine(msg) && msg->sentStatus() == ChatMsg::Sending) {
        if (isNeedToBottom) {
            if (detached)
                m_pager->locate(msg->msgID(), false);
            scrollViewToBottom();
        }
        chat->setNewMsgPending(m_clusterID, false);
        chat->setTopMsgID(m_clusterID, 0);
        if (chat->session(m_clusterID) && msg->type() != ChatMsgType::MessageTop) {
            emit updateTopTool(0);
            emit updateNewTool(0);
        }
    } else {
        const SessionPtr record = chat->session(m_clusterID);
        if (!record)
            return;
        if (updateNewMessageState(record, msg, isNeedToBottom)) {
            if (!m_reportNow && !m_reportTimer->isActive())
                m_reportNow = true;
            if (shouldReportReadPosition(record))
                reportLastRow(m_clusterID);
        } else {
            m_reportTimer->stop();
            m_reportNow = false;
        }
        if (msg->isMentionMe()) {
            m_mentionMsgIDs.insert(m_mentionMsgIDs.begin(), msg->msgID());
            emit showMentions(QString::number(m_mentionMsgIDs.size()));
        }
        // While an older stretch is shown, new messages are announced by the new-messages tool only.
        if (newToolShown() && detached)
            onDeleteMsg(msg);
    }
    if (msg->type() == ChatMsgType::Assistant && msg->clusterID().type() == ClusterType::Course)
        emit userGuidanceMessageAppend();
}

bool ChatMsgViewModel::updateNewMessageState(const SessionPtr &record, const ChatMsgPtr &msg, bool toBottom)
{
    auto *chat = ChatEngine::instance();
    const bool failedAssistant = msg->clusterID().type() == ClusterType::Course && msg->type() == ChatMsgType::Assistant
        && msg->sentStatus() == ChatMsg::SendFailed;
    const auto scrollIf = [this, toBottom]() {
        if (toBottom)
            scrollViewToBottom();
    };
    const auto finish = [&](bool seen) {
        if (failedAssistant) {
            emit updateNewTool(0);
            scrollIf();
        }
        return seen;
    };
    // The message is not seen: it becomes the newest unread one.
    const auto markUnseen = [&]() {
        if (const ChatMsgPtr *last = lastRowMessage())
            chat->setTopMsgID(m_clusterID, (*last)->msgID());
        if (!msg->isWeakUnread())
            chat->setUnreadCount(m_clusterID, record->unreadCount() + 1);
        chat->setNewMsgPending(m_clusterID, true);
    };

    if (chat->isNewMsgPending(m_clusterID)) {
        int row = indexOfMsgID(record->topMsgID());
        if (row < 0) {
            record->setTopMsgID(msg->msgID());
            row = findRow(msg, Match::LocalID);
        }
        if (row >= 0)
            insertUnreadSeparator(index(row));
        if (isViewVisible()) {
            if (rowCount() >= 2 && !isRowInViewport(rowCount() - 2)) {
                emit updateNewTool(int(record->unreadCount()));
            } else {
                scrollIf();
                emit updateNewTool(0);
            }
        } else {
            emit updateNewTool(int(record->unreadCount()));
        }
        return finish(false);
    }

    int reference = -1;
    for (int row = rowCount() - 4; row >= 0; --row) {
        if (!isSynthetic(m_items[row]->type())) {
            reference = row;
            break;
        }
    }
    if (reference < 0) {
        scrollIf();
        chat->setNewMsgPending(m_clusterID, false);
        return finish(true);
    }
    const bool visible = isRowInViewport(reference);
    if (visible && isViewVisible() && m_view->isActiveWindow()) {
        scrollIf();
        chat->setNewMsgPending(m_clusterID, false);
        emit updateNewTool(int(record->unreadCount()));
        return finish(true);
    }
    const int topRow = indexOfMsgID(record->topMsgID());
    if (topRow >= 0) {
        markUnseen();
        insertUnreadSeparator(index(topRow));
        if (visible && isViewVisible()) {
            scrollIf();
            emit updateNewTool(0);
        } else {
            emit updateNewTool(int(record->unreadCount()));
        }
        return finish(false);
    }
    if (visible && isViewVisible()) {
        scrollIf();
        emit updateNewTool(0);
        return finish(false);
    }
    markUnseen();
    const int firstUnread = indexOfMsgID(record->topMsgID());
    if (firstUnread >= 0)
        insertUnreadSeparator(index(firstUnread));
    emit updateNewTool(int(record->unreadCount()));
    return finish(false);
}

bool ChatMsgViewModel::precedingMsgMissing(quint64 msgID) const
{
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->session(m_clusterID);
    if (!record || !ContactsEngine::instance()->clusterInfo(m_clusterID, false))
        return false;
    const quint64 top = newestOf(record);
    const quint64 from = msgID > FirstMsgID + PageSize ? msgID - PageSize : FirstMsgID;
    ChatMsgs stored;
    chat->queryChatMsgs(m_clusterID, stored, from, std::min(msgID, top));
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        const ChatMsgPtr &before = *it;
        if (before->msgID() >= msgID || !isShown(before))
            continue;
        const quint64 id = before->msgID();
        return std::none_of(m_items.begin(), m_items.end(), [id](const ChatMessageItem *item) {
            return holdsMessage(item) && item->constChatMessage()->msgID() == id;
        });
    }
    return false;
}

bool ChatMsgViewModel::shouldReportReadPosition(const SessionPtr &record)
{
    const ChatMsgPtr *last = lastRowMessage();
    if (!last)
        return false;
    if (m_reportNow) {
        // The first message seen after a quiet spell: report now, then at most once a window.
        m_reportTimer->start();
        m_reportNow = false;
        return true;
    }
    const quint64 lastID = (*last)->msgID();
    const quint64 gap = record->svrIndex() > lastID ? record->svrIndex() - lastID : lastID - record->svrIndex();
    if ((*last)->sentStatus() != ChatMsg::Sent || gap < ReportGap)
        return false;
    m_reportTimer->stop();
    m_reportNow = false;
    return true;
}

bool ChatMsgViewModel::newToolShown() const
{
    // A plain list view has no jump-to-new-messages tool.
    const auto *view = qobject_cast<const ChatMsgView *>(m_view.data());
    return view && view->isNewToolVisible();
}

void ChatMsgViewModel::onUpdateChatMsgs(const std::vector<ChatMsgPtr> &msgs)
{
    for (const ChatMsgPtr &msg : msgs) {
        if (!msg || msg->isIgnore() || msg->clusterID() != m_clusterID)
            continue;
        const int row = findRow(msg, Match::LocalID);
        if (row < 0)
            continue;
        m_items[row]->resetChatMsg(msg);
        m_items[row]->analyzeMessage();
        rowChanged(row, Qt::SizeHintRole);
    }
}

void ChatMsgViewModel::onDeleteMsg(const ChatMsgPtr &msgPtr)
{
    if (!msgPtr || msgPtr->clusterID() != m_clusterID)
        return;
    const int row = findRow(msgPtr, Match::LocalID);
    if (row < 0)
        return;
    // The time and separator rows right above the message go with it.
    int first = row;
    while (first > 0 && isSynthetic(m_items[first - 1]->type()) && m_items[first - 1]->type() != Kind::More)
        --first;
    removeItems(first, row);
}

void ChatMsgViewModel::onClearPlayedStatus(const ChatMsgPtr &msgPtr)
{
    reloadRow(msgPtr, -1, Qt::DisplayRole);
}

void ChatMsgViewModel::reloadRow(const ChatMsgPtr &msg, int kind, int role)
{
    if (!msg || msg->clusterID() != m_clusterID)
        return;
    const int row = kind < 0 ? findRow(msg, Match::LocalID) : findRow(msg, Match::LocalID, {kind});
    if (row < 0)
        return;
    m_items[row]->resetChatMsg(msg);
    m_items[row]->analyzeMessage();
    rowChanged(row, role);
}

void ChatMsgViewModel::onUndoChatMsg(const ChatMsgPtr &msgPtr)
{
    if (msgPtr) {
        qInfo() << "recall chat message, msg list size" << m_items.size() << "tartget msg id:" << msgPtr->msgID()
                << "local id:" << msgPtr->localID() << "content:" << msgPtr->content();
    }
    remakeRow(msgPtr, true, "onUndoChatMsg");
}

void ChatMsgViewModel::onShieldingChatMsg(const ChatMsgPtr &msgPtr)
{
    remakeRow(msgPtr, false, "onShieldingChatMsg");
}

void ChatMsgViewModel::onRecoverChatMsg(const ChatMsgPtr &msgPtr)
{
    remakeRow(msgPtr, false, "onRecoverChatMsg");
}

void ChatMsgViewModel::remakeRow(const ChatMsgPtr &msg, bool recall, const char *slotName)
{
    if (!msg || msg->clusterID() != m_clusterID)
        return;
    for (int row = 0; row < m_items.size(); ++row) {
        const ChatMsgPtr &own = m_items[row]->constChatMessage();
        if (!own) {
            if (recall)
                qInfo() << "continue message list, i" << row << int(m_items[row]->type());
            continue;
        }
        if (recall) {
            qInfo() << "ChatMsgViewModel onUndoChatMsg, i:" << row << own->localID() << msg->localID() << own->msgID()
                    << msg->msgID() << own->sentStatus() << msg->sentStatus();
        } else {
            qInfo().noquote() << QStringLiteral("ChatMsgViewModel::%1").arg(QLatin1String(slotName)) << own->localID()
                              << msg->localID() << own->sentStatus() << msg->sentStatus();
        }
        const bool same = (own->localID() == msg->localID() || own->msgID() == msg->msgID())
            && own->sentStatus() == msg->sentStatus();
        if (!same)
            continue;
        if (recall) {
            qInfo() << "recall msg find target msg, i: " << row << msg->localID() << msg->msgID() << msg->isUndone()
                    << msg->content();
        }
        replaceItem(row, CreateChatMessageItem(msg));
        rowChanged(row, Qt::SizeHintRole);
        return;
    }
}

void ChatMsgViewModel::onMsgSendTimeout(const ChatMsgPtr &msgPtr, qulonglong bizLocalID)
{
    markSendFailed(msgPtr, bizLocalID, false);
}

void ChatMsgViewModel::onMsgSendFailure(const ChatMsgPtr &msgPtr, qulonglong bizLocalID)
{
    markSendFailed(msgPtr, bizLocalID, m_clusterID.type() == ClusterType::Private);
}

void ChatMsgViewModel::markSendFailed(const ChatMsgPtr &msg, quint64 bizLocalID, bool blockRow)
{
    if (!msg || msg->clusterID() != m_clusterID)
        return;
    const int row = findOwnSend(msg, bizLocalID);
    if (row < 0)
        return;
    m_items[row]->changeSendState(ChatMsg::SendFailed);
    rowChanged(row, Qt::SizeHintRole);
    if (!blockRow)
        return;
    // A one-to-one message that failed says why under it (nothing for a code without a note).
    insertItems(row + 1, {createBlockItem(errorCodeOf(msg))});
    scrollViewToBottom();
}

void ChatMsgViewModel::onMsgSendSuccess(const ChatMsgPtr &msgPtr, qulonglong bizLocalID, bool replaceMsg)
{
    if (!msgPtr || msgPtr->clusterID() != m_clusterID)
        return;
    const int row = findOwnSend(msgPtr, bizLocalID);
    if (row < 0)
        return;
    if (replaceMsg) {
        ChatMessageItem *item = CreateChatMessageItem(msgPtr);
        item->changeSendState(ChatMsg::Sent);
        replaceItem(row, item);
        qInfo() << "onMsgSendSuccess, replaceMsg, msgId:" << msgPtr->msgID() << ",localId:" << msgPtr->localID()
                << ",content:" << msgPtr->content();
    } else {
        ChatMessageItem *item = m_items[row];
        item->changeSendState(ChatMsg::Sent);
        item->chatMessage()->setLocalID(msgPtr->localID());
        item->chatMessage()->setMsgID(msgPtr->msgID());
        qInfo() << "onMsgSendSuccess, msgId:" << msgPtr->msgID() << ",localId:" << msgPtr->localID()
                << ",content:" << msgPtr->content();
    }
    rowChanged(row, Qt::SizeHintRole);
    if (const ChatMsgPtr *last = lastRowMessage())
        ChatEngine::instance()->setLastMsgID(m_clusterID, (*last)->msgID());
}

void ChatMsgViewModel::onUpdateTranslate(const ChatMsgPtr &msgPtr, TranslateState state, const QString &dest)
{
    Q_UNUSED(dest)
    if (!msgPtr || msgPtr->clusterID() != m_clusterID)
        return;
    const int row = findRow(msgPtr, Match::LocalID, {int(Kind::Text)});
    auto *text = qobject_cast<ChatMessageTextItem *>(itemAt(row));
    if (!text)
        return;
    if (state == TranslateState::Translated) {
        text->resetChatMsg(msgPtr);
        text->analyzeMessage();
    } else {
        text->updateTranslateStatus(state);
    }
    rowChanged(row, Qt::SizeHintRole);
}

void ChatMsgViewModel::onUpdateTranslateDisplayStatus(const ChatMsgPtr &msgPtr)
{
    reloadRow(msgPtr, int(Kind::Text), Qt::SizeHintRole);
}

void ChatMsgViewModel::onUpdateFraudComplaintsTip(const ChatMsgPtr &msgPtr)
{
    if (!msgPtr || isMine(msgPtr))
        return;
    reloadRow(msgPtr, int(Kind::Text), Qt::SizeHintRole);
}

void ChatMsgViewModel::onUpdateMessageToTopAck(const ChatMsgPtr &msg, const ChatMsgPtr &destMsg)
{
    if (!msg || !destMsg || msg->type() != ChatMsgType::MessageTop || destMsg->type() != ChatMsgType::Text
        || destMsg->clusterID() != m_clusterID)
        return;
    const int row = findRow(destMsg, Match::LocalID);
    if (row >= 0)
        setData(index(row), QVariant(), ChatItemModelRole::ClearSelectionRole);
}

void ChatMsgViewModel::onUpdateFileTransfer(const ChatMsgPtr &msgPtr, const QString &speed,
                                            const QString &remainingTime, qlonglong transferSize, qlonglong totalSize)
{
    if (!msgPtr || msgPtr->clusterID() != m_clusterID)
        return;
    const int row = findRow(msgPtr, Match::LocalID, fileLikeKinds());
    auto *card = qobject_cast<ChatMessageFileTransferItem *>(itemAt(row));
    if (!card)
        return;
    card->updateFileTransfer(speed, remainingTime, transferSize, totalSize);
    rowChanged(row, Qt::DisplayRole);
}

void ChatMsgViewModel::onFinishFileTransfer(const ChatMsgPtr &msgPtr, int errorNo)
{
    if (!msgPtr || msgPtr->clusterID() != m_clusterID)
        return;
    const int row = findRow(msgPtr, Match::LocalOnly, fileLikeKinds());
    auto *card = qobject_cast<ChatMessageFileTransferItem *>(itemAt(row));
    if (!card)
        return;
    card->resetChatMsg(msgPtr);
    card->finishFileTransfer();
    rowChanged(row, Qt::SizeHintRole);

    QWidget *view = m_view.data();
    if (errorNo == KivChat::EngineCodes::TransferDone) {
        if (card->fileTransferType() != FileTransferStatus::SaveToCloud || !card->fileIsSavedToCloud())
            return;
        if (card->type() == Kind::Image || card->type() == Kind::File)
            addRecentOpen(msgPtr->decodeFromExtra(QStringLiteral("userFileId"), 0).toULongLong());
        SimpleMessagePopup::popupSimpleMessage(tr("ID_ChatMsg_Saved"), view);
    } else if (errorNo == KivChat::EngineCodes::UpgradeErrorNo) {
        auto *bus = ImSignalObject::instance();
        emit bus->signalShowUpgrade(view, true, QString());
    } else {
        card->popupError(view, errorNo);
    }
}

void ChatMsgViewModel::resetStaleTransferState(const ChatMsgPtr &msg)
{
    if (!msg || !isFileLike(msg->type()) || ChatEngine::instance()->isTransferring(msg))
        return;
    // A transfer that was running when the program ended shows as failed; the store keeps its state.
    const int before = msg->decodeFromExtra(QStringLiteral("transferState"), 0).toInt();
    int state = before;
    const std::pair<FileTransferStatus, FileTransferStatus> pairs[] = {
        {FileTransferStatus::Uploading, FileTransferStatus::UploadFailed},
        {FileTransferStatus::Downloading, FileTransferStatus::DownloadFailed},
        {FileTransferStatus::Sharing, FileTransferStatus::ShareFailed},
        {FileTransferStatus::SavingToCloud, FileTransferStatus::SaveToCloudFailed},
    };
    for (const auto &pair : pairs) {
        if (state & int(pair.first))
            state = (state & ~int(pair.first)) | int(pair.second);
    }
    if (state != before)
        msg->encodeToExtra(QStringLiteral("transferState"), state);
}

void ChatMsgViewModel::addRecentOpen(quint64 userFileId)
{
    KivHttpManager::requestAddRecntOpen(false, userFileId, 1, 1, 0, 0, 0, 0,
                                        [userFileId](HandlerParam reply) {
                                            if (reply && reply->isOk() && reply->pareseErrorNo() == 1) {
                                                qInfo() << "/api/user/addRecentOpen : sucess referenceID" << userFileId;
                                            } else {
                                                qInfo() << "/api/user/addRecentOpen : error"
                                                        << (reply ? reply->pareseErrorNo() : -1) << "referenceID"
                                                        << userFileId << (reply ? reply->toString() : QString());
                                            }
                                            auto *bus = ImSignalObject::instance();
                                            emit bus->signalRefreshCloudDisk();
                                        },
                                        QSharedPointer<CommonPostParamPod>::create(0, this, false, false), {});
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
    m_newerRequestPending = false;
    {
        // Answers to what was asked before the connection dropped are not waited for.
        std::lock_guard<std::mutex> lock(m_pager->mutex());
        m_requestKeys.clear();
    }
    // Nor is anything still waiting for them: an older page on its way, the More row's loading
    // (the user may ask again) and a locate, whose rows were never taken away.
    m_pager->restartPaging();
    if (ChatMessageMoreItem *more = moreRow())
        more->stopLoading();
    m_pager->dropPendingLocate();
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

ChatMessageMoreItem *ChatMsgViewModel::moreRow() const
{
    return isKind(0, int(Kind::More)) ? qobject_cast<ChatMessageMoreItem *>(m_items.first()) : nullptr;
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
    m_restoreTopRow = false;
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
    m_restoreTopRow = false;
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

void ChatMsgViewModel::onShowMention()
{
    m_restoreTopRow = false;
    if (const ChatMessageMoreItem *more = moreRow()) {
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
        .fail(this, [](const QtPromise::PromiseError &error) { qInfo() << error.text() << error.isException(); })
        .finally(this, []() { qInfo() << "finally!"; });
}

void ChatMsgViewModel::setMsgCheckState(const ChatMsgPtr &msg, Qt::CheckState state)
{
    if (!msg || !ImSignalObject::instance()->isMultiSelecting() || msg->clusterID() != m_clusterID)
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
