#pragma once

#include "kivcommon_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class QPixmap;
class QUrl;
class QWidget;

// The host's share tool: the user picks the conversations a message goes to, and the tool sends
// the copies. The stand-in records what it was given (by the parent's object name, the
// picture's size and checksum in place of its bytes).
class KIVCOMMON_EXPORT ShareToChatTool : public QObject
{
    Q_OBJECT
public:
    static ShareToChatTool *instance();

    void shareText(const QString &content, QWidget *parent);
    // A message with a picture (its thumbnail file's bytes).
    void shareAttachChatMsg(int type, int size, const QByteArray &data, const QString &content, const QString &extra,
                            QWidget *parent);
    // A file kept on the server (files, homework, exams, test papers).
    void shareSharedCloudFile(int type, const QString &content, const QString &extra, QWidget *parent,
                              bool isMulti, const std::vector<KivEngine::ClusterID> &targets, int option,
                              int source);
    void shareAssistantMsg(const QString &content, const QString &extra, QWidget *parent);
    void shareNoAttachChatMsg(int type, const QString &content, const QString &extra, const QList<quint64> &userIds,
                              const QList<quint64> &clusterIds, QWidget *parent);

    // Several messages forwarded at once (recorded by their ids, in the order given); true when
    // the user went ahead, as setMultiShareAnswer says (true until set).
    bool shareMultiMessages(std::vector<KivEngine::ChatMsgPtr> msgs, QWidget *parent);
    void setMultiShareAnswer(bool goAhead) { m_multiShareAnswer = goAhead; }
    // Invites the users to edit a collection: the host sends each the collection's invitation.
    void shareInviteMicrolecture(const QPixmap &cover, quint64 collectionId, const QString &name,
                                 const std::vector<quint64> &userIds, const QString &userIdText);

    CallRecorder &recorder() { return m_recorder; }

public slots:
    // A micro-lecture or a collection shared from a micro-lecture page (recorded with the
    // cover's address, the ids, the title's length and the parent's object name).
    void onShareMicrolecture(const QUrl &imgUrl, bool isCollection, qulonglong collectionId, qulonglong lectureId,
                             const QString &title, qulonglong authorUid, QWidget *parent);

private:
    explicit ShareToChatTool(QObject *parent = nullptr);

    CallRecorder m_recorder;
    bool m_multiShareAnswer = true;
};
