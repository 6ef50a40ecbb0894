#include "ShareToChatTool.h"

#include <KivCommonEngine/StandIn.h>

#include <QCryptographicHash>
#include <QPixmap>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace {

QString nameOf(const QWidget *parent)
{
    return parent ? parent->metaObject()->className() : QString();
}

} // namespace

ShareToChatTool *ShareToChatTool::instance()
{
    static ShareToChatTool *tool = new ShareToChatTool;
    return tool;
}

ShareToChatTool::ShareToChatTool(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() {
        m_recorder.clear();
        m_multiShareAnswer = true;
    });
}

void ShareToChatTool::shareText(const QString &content, QWidget *parent)
{
    m_recorder.record(QStringLiteral("shareText"), {content, nameOf(parent)});
}

void ShareToChatTool::shareAttachChatMsg(int type, int size, const QByteArray &data, const QString &content,
                                         const QString &extra, QWidget *parent)
{
    const QString sum = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
    m_recorder.record(QStringLiteral("shareAttachChatMsg"), {type, size, sum, content, extra, nameOf(parent)});
}

void ShareToChatTool::shareSharedCloudFile(int type, const QString &content, const QString &extra, QWidget *parent,
                                           bool isMulti, const std::vector<KivEngine::ClusterID> &targets,
                                           int option, int source)
{
    m_recorder.record(QStringLiteral("shareSharedCloudFile"),
                      {type, content, extra, nameOf(parent), isMulti, int(targets.size()), option, source});
}

void ShareToChatTool::shareAssistantMsg(const QString &content, const QString &extra, QWidget *parent)
{
    m_recorder.record(QStringLiteral("shareAssistantMsg"), {content, extra, nameOf(parent)});
}

void ShareToChatTool::shareNoAttachChatMsg(int type, const QString &content, const QString &extra,
                                           const QList<quint64> &userIds, const QList<quint64> &clusterIds,
                                           QWidget *parent)
{
    m_recorder.record(QStringLiteral("shareNoAttachChatMsg"),
                      {type, content, extra, userIds.size(), clusterIds.size(), nameOf(parent)});
}

bool ShareToChatTool::shareMultiMessages(std::vector<KivEngine::ChatMsgPtr> msgs, QWidget *parent)
{
    QStringList ids;
    for (const KivEngine::ChatMsgPtr &msg : msgs)
        ids << (msg ? QString::number(msg->msgID()) : QStringLiteral("null"));
    m_recorder.record(QStringLiteral("shareMultiMessages"), {ids.join(QLatin1Char(',')), nameOf(parent)});
    return m_multiShareAnswer;
}

void ShareToChatTool::shareInviteMicrolecture(const QPixmap &cover, quint64 collectionId, const QString &name,
                                              const std::vector<quint64> &userIds, const QString &userIdText)
{
    QStringList ids;
    for (const quint64 uid : userIds)
        ids << QString::number(uid);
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
}
