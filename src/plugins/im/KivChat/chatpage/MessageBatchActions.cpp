/*
 * Filters a list of messages to the kinds a save takes, has the user confirm the count and pick a
 * folder, and hands the batch to a singleton engine. The id of the started task goes into
 * m_saveAsTasks or m_cloudSaveTasks; the later report is matched against it and ends in a popup.
 * Forwarding keeps no such state, since the share tool's return value is its result. Dialogs run
 * an event loop in which the page, and this object with it, can be destroyed, so a QPointer is
 * checked before a member is used again.
 */
#include "chatpage/MessageBatchActions.h"

#include "common/PopupTimes.h"

#include "chatpage/ChatPageContext.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/CloudFolderSelectWidget.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivUtils/FileTransferManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/kivmessagebox>

#include <QFileInfo>
#include <QJsonArray>
#include <QMessageBox>
#include <QPointer>
#include <QtDebug>

using namespace KivEngine;

namespace {


// Lower case lets "Plan.KIVPPT" match "kivppt" in taken(). A name without a dot gives an empty
// suffix, which matches neither excluded one, so such a file is kept.
QString suffixOf(const ChatMsg &msg)
{
    return QFileInfo(msg.decodeFromContent(QStringLiteral("fileName")).toString()).suffix().toLower();
}

std::vector<ChatMsgPtr> taken(const std::vector<ChatMsgPtr> &msgs, bool cloud)
{
    std::vector<ChatMsgPtr> out;
    for (const ChatMsgPtr &msg : msgs) {
        if (!msg)
            continue;
        switch (msg->type()) {
        case ChatMsgType::Image:
            out.push_back(msg);
            break;
        case ChatMsgType::Homework:
            if (cloud)
                out.push_back(msg);
            break;
        case ChatMsgType::File: {
            const QString suffix = suffixOf(*msg);
            if (suffix != QLatin1String("kivdoc") && (cloud || suffix != QLatin1String("kivppt")))
                out.push_back(msg);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

void information(QWidget *page, const QString &text)
{
    ThemeMessageBox<1>::information(page, KivUtils::getMessageBoxTitle(QMessageBox::Information), text,
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
}

} // namespace

MessageBatchActions::MessageBatchActions(ChatPageContext *page)
    : QObject(page->widget())
    , m_page(page)
{
    connect(ChatEngine::instance(), &ChatEngine::batchSaveAsFinished, this,
            &MessageBatchActions::onBatchSaveAsFinished);
    // Queued, so a report is handled from the event loop, after saveToCloud() has stored the task;
    // one emitted inside batchSaveToCloud() would otherwise arrive before its id is in the map and
    // be ignored.
    connect(FileTransferManager::instance(), &FileTransferManager::updateBatchSaveToCloudStatus, this,
            &MessageBatchActions::onBatchSaveToCloudTaskFinish, Qt::QueuedConnection);
}

std::vector<ChatMsgPtr> MessageBatchActions::takenForSaveAs(const std::vector<ChatMsgPtr> &msgs)
{
    return taken(msgs, false);
}

std::vector<ChatMsgPtr> MessageBatchActions::takenForCloud(const std::vector<ChatMsgPtr> &msgs)
{
    return taken(msgs, true);
}

// Gives one id per message, in order, so the reply's answers can be counted against the messages.
// A value that does not convert becomes 0 and still holds its place, as in "12,0,15". Entries must
// not be null; taken() has dropped those.
QString MessageBatchActions::shareIdList(const std::vector<ChatMsgPtr> &msgs)
{
    QStringList ids;
    for (const ChatMsgPtr &msg : msgs)
        ids << QString::number(msg->decodeFromContent(QStringLiteral("shareId")).toULongLong());
    return ids.join(QLatin1Char(','));
}

MessageBatchActions::CloudAnswer MessageBatchActions::readCloudAnswer(const QJsonObject &jsonData, int items)
{
    const QJsonArray answers = jsonData.value(QStringLiteral("data")).toArray();
    if (answers.size() != items)
        qWarning() << "batch save to cloud: a task of" << items << "items got" << answers.size() << "answers";
    CloudAnswer out;
    // Stops at the shorter of the two, so surplus answers are ignored and missing ones stay
    // unsaved: 3 items answered by errNo 0 and 5 give saved 1 and failed 3 - 1 = 2.
    for (int i = 0; i < items && i < answers.size(); ++i) {
        const QJsonValue errNo = answers.at(i).toObject().value(QStringLiteral("errNo"));
        if (errNo.isDouble() && errNo.toDouble() == 0)
            ++out.saved;
    }
    out.failed = items - out.saved;
    return out;
}

QString MessageBatchActions::resultText(bool hasError, bool hasSuccess)
{
    if (!hasError)
        return tr("ID_ChatMsg_Saved");
    return hasSuccess ? tr("ID_MsgSelect_PartSavingFailed") : tr("ID_MsgSelect_AllSavingFailed");
}

void MessageBatchActions::popup(const QString &text) const
{
    SimpleMessagePopup::popupSimpleMessage(text, m_page->widget(), KivChat::TipPopupMs);
}

bool MessageBatchActions::confirmCount(int count)
{
    const QPointer<MessageBatchActions> self(this);
    auto *box = ThemeMessageBox<1>::create(m_page->widget(), KivUtils::getMessageBoxTitle(QMessageBox::Question),
                                           tr("ID_MsgSelect_SaveNumTip").arg(count), KivMessageBox::Ok,
                                           KivMessageBox::Ok);
    box->setProperty("NotCanCloseByNembrix", true);
    const int answer = box->exec();
    return self && answer == KivMessageBox::Ok;
}

bool MessageBatchActions::forward(const std::vector<ChatMsgPtr> &msgs)
{
    if (msgs.empty())
        return false;
    const QPointer<MessageBatchActions> self(this);
    const bool done = ShareToChatTool::instance()->shareMultiMessages(msgs, m_page->widget());
    return self && done;
}

bool MessageBatchActions::saveAs(const std::vector<ChatMsgPtr> &msgs)
{
    if (msgs.empty())
        return false;
    const std::vector<ChatMsgPtr> files = takenForSaveAs(msgs);
    const QPointer<MessageBatchActions> self(this);
    if (files.empty()) {
        information(m_page->widget(), tr("ID_MsgSelect_SaveAsNoFileTip"));
        return false;
    }
    if (!confirmCount(int(files.size())))
        return false;
    const QString folder = KivModal::getExistingDirectory(m_page->widget(), tr("ID_NewChat_SaveFileAs"),
                                                          KivSettings::instance()->getSaveAsFilesPath(),
                                                          QFileDialog::ShowDirsOnly);
    // An empty folder is a cancelled choice. self comes first because m_saveAsTasks below is gone
    // if the page went while the dialog ran.
    if (!self || folder.isEmpty())
        return false;
    m_saveAsTasks.insert(ChatEngine::instance()->batchSaveAs(folder, files));
    return true;
}

bool MessageBatchActions::saveToCloud(const std::vector<ChatMsgPtr> &msgs)
{
    if (msgs.empty())
        return false;
    const std::vector<ChatMsgPtr> files = takenForCloud(msgs);
    if (files.empty()) {
        information(m_page->widget(), tr("ID_MsgSelect_SaveToCloudNoFileTip"));
        return false;
    }
    if (!confirmCount(int(files.size())))
        return false;

    auto *picker = new CloudFolderSelectWidget(CloudFolderSelectWidget::MyCloudDisk, m_page->widget(), 0);
    // On the heap: the page may go while the dialog runs, and its children with it.
    const QPointer<KivCustomNormalDialog> dialog = new KivCustomNormalDialog(1, m_page->widget());
    dialog->setTitleText(tr("ID_CloudDisk_My"));
    dialog->setCenterWidget(picker, true);
    connect(picker, &CloudFolderSelectBaseWidget::signalOk, dialog, &QDialog::accept);
    connect(picker, &CloudFolderSelectBaseWidget::signalCancel, dialog, &QDialog::reject);
    const QPointer<MessageBatchActions> self(this);
    const int accepted = dialog->exec();
    if (!self || !dialog)
        return false;
    // Read while the dialog holding the picker still exists; the dialog is then deleted whether
    // the user accepted or cancelled.
    const qint64 folderId = picker->folderId();
    delete dialog;
    if (!accepted)
        return false;
    QString taskId;
    // The call fills in taskId, the key of the entry. The filtered list is stored, not the ticked
    // one, because its size is what the answers are compared with.
    FileTransferManager::instance()->batchSaveToCloud(shareIdList(files), folderId, taskId);
    m_cloudSaveTasks.emplace(taskId, files);
    return true;
}

void MessageBatchActions::onBatchSaveAsFinished(const QString &taskId, bool hasError, bool hasSuccess)
{
    // The engine is shared, so reports of other pages' tasks can arrive too. Erasing tests
    // ownership and ends the task at once: a second report with the same id shows nothing.
    if (m_saveAsTasks.erase(taskId) == 0)
        return;
    popup(resultText(hasError, hasSuccess));
}

void MessageBatchActions::onBatchSaveToCloudTaskFinish(const QString &taskId, const QJsonObject &jsonData,
                                                       int networkError, int errorNo)
{
    const auto task = m_cloudSaveTasks.find(taskId);
    if (task == m_cloudSaveTasks.end())
        return;
    const std::vector<ChatMsgPtr> msgs = std::move(task->second);
    m_cloudSaveTasks.erase(task);
    // The reply as a whole is accepted with errorNo 1, while a single answer counts as saved with
    // errNo 0. A reply refused here is shown as all failed, and no operation is tracked.
    if (networkError != 0 || errorNo != 1) {
        qWarning() << "batch save to cloud failed, task" << taskId << "network error" << networkError << "errno"
                   << errorNo;
        popup(resultText(true, false));
        return;
    }
    const CloudAnswer answer = readCloudAnswer(jsonData, int(msgs.size()));
    popup(resultText(answer.failed > 0, answer.saved > 0));

    // One id for the whole batch ties its events together. Each message of the task is tracked,
    // even one whose answer was a failure.
    const QString multiSelectId = KivUtils::createUuid();
    for (const ChatMsgPtr &msg : msgs)
        m_page->trackMessageOperation(msg, QStringLiteral("多选-保存至云盘"), multiSelectId);
}
