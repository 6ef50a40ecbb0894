#pragma once

#include "ShareChooserDialog.h"
#include "kivcommon_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QPixmap;
class QUrl;
class QWidget;

// The host's share tool: the user picks the conversations a message goes to, and the tool sends
// the copies. The stand-in records what it was given (by the parent's object name, the
// picture's size and checksum in place of its bytes). With its chooser shown it also does what
// the host's does: each share opens the chooser of conversations over its parent (window-modal;
// several messages at once wait for it), and on Send the copies go through the chat engine to
// the conversations chosen.
class KIVCOMMON_EXPORT ShareToChatTool : public QObject
{
    Q_OBJECT
public:
    static ShareToChatTool *instance();

    // Whether shares open the chooser: the demo host shows it, and a test that asks; elsewhere
    // the tool only records. For the whole program; off until set.
    static void setChooserShown(bool shown);
    static bool isChooserShown();
    // The chooser open now, or null.
    ShareChooserDialog *chooser() const { return m_chooser; }
    // What the user does on the open chooser (tests, demo): ticks these conversations (false
    // when none is open or one is not listed), presses Send (false when none is open or nothing
    // is ticked) or Cancel.
    bool choose(const std::vector<KivEngine::ClusterID> &ids);
    bool clickSend();
    bool clickCancel();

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

    using Send = std::function<void(const KivEngine::ClusterID &to)>;
    // With the chooser shown, opens it over parent; send makes the copies for each conversation
    // chosen, once the user pressed Send.
    void offer(QWidget *parent, const Send &send);

    CallRecorder m_recorder;
    QPointer<ShareChooserDialog> m_chooser;
    bool m_multiShareAnswer = true;
};
