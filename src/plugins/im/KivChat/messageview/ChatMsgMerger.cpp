#include "ChatMsgMerger.h"

#include "common/EngineCodes.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageFileTransferItem.h"
#include "messagelist/ChatMessageItem.h"
#include "messageview/ChatMsgPager.h"
#include "messageview/ChatMsgView.h"
#include "messageview/ChatMsgViewModel.h"
#include "messageview/PageRules.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/FileTransferStatus.h>
#include <KivUtils/KivHttpManager.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QAbstractItemView>
#include <QHash>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;
using namespace PageRules;
using Kind = ChatMessageItem::ItemType;

namespace {

constexpr int ReportGap = 5; // server index this far from the last row reports at once

// Rows with a file transfer.
const std::vector<int> &fileLikeKinds()
{
    static const std::vector<int> kinds = {int(Kind::Image), int(Kind::File), int(Kind::Homework), int(Kind::Exam),
                                           int(Kind::TestPaper)};
    return kinds;
}

// A save to the cloud disk that has just ended well: the user hears of it.
bool savedToCloud(const ChatMessageFileTransferItem &card)
{
    return card.fileTransferType() == FileTransferStatus::SaveToCloud && card.fileIsSavedToCloud();
}

qint64 secondsBetween(const ChatMsgPtr &earlier, const ChatMsgPtr &later)
{
    return qint64(later->time()) - qint64(earlier->time());
}

} // namespace

ChatMsgMerger::ChatMsgMerger(ChatMsgViewModel &model)
    : m_model(model)
{
}

// ---- Merging a page ----

void ChatMsgMerger::mergePage(const ChatMsgs &listMsg)
{
    for (const ChatMsgPtr &msg : listMsg) {
        if (!msg || msg->clusterID() != m_model.m_clusterID) {
            qInfo() << "page of another conversation dropped, open:" << m_model.m_clusterID.toString();
            return;
        }
    }
    const bool valid = ChatMsgViewModel::isValidMember(m_model.m_clusterID);
    if (listMsg.empty()) {
        if (!valid && m_model.moreRow())
            m_model.removeItems(0, 0);
        qInfo() << "append empty:" << m_model.m_clusterID.toString();
        return;
    }

    ChatMsgs page = listMsg;
    std::stable_sort(page.begin(), page.end(),
                     [](const ChatMsgPtr &a, const ChatMsgPtr &b) { return orderOf(a) < orderOf(b); });
    // A page that starts at or above the first message row extends the list upwards; any other
    // page (a newer one, an answer for a hole) leaves the top of the list as it is.
    const int firstRow = messageRowFrom(0);
    const bool atTop = firstRow < 0 || !(orderOf(m_model.m_items[firstRow]->constChatMessage()) < orderOf(page.front()));
    ChatMessageItem *formerTop = m_model.itemAt(m_model.moreRow() ? 1 : 0);
    if (atTop)
        mergeTop(page, valid);

    dropHidden(page);
    const bool nothingShown = page.empty();
    // The rows there already, by local id and by the id of a sent message.
    QHash<quint64, ChatMessageItem *> byLocalID;
    QHash<quint64, ChatMessageItem *> bySentID;
    for (ChatMessageItem *item : qAsConst(m_model.m_items)) {
        if (const ChatMsgPtr &own = item->constChatMessage()) {
            byLocalID.insert(own->localID(), item);
            if (own->sentStatus() == ChatMsg::Sent)
                bySentID.insert(own->msgID(), item);
        }
    }
    // Missing messages go in by runs: the rows of those that share a place, inserted at once.
    QList<ChatMessageItem *> run;
    int runRow = 0;
    ChatMessageItem *runNext = nullptr; // the message row the run goes above; null: the end
    ChatMsgPtr runLast;
    // The rows under what was inserted are dated once the whole page is in.
    std::vector<ChatMessageItem *> below;
    const auto flush = [&]() {
        if (run.isEmpty())
            return;
        m_model.insertItems(runRow, run);
        run.clear();
        if (runNext)
            below.push_back(runNext);
    };
    bool firstOfPage = true;
    for (const ChatMsgPtr &msg : page) {
        if (isPageHidden(msg->type()))
            continue;
        if (isFileLike(msg->type()))
            resetStaleTransferState(msg);
        ChatMessageItem *there = byLocalID.value(msg->localID());
        if (!there && msg->sentStatus() == ChatMsg::Sent)
            there = bySentID.value(msg->msgID());
        if (there) {
            flush();
            const ChatMsgPtr &own = there->constChatMessage();
            if (own->isUndone() != msg->isUndone() || own->type() != msg->type()) {
                // Recalled or blocked since its row was made.
                const int row = m_model.m_items.indexOf(there);
                m_model.replaceItem(row, m_model.CreateChatMessageItem(msg));
                m_model.rowChanged(row, Qt::SizeHintRole);
            }
        } else if (!run.isEmpty() && (!runNext || orderOf(msg) < orderOf(runNext->constChatMessage()))) {
            run += rowsOf(msg, runLast, false);
        } else {
            flush();
            int above = -1;
            runRow = placeOf(msg, above);
            const int next = messageRowFrom(runRow);
            runNext = next >= 0 ? m_model.m_items[next] : nullptr;
            run = rowsOf(msg, above >= 0 ? m_model.m_items[above]->constChatMessage() : ChatMsgPtr(), firstOfPage);
        }
        runLast = msg;
        firstOfPage = false;
    }
    flush();
    for (ChatMessageItem *item : below) {
        const int row = m_model.m_items.indexOf(item);
        if (row >= 0)
            dateRow(row);
    }

    if (m_model.m_pager->takeRestoreTopRow()) {
        // The rows that were on top stay where the user saw them.
        const int row = m_model.m_items.indexOf(formerTop);
        if (m_model.m_view && row >= 0)
            m_model.m_view->scrollTo(m_model.index(row), QAbstractItemView::PositionAtTop);
    }
    m_model.m_pager->scrollToPendingLocate();
    m_model.pageMerged();
    if (atTop)
        m_model.m_pager->topPageMerged(nothingShown);
}

void ChatMsgMerger::mergeTop(const ChatMsgs &page, bool valid)
{
    // The lowest id only goes down, unless no message row stands to keep it.
    const quint64 front = page.front()->msgID();
    quint64 &lowest = m_model.m_lowestMsgID;
    lowest = messageRowFrom(0) < 0 || lowest == 0 ? front : std::min(lowest, front);

    ChatMessageItem *more = m_model.moreRow();
    if (!valid) {
        // A former member's history ends where the store's does.
        if (more && lowest > FirstMsgID)
            more->stopLoading();
        else if (more)
            m_model.removeItems(0, 0);
        return;
    }
    if (more) {
        const quint64 olderFrom = m_model.m_pager->olderFromID();
        if (lowest <= FirstMsgID)
            m_model.removeItems(0, 0);
        else if (std::any_of(page.begin(), page.end(),
                             [olderFrom](const ChatMsgPtr &msg) { return msg->msgID() == olderFrom; }))
            more->stopLoading(); // complete down to its lowest id
    } else if (lowest > FirstMsgID) {
        m_model.insertItems(0, {m_model.createMoreItem()});
    }
}

int ChatMsgMerger::placeOf(const ChatMsgPtr &msg, int &above) const
{
    // Under the last message row before it (and that row's Block row), above the separator and
    // Time rows of the message row after it.
    // The rows keep id order: a message after the last one or before the first one is placed
    // without a walk.
    above = -1;
    const int last = m_model.lastMessageRow();
    const int first = messageRowFrom(0);
    if (last >= 0 && orderOf(m_model.m_items[last]->constChatMessage()) < orderOf(msg)) {
        above = last;
    } else if (first >= 0 && orderOf(msg) < orderOf(m_model.m_items[first]->constChatMessage())) {
        above = -1;
    } else {
        for (int row = last; row >= 0; --row) {
            const ChatMsgPtr &own = m_model.m_items[row]->constChatMessage();
            if (own && orderOf(own) < orderOf(msg)) {
                above = row;
                break;
            }
        }
    }
    if (above < 0)
        return m_model.moreRow() ? 1 : 0;
    int pos = above + 1;
    while (m_model.isKind(pos, int(Kind::Block)))
        ++pos;
    return pos;
}

QList<ChatMessageItem *> ChatMsgMerger::rowsOf(const ChatMsgPtr &msg, const ChatMsgPtr &previous, bool firstOfPage)
{
    // The first message of a page is dated, as is one far from the message before it.
    QList<ChatMessageItem *> rows;
    if (firstOfPage || !previous || secondsBetween(previous, msg) > TimeRowGap)
        rows << m_model.createTimeItem(msg->time());
    rows << m_model.CreateChatMessageItem(msg);
    const uint code = errorCodeOf(msg);
    if (m_model.m_clusterID.type() == ClusterType::Private && code != 0)
        rows << m_model.createBlockItem(code);
    return rows;
}

void ChatMsgMerger::dateRow(int row)
{
    if (m_model.isKind(row - 1, int(Kind::Time)))
        return;
    int above = row - 1;
    while (above >= 0 && !ChatMsgViewModel::holdsMessage(m_model.m_items[above]))
        --above;
    const ChatMsgPtr &msg = m_model.m_items[row]->constChatMessage();
    if (above >= 0 && secondsBetween(m_model.m_items[above]->constChatMessage(), msg) > TimeRowGap)
        m_model.insertItems(row, {m_model.createTimeItem(msg->time())});
}

int ChatMsgMerger::messageRowFrom(int row) const
{
    for (; row < m_model.m_items.size(); ++row) {
        if (ChatMsgViewModel::holdsMessage(m_model.m_items[row]))
            return row;
    }
    return -1;
}

// ---- Merging engine changes ----


void ChatMsgMerger::receive(const ChatMsgPtr &msg, bool isNeedToBottom)
{
    if (!isShown(msg) || msg->clusterID() != m_model.m_clusterID || m_model.containsMsg(msg))
        return;

    const int lastRow = m_model.lastMessageRow();
    const bool needTime =
        lastRow < 0 || qint64(msg->time()) - qint64(m_model.m_items[lastRow]->constChatMessage()->time()) > TimeRowGap;
    const bool detached = precedingMsgMissing(msg);
    // Read before the row goes in: the view asks for the newer page as a row lands at its
    // bottom, and the pager then takes that row for the newest message.
    const bool olderStretch = !m_model.m_pager->atNewest();
    QList<ChatMessageItem *> rows;
    if (needTime)
        rows << m_model.createTimeItem(msg->time());
    rows << m_model.CreateChatMessageItem(msg);
    m_model.insertItems(m_model.rowCount(), rows);

    auto *chat = ChatEngine::instance();
    if (m_model.isMine(msg) && msg->sentStatus() == ChatMsg::Sending) {
        if (isNeedToBottom) {
            if (detached)
                m_model.m_pager->locate(msg->msgID(), false);
            m_model.scrollViewToBottom();
        }
        chat->setNewMsgPending(m_model.m_clusterID, false);
        chat->setTopMsgID(m_model.m_clusterID, 0);
        if (chat->session(m_model.m_clusterID) && msg->type() != ChatMsgType::MessageTop) {
            emit m_model.updateTopTool(0);
            emit m_model.updateNewTool(0);
        }
    } else {
        const SessionPtr record = chat->session(m_model.m_clusterID);
        if (!record)
            return;
        if (updateNewMessageState(record, msg, isNeedToBottom)) {
            if (!m_model.m_reportNow && !m_model.m_reportTimer->isActive())
                m_model.m_reportNow = true;
            if (shouldReportReadPosition(record))
                m_model.reportLastRow(m_model.m_clusterID);
        } else {
            m_model.m_reportTimer->stop();
            m_model.m_reportNow = false;
        }
        if (msg->isMentionMe()) {
            m_model.m_mentionMsgIDs.insert(m_model.m_mentionMsgIDs.begin(), msg->msgID());
            emit m_model.showMentions(QString::number(m_model.m_mentionMsgIDs.size()));
        }
        // While an older stretch is shown, new messages are announced by the new-messages tool only;
        // the newer pages bring them, in their place.
        if (detached && (newToolShown() || olderStretch)) {
            deleteMessage(msg);
            if (olderStretch)
                m_model.m_pager->leaveNewest();
        }
    }
    if (msg->type() == ChatMsgType::Assistant && msg->clusterID().type() == ClusterType::Course)
        emit m_model.userGuidanceMessageAppend();
}

bool ChatMsgMerger::updateNewMessageState(const SessionPtr &record, const ChatMsgPtr &msg, bool toBottom)
{
    auto *chat = ChatEngine::instance();
    const bool failedAssistant = msg->clusterID().type() == ClusterType::Course && msg->type() == ChatMsgType::Assistant
        && msg->sentStatus() == ChatMsg::SendFailed;
    const auto scrollIf = [this, toBottom]() {
        if (toBottom)
            m_model.scrollViewToBottom();
    };
    const auto finish = [&](bool seen) {
        if (failedAssistant) {
            emit m_model.updateNewTool(0);
            scrollIf();
        }
        return seen;
    };
    // The message is not seen: it becomes the newest unread one.
    const auto markUnseen = [&]() {
        if (const ChatMsgPtr *last = m_model.lastRowMessage())
            chat->setTopMsgID(m_model.m_clusterID, (*last)->msgID());
        if (!msg->isWeakUnread())
            chat->setUnreadCount(m_model.m_clusterID, record->unreadCount() + 1);
        chat->setNewMsgPending(m_model.m_clusterID, true);
    };

    if (chat->isNewMsgPending(m_model.m_clusterID)) {
        int row = m_model.indexOfMsgID(record->topMsgID());
        if (row < 0) {
            record->setTopMsgID(msg->msgID());
            row = m_model.findRow(msg, ChatMsgViewModel::Match::LocalID);
        }
        if (row >= 0)
            m_model.insertUnreadSeparator(m_model.index(row));
        if (m_model.isViewVisible()) {
            if (m_model.rowCount() >= 2 && !m_model.isRowInViewport(m_model.rowCount() - 2)) {
                emit m_model.updateNewTool(int(record->unreadCount()));
            } else {
                scrollIf();
                emit m_model.updateNewTool(0);
            }
        } else {
            emit m_model.updateNewTool(int(record->unreadCount()));
        }
        return finish(false);
    }

    int reference = -1;
    for (int row = m_model.rowCount() - 4; row >= 0; --row) {
        if (!isSynthetic(m_model.m_items[row]->type())) {
            reference = row;
            break;
        }
    }
    if (reference < 0) {
        scrollIf();
        chat->setNewMsgPending(m_model.m_clusterID, false);
        return finish(true);
    }
    const bool visible = m_model.isRowInViewport(reference);
    if (visible && m_model.isViewVisible() && m_model.m_view->isActiveWindow()) {
        scrollIf();
        chat->setNewMsgPending(m_model.m_clusterID, false);
        emit m_model.updateNewTool(int(record->unreadCount()));
        return finish(true);
    }
    const int topRow = m_model.indexOfMsgID(record->topMsgID());
    if (topRow >= 0) {
        markUnseen();
        m_model.insertUnreadSeparator(m_model.index(topRow));
        if (visible && m_model.isViewVisible()) {
            scrollIf();
            emit m_model.updateNewTool(0);
        } else {
            emit m_model.updateNewTool(int(record->unreadCount()));
        }
        return finish(false);
    }
    if (visible && m_model.isViewVisible()) {
        scrollIf();
        emit m_model.updateNewTool(0);
        return finish(false);
    }
    markUnseen();
    const int firstUnread = m_model.indexOfMsgID(record->topMsgID());
    if (firstUnread >= 0)
        m_model.insertUnreadSeparator(m_model.index(firstUnread));
    emit m_model.updateNewTool(int(record->unreadCount()));
    return finish(false);
}

bool ChatMsgMerger::precedingMsgMissing(const ChatMsgPtr &msg) const
{
    const quint64 msgID = msg->msgID();
    // A message not sent yet stands after the sent message of its own id.
    const bool unsent = msg->sentStatus() != ChatMsg::Sent;
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->session(m_model.m_clusterID);
    if (!record || !ContactsEngine::instance()->clusterInfo(m_model.m_clusterID, false))
        return false;
    const quint64 top = newestOf(record);
    const quint64 from = msgID > FirstMsgID + PageSize ? msgID - PageSize : FirstMsgID;
    ChatMsgs stored;
    chat->queryChatMsgs(m_model.m_clusterID, stored, from, std::min(msgID, top));
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        const ChatMsgPtr &before = *it;
        const bool after = unsent ? before->msgID() > msgID || before->sentStatus() != ChatMsg::Sent
                                  : before->msgID() >= msgID;
        // The server's messages leave gaps; one not sent yet only shares the id of the one before.
        if (after || !isShown(before) || before->sentStatus() != ChatMsg::Sent)
            continue;
        return m_model.indexOfMsgID(before->msgID()) < 0;
    }
    return false;
}

bool ChatMsgMerger::shouldReportReadPosition(const SessionPtr &record)
{
    const ChatMsgPtr *last = m_model.lastRowMessage();
    if (!last)
        return false;
    if (m_model.m_reportNow) {
        // The first message seen after a quiet spell: report now, then at most once a window.
        m_model.m_reportTimer->start();
        m_model.m_reportNow = false;
        return true;
    }
    const quint64 lastID = (*last)->msgID();
    const quint64 gap = record->svrIndex() > lastID ? record->svrIndex() - lastID : lastID - record->svrIndex();
    if ((*last)->sentStatus() != ChatMsg::Sent || gap < ReportGap)
        return false;
    m_model.m_reportTimer->stop();
    m_model.m_reportNow = false;
    return true;
}

bool ChatMsgMerger::newToolShown() const
{
    // A plain list view has no jump-to-new-messages tool.
    const auto *view = qobject_cast<const ChatMsgView *>(m_model.m_view.data());
    return view && view->isNewToolVisible();
}

void ChatMsgMerger::updateMessages(const std::vector<ChatMsgPtr> &msgs)
{
    for (const ChatMsgPtr &msg : msgs) {
        if (!msg || msg->isIgnore() || msg->clusterID() != m_model.m_clusterID)
            continue;
        const int row = m_model.findRow(msg, ChatMsgViewModel::Match::LocalID);
        if (row < 0)
            continue;
        m_model.m_items[row]->resetChatMsg(msg);
        m_model.m_items.refresh(m_model.m_items[row]);
        m_model.m_items[row]->analyzeMessage();
        m_model.rowChanged(row, Qt::SizeHintRole);
    }
}

void ChatMsgMerger::deleteMessage(const ChatMsgPtr &msgPtr)
{
    if (!msgPtr || msgPtr->clusterID() != m_model.m_clusterID)
        return;
    const int row = m_model.findRow(msgPtr, ChatMsgViewModel::Match::LocalID);
    if (row < 0)
        return;
    // The time and separator rows right above the message, and its Block row under it, go with it.
    int first = row;
    while (first > 0 && isSynthetic(m_model.m_items[first - 1]->type()) && m_model.m_items[first - 1]->type() != Kind::More)
        --first;
    int last = row;
    while (m_model.isKind(last + 1, int(Kind::Block)))
        ++last;
    m_model.removeItems(first, last);
    // The message that follows may now stand far from the one above it.
    const int next = messageRowFrom(first);
    if (next >= 0)
        dateRow(next);
}

void ChatMsgMerger::clearPlayedStatus(const ChatMsgPtr &msgPtr)
{
    reloadRow(msgPtr, -1, Qt::DisplayRole);
}

void ChatMsgMerger::reloadRow(const ChatMsgPtr &msg, int kind, int role)
{
    if (!msg || msg->clusterID() != m_model.m_clusterID)
        return;
    const int row = kind < 0 ? m_model.findRow(msg, ChatMsgViewModel::Match::LocalID) : m_model.findRow(msg, ChatMsgViewModel::Match::LocalID, {kind});
    if (row < 0)
        return;
    m_model.m_items[row]->resetChatMsg(msg);
    m_model.m_items.refresh(m_model.m_items[row]);
    m_model.m_items[row]->analyzeMessage();
    m_model.rowChanged(row, role);
}

void ChatMsgMerger::remakeRow(const ChatMsgPtr &msg, bool recall, const char *slotName)
{
    if (!msg || msg->clusterID() != m_model.m_clusterID)
        return;
    for (int row = 0; row < m_model.m_items.size(); ++row) {
        const ChatMsgPtr &own = m_model.m_items[row]->constChatMessage();
        if (!own) {
            if (recall)
                qInfo() << "continue message list, i" << row << int(m_model.m_items[row]->type());
            continue;
        }
        if (recall) {
            qInfo() << "ChatMsgViewModel onUndoChatMsg, i:" << row << own->localID() << msg->localID() << own->msgID()
                    << msg->msgID() << own->sentStatus() << msg->sentStatus();
        } else {
            qInfo().noquote() << QStringLiteral("ChatMsgMerger::%1").arg(QLatin1String(slotName)) << own->localID()
                              << msg->localID() << own->sentStatus() << msg->sentStatus();
        }
        const bool same = (own->localID() == msg->localID() || own->msgID() == msg->msgID())
            && own->sentStatus() == msg->sentStatus();
        if (!same)
            continue;
        if (recall) {
            qInfo() << "recall msg find target msg, i: " << row << msg->localID() << msg->msgID() << msg->isUndone()
                    << "content length:" << msg->content().size();
        }
        m_model.replaceItem(row, m_model.CreateChatMessageItem(msg));
        m_model.rowChanged(row, Qt::SizeHintRole);
        return;
    }
}

void ChatMsgMerger::markSendFailed(const ChatMsgPtr &msg, quint64 bizLocalID, bool blockRow)
{
    if (!msg || msg->clusterID() != m_model.m_clusterID)
        return;
    const int row = m_model.findOwnSend(msg, bizLocalID);
    if (row < 0)
        return;
    m_model.m_items[row]->changeSendState(ChatMsg::SendFailed);
    m_model.rowChanged(row, Qt::SizeHintRole);
    if (!blockRow)
        return;
    // A one-to-one message that failed says why under it (nothing for a code without a note):
    // once, with the code of its last attempt.
    ChatMessageItem *block = m_model.createBlockItem(errorCodeOf(msg));
    if (m_model.isKind(row + 1, int(Kind::Block))) {
        m_model.replaceItem(row + 1, block);
        m_model.rowChanged(row + 1, Qt::SizeHintRole);
    } else {
        m_model.insertItems(row + 1, {block});
    }
    m_model.scrollViewToBottom();
}

void ChatMsgMerger::sendSucceeded(const ChatMsgPtr &msgPtr, qulonglong bizLocalID, bool replaceMsg)
{
    if (!msgPtr || msgPtr->clusterID() != m_model.m_clusterID)
        return;
    const int row = m_model.findOwnSend(msgPtr, bizLocalID);
    if (row < 0)
        return;
    if (replaceMsg) {
        ChatMessageItem *item = m_model.CreateChatMessageItem(msgPtr);
        item->changeSendState(ChatMsg::Sent);
        m_model.replaceItem(row, item);
        qInfo() << "onMsgSendSuccess, replaceMsg, msgId:" << msgPtr->msgID() << ",localId:" << msgPtr->localID()
                << ",content length:" << msgPtr->content().size();
    } else {
        ChatMessageItem *item = m_model.m_items[row];
        item->changeSendState(ChatMsg::Sent);
        item->chatMessage()->setLocalID(msgPtr->localID());
        item->chatMessage()->setMsgID(msgPtr->msgID());
        m_model.m_items.refresh(item);
        qInfo() << "onMsgSendSuccess, msgId:" << msgPtr->msgID() << ",localId:" << msgPtr->localID()
                << ",content length:" << msgPtr->content().size();
    }
    m_model.rowChanged(row, Qt::SizeHintRole);
    if (const ChatMsgPtr *last = m_model.lastRowMessage())
        ChatEngine::instance()->setLastMsgID(m_model.m_clusterID, (*last)->msgID());
}

void ChatMsgMerger::updateTranslate(const ChatMsgPtr &msgPtr, TranslateState state)
{
    if (!msgPtr || msgPtr->clusterID() != m_model.m_clusterID)
        return;
    const int row = m_model.findRow(msgPtr, ChatMsgViewModel::Match::LocalID, {int(Kind::Text)});
    ChatMessageItem *text = m_model.itemAt(row);
    if (!text)
        return;
    if (state == TranslateState::Translated) {
        text->resetChatMsg(msgPtr);
        m_model.m_items.refresh(text);
        text->analyzeMessage();
    } else {
        text->updateTranslateStatus(state);
    }
    m_model.rowChanged(row, Qt::SizeHintRole);
}

void ChatMsgMerger::updateTranslateDisplayStatus(const ChatMsgPtr &msgPtr)
{
    reloadRow(msgPtr, int(Kind::Text), Qt::SizeHintRole);
}

void ChatMsgMerger::updateFraudComplaintsTip(const ChatMsgPtr &msgPtr)
{
    if (!msgPtr || m_model.isMine(msgPtr))
        return;
    reloadRow(msgPtr, int(Kind::Text), Qt::SizeHintRole);
}

void ChatMsgMerger::updateMessageToTopAck(const ChatMsgPtr &msg, const ChatMsgPtr &destMsg)
{
    if (!msg || !destMsg || msg->type() != ChatMsgType::MessageTop || destMsg->type() != ChatMsgType::Text
        || destMsg->clusterID() != m_model.m_clusterID)
        return;
    const int row = m_model.findRow(destMsg, ChatMsgViewModel::Match::LocalID);
    if (row >= 0)
        m_model.setData(m_model.index(row), QVariant(), ChatItemModelRole::ClearSelectionRole);
}

void ChatMsgMerger::updateFileTransfer(const ChatMsgPtr &msgPtr, const QString &speed,
                                            const QString &remainingTime, qlonglong transferSize, qlonglong totalSize)
{
    if (!msgPtr || msgPtr->clusterID() != m_model.m_clusterID)
        return;
    const int row = m_model.findRow(msgPtr, ChatMsgViewModel::Match::LocalID, fileLikeKinds());
    auto *card = qobject_cast<ChatMessageFileTransferItem *>(m_model.itemAt(row));
    if (!card)
        return;
    card->updateFileTransfer(speed, remainingTime, transferSize, totalSize);
    m_model.rowChanged(row, Qt::DisplayRole);
}

void ChatMsgMerger::finishFileTransfer(const ChatMsgPtr &msgPtr, int errorNo)
{
    if (!msgPtr || msgPtr->clusterID() != m_model.m_clusterID)
        return;
    const int row = m_model.findRow(msgPtr, ChatMsgViewModel::Match::LocalOnly, fileLikeKinds());
    auto *card = qobject_cast<ChatMessageFileTransferItem *>(m_model.itemAt(row));
    if (!card)
        return;
    card->resetChatMsg(msgPtr);
    m_model.m_items.refresh(card);
    card->finishFileTransfer();
    m_model.rowChanged(row, Qt::SizeHintRole);

    QWidget *view = m_model.m_view.data();
    if (errorNo == KivChat::EngineCodes::TransferDone) {
        if (!savedToCloud(*card))
            return;
        if (card->type() == Kind::Image || card->type() == Kind::File)
            addRecentOpen(msgPtr->decodeFromExtra(QStringLiteral("userFileId"), 0).toULongLong());
        SimpleMessagePopup::popupSimpleMessage(ChatMsgViewModel::tr("ID_ChatMsg_Saved"), view);
    } else if (errorNo == KivChat::EngineCodes::UpgradeErrorNo) {
        auto *bus = ImSignalObject::instance();
        emit bus->signalShowUpgrade(view, true, QString());
    } else {
        card->popupError(view, errorNo);
    }
}

bool ChatMsgMerger::tellsTransferEnd(const ChatMsgPtr &msgPtr, int errorNo) const
{
    if (!msgPtr || msgPtr->clusterID() != m_model.m_clusterID)
        return false;
    const auto *card = qobject_cast<const ChatMessageFileTransferItem *>(
        m_model.itemAt(m_model.findRow(msgPtr, ChatMsgViewModel::Match::LocalOnly, fileLikeKinds())));
    if (!card)
        return false;
    if (errorNo == KivChat::EngineCodes::TransferDone)
        return savedToCloud(*card);
    return errorNo == KivChat::EngineCodes::UpgradeErrorNo || card->tellsError(errorNo);
}

void ChatMsgMerger::resetStaleTransferState(const ChatMsgPtr &msg)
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

void ChatMsgMerger::addRecentOpen(quint64 userFileId)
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
                                        QSharedPointer<CommonPostParamPod>::create(0, &m_model, false, false), {});
}

