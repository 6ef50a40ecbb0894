#pragma once

#include "EngineFixture.h"

#include <KivChat/composer/ChatSendWidget.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QList>
#include <QMap>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class ChatTextEdit;
class QAbstractButton;

// Conversations on the stand-in engines and composers over them.
namespace ComposerFixture {

constexpr quint64 Me = EngineFixture::MyUid;
// Two groups of the school and a one-to-one conversation with a teacher.
const KivEngine::ClusterID Group(501, KivEngine::ClusterType::Group);
const KivEngine::ClusterID Other(502, KivEngine::ClusterType::Group);
const KivEngine::ClusterID Peer(1001, KivEngine::ClusterType::Private);

struct Member
{
    quint64 uid = 0;
    QString name;
    int lessonIdentity = KivEngine::ClusterMemberInfo::Student;
};

// Users under their names, and a cluster of them with its owner. The signed-in user
// (EngineFixture::MyUid) belongs to it only when listed.
KivEngine::ClusterInfo makeCluster(const KivEngine::ClusterID &id, quint64 owner, const QList<Member> &members);
void addCluster(const KivEngine::ClusterID &id, quint64 owner, const QList<Member> &members);

// Lets queued work run: posted calls, engine answers on the next turn.
void settle();

// A composer in a window of its own, shown, pointed at the conversation.
std::unique_ptr<ChatSendWidget> openComposer(const KivEngine::ClusterID &id);

// Parts of a composer.
QAbstractButton *button(const QWidget *composer, const QString &accessibleName);
ChatTextEdit *editor(const QWidget *composer);
SlientLabel *blockingBar(const QWidget *composer);
// The bar's text while it shows; empty while the composer is writable.
QString blockingText(const QWidget *composer);
// The plain text of the editor.
QString editorText(const QWidget *composer);
void type(QWidget *composer, const QString &text);

// The texts the chat engine was asked to send into a conversation, oldest first.
QStringList sentTexts(const KivEngine::ClusterID &id);
// Every message the composer sent into a conversation that the engine still holds as being
// sent, oldest first, one line each: "text <content> | quote <id> | mentions <uid,uid>",
// "image <file name> | quote <id>", "file <file name> | quote <id>", "content <type> <content>
// | quote <id>", "object <value1>,<value2> | quote <id>".
QStringList sentParts(const KivEngine::ClusterID &id);

// The tip over the send button while it shows; empty otherwise.
QString tipText(const QWidget *composer);
// Puts an object of the host's editor (an image format of that kind and properties, named by
// the URL) at the editor's cursor.
void insertEditorObject(ChatTextEdit *editor, int kind, const QMap<int, QVariant> &properties = {},
                        const QUrl &name = QUrl());

} // namespace ComposerFixture
