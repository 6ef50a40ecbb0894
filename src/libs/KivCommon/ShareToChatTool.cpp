/*
 * Records each share request and, while the program-wide chooser switch is on, lets the user tick
 * conversations and sends a copy to each. Most share methods take one path: they record their
 * arguments, then give offer() a closure that sends to one conversation, and offer() runs it per
 * ticked conversation once the dialog is accepted. shareMultiMessages() waits in the dialog
 * instead, because it has to return the answer, and shareInviteMicrolecture() just records. Both
 * dialog paths share m_chooser, which limits the tool to one open chooser and is what choose(),
 * clickSend() and clickCancel() act on.
 */
#include "ShareToChatTool.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWidgets/KivModal.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <QtDebug>

using namespace KivEngine;

namespace {

// Gives the class name from the meta-object, not objectName(), so two parents of one class are
// recorded alike; a null parent gives an empty string.
QString nameOf(const QWidget *parent)
{
    return parent ? parent->metaObject()->className() : QString();
}

bool &chooserShown()
{
    static bool shown = false;
    return shown;
}

// A copy of a message of that kind, as the engine sends a message of the user's.
void sendCopy(int type, const ClusterID &to, const QString &content, const QString &extra)
{
    // The copy carries the server's time at sending, not the time of the message it was made from.
    ChatEngine::instance()->sendMsgContent(type, to, CoreEngine::instance()->serverTime(), content, extra);
}

} // namespace

void ShareToChatTool::setChooserShown(bool shown)
{
    chooserShown() = shown;
}

bool ShareToChatTool::isChooserShown()
{
    return chooserShown();
}

void ShareToChatTool::offer(QWidget *parent, const Send &send)
{
    // The share methods record before they call this, so with the chooser off the request still
    // leaves its trace and nothing is sent.
    if (!chooserShown())
        return;
    // The QPointer becomes null by itself when the dialog is destroyed, which is why no code here
    // clears it to allow the next share.
    if (m_chooser) {
        qWarning() << "share tool: a chooser is open already, the share is dropped";
        return;
    }
    auto *dialog = new ShareChooserDialog(parent);
    m_chooser = dialog;
    // The closure owns a copy of send, since it can run after offer() has returned and the
    // caller's function object is gone. Cancel does not emit accepted, so nothing is sent then.
    connect(dialog, &QDialog::accepted, this, [dialog, send]() {
        const std::vector<ClusterID> targets = dialog->chosen();
        qInfo() << "share tool: copies go to" << targets.size() << "conversations";
        for (const ClusterID &to : targets)
            send(to);
    });
    KivModal::open(dialog);
}

bool ShareToChatTool::choose(const std::vector<ClusterID> &ids)
{
    return m_chooser && m_chooser->choose(ids);
}

bool ShareToChatTool::clickSend()
{
    // click() does nothing on a disabled button, so the state is tested first to report false
    // instead of a press without effect.
    if (!m_chooser || !m_chooser->sendButton()->isEnabled())
        return false;
    m_chooser->sendButton()->click();
    return true;
}

bool ShareToChatTool::clickCancel()
{
    if (!m_chooser)
        return false;
    m_chooser->cancelButton()->click();
    return true;
}

ShareToChatTool *ShareToChatTool::instance()
{
    // Allocated once and not deleted, so no destructor runs while the program's other statics are
    // torn down.
    static ShareToChatTool *tool = new ShareToChatTool;
    return tool;
}

ShareToChatTool::ShareToChatTool(QObject *parent)
    : QObject(parent)
{
    // The callback restores the recorder and the preset answer; the chooser switch is program-wide
    // and keeps its value.
    StandIn::adopt(this, [this]() {
        m_recorder.clear();
        m_multiShareAnswer = true;
    });
}

void ShareToChatTool::shareText(const QString &content, QWidget *parent)
{
    m_recorder.record(QStringLiteral("shareText"), {content, nameOf(parent)});
    offer(parent, [content](const ClusterID &to) { ChatEngine::instance()->sendText(to, content); });
}

void ShareToChatTool::shareAttachChatMsg(int type, int size, const QByteArray &data, const QString &content,
                                         const QString &extra, QWidget *parent)
{
    // The digest is always 40 hex characters, so a record stays small and equal picture bytes can
    // still be recognised by equal strings.
    const QString sum = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
    m_recorder.record(QStringLiteral("shareAttachChatMsg"), {type, size, sum, content, extra, nameOf(parent)});
    // The picture is the engine's already, under the content's file id.
    offer(parent, [type, content, extra](const ClusterID &to) { sendCopy(type, to, content, extra); });
}

void ShareToChatTool::shareSharedCloudFile(int type, const QString &content, const QString &extra, QWidget *parent,
                                           bool isMulti, const std::vector<KivEngine::ClusterID> &targets,
                                           int option, int source)
{
    // Of targets just the number is recorded, and none is ticked beforehand: the copies go where
    // the user chooses. isMulti, option and source do not affect sending either.
    m_recorder.record(QStringLiteral("shareSharedCloudFile"),
                      {type, content, extra, nameOf(parent), isMulti, int(targets.size()), option, source});
    offer(parent, [type, content, extra](const ClusterID &to) { sendCopy(type, to, content, extra); });
}

void ShareToChatTool::shareAssistantMsg(const QString &content, const QString &extra, QWidget *parent)
{
    m_recorder.record(QStringLiteral("shareAssistantMsg"), {content, extra, nameOf(parent)});
    offer(parent,
          [content, extra](const ClusterID &to) { sendCopy(int(ChatMsgType::Assistant), to, content, extra); });
}

void ShareToChatTool::shareNoAttachChatMsg(int type, const QString &content, const QString &extra,
                                           const QList<quint64> &userIds, const QList<quint64> &clusterIds,
                                           QWidget *parent)
{
    m_recorder.record(QStringLiteral("shareNoAttachChatMsg"),
                      {type, content, extra, userIds.size(), clusterIds.size(), nameOf(parent)});
    offer(parent, [type, content, extra](const ClusterID &to) { sendCopy(type, to, content, extra); });
}

bool ShareToChatTool::shareMultiMessages(std::vector<KivEngine::ChatMsgPtr> msgs, QWidget *parent)
{
    QStringList ids;
    // A null message keeps its place in the record: ids 5, null and 7 give "5,null,7".
    for (const KivEngine::ChatMsgPtr &msg : msgs)
        ids << (msg ? QString::number(msg->msgID()) : QStringLiteral("null"));
    m_recorder.record(QStringLiteral("shareMultiMessages"), {ids.join(QLatin1Char(',')), nameOf(parent)});
    // Without a chooser there is no user to ask, so the preset answer is returned and no message
    // is sent.
    if (!chooserShown())
        return m_multiShareAnswer;
    if (m_chooser) {
        qWarning() << "share tool: a chooser is open already, the messages are not forwarded";
        // The same result as a cancelled dialog; the preset answer plays no part once the chooser
        // is on.
        return false;
    }
    // The caller waits for the user's answer.
    auto *dialog = new ShareChooserDialog(parent);
    m_chooser = dialog;
    std::vector<ClusterID> targets;
    // The ticks are copied out while the dialog is accepted, so nothing after exec() needs the
    // dialog. Capturing targets by reference works because this function waits in exec() and the
    // local outlives the wait.
    connect(dialog, &QDialog::accepted, this, [dialog, &targets]() { targets = dialog->chosen(); });
    KivModal::exec(dialog);
    qInfo() << "share tool:" << msgs.size() << "messages go to" << targets.size() << "conversations";
    // Each copy in the order given, without the local state of the message it copies.
    for (const ClusterID &to : targets) {
        // Conversation by conversation: three messages to two targets make six sends, the first
        // three to the first target. Null messages are skipped.
        for (const KivEngine::ChatMsgPtr &msg : msgs) {
            if (msg)
                sendCopy(int(msg->type()), to, msg->content(), QString());
        }
    }
    // Tells whether a conversation was chosen, not whether a copy was sent: with a target ticked
    // it is true even if msgs is empty.
    return !targets.empty();
}

void ShareToChatTool::shareInviteMicrolecture(const QPixmap &cover, quint64 collectionId, const QString &name,
                                              const std::vector<quint64> &userIds, const QString &userIdText)
{
    QStringList ids;
    for (const quint64 uid : userIds)
        ids << QString::number(uid);
    // Users 7 and 12 are recorded as "7,12", and the cover by its dimensions alone. No chooser
    // opens here, whatever the switch says.
    m_recorder.record(QStringLiteral("shareInviteMicrolecture"),
                      {cover.size(), QString::number(collectionId), name, ids.join(QLatin1Char(',')), userIdText});
}

void ShareToChatTool::onShareMicrolecture(const QUrl &imgUrl, bool isCollection, qulonglong collectionId,
                                          qulonglong lectureId, const QString &title, qulonglong authorUid,
                                          QWidget *parent)
{
    m_recorder.record(QStringLiteral("onShareMicrolecture"),
                      {imgUrl.toString(), isCollection, QString::number(collectionId), QString::number(lectureId),
                       title.size(), QString::number(authorUid), nameOf(parent)});
    // The ids are written as JSON strings because a JSON number held as a double is exact only up
    // to 2^53. The title goes out in full here, though the record above keeps just its length.
    const QString content = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("collectionId"), QString::number(collectionId)},
                                  {QStringLiteral("lectureId"), QString::number(lectureId)},
                                  {QStringLiteral("isCollection"), isCollection},
                                  {QStringLiteral("authorUid"), QString::number(authorUid)},
                                  {QStringLiteral("title"), title},
                                  {QStringLiteral("cover"), imgUrl.toString()}})
            .toJson(QJsonDocument::Compact));
    offer(parent, [content](const ClusterID &to) {
        sendCopy(int(ChatMsgType::MicrolectureShare), to, content, QString());
    });
}
