/*
 * Sets up users and clusters in the contacts engine, opens a composer on one of them, and reads
 * back what the composer shows and what it sent. Input goes in through type() and
 * insertEditorObject(), which edit the composer's own text editor. Results come out by two ways:
 * sentTexts() reads the recorded calls to the chat engine, sentParts() the messages that engine
 * still holds. The helpers keep no state of their own; they share the engine singletons and find
 * widgets by searching the composer's children. Queued work moves on only when events run, which
 * is what settle() is for.
 */
#include "ComposerFixture.h"

#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivWidgets/ChatObjectProperty.h>
#include <KivWidgets/BlankMessageTip.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QTextImageFormat>

#include <limits>

using namespace KivEngine;

namespace ComposerFixture {

// Not a pure builder: each member is also added to the contacts engine as a user, so even a
// cluster that is never added leaves its users there.
ClusterInfo makeCluster(const ClusterID &id, quint64 owner, const QList<Member> &members)
{
    ClusterBuilder info(id);
    info.named(QStringLiteral("Cluster %1").arg(id.id())).owner(owner).school(1);
    for (const Member &member : members) {
        UserInfo user;
        user.uid = member.uid;
        user.nickname = member.name;
        user.displayName = member.name;
        ContactsEngine::instance()->addUser(user);
        info.member(member.uid, member.lessonIdentity);
    }
    return info;
}

void addCluster(const ClusterID &id, quint64 owner, const QList<Member> &members)
{
    ContactsEngine::instance()->addCluster(makeCluster(id, owner, members));
}

void settle()
{
    // Handling one posted call can queue the next, so work queued in one round gets a turn in the
    // following one.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

std::unique_ptr<ChatSendWidget> openComposer(const ClusterID &id)
{
    auto composer = std::make_unique<ChatSendWidget>();
    composer->resize(600, 160);
    composer->show();
    // Set once the widget is shown. No events are run here, so what the composer queues is still
    // pending on return.
    composer->setCluster(id);
    return composer;
}

QAbstractButton *button(const QWidget *composer, const QString &accessibleName)
{
    for (QAbstractButton *candidate : composer->findChildren<QAbstractButton *>()) {
        if (candidate->accessibleName() == accessibleName)
            return candidate;
    }
    // qFail records the failure but does not leave the test, so the caller carries on with a null
    // pointer.
    QTest::qFail(qPrintable(QStringLiteral("no button %1").arg(accessibleName)), __FILE__, __LINE__);
    return nullptr;
}

ChatTextEdit *editor(const QWidget *composer)
{
    // Null when the composer has no such child; editorText() and type() use the result directly
    // and so need a composer with its editor.
    return composer->findChild<ChatTextEdit *>();
}

SlientLabel *blockingBar(const QWidget *composer)
{
    return composer->findChild<SlientLabel *>();
}

QString blockingText(const QWidget *composer)
{
    const SlientLabel *bar = blockingBar(composer);
    // isHidden() looks at the bar alone, so its text is read even when the window around it is not
    // on screen.
    return bar && !bar->isHidden() ? bar->text() : QString();
}

QString editorText(const QWidget *composer)
{
    return editor(composer)->toPlainText();
}

void type(QWidget *composer, const QString &text)
{
    ChatTextEdit *edit = editor(composer);
    // Moving the cursor drops any selection, so the text is appended and replaces nothing.
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText(text);
}

QStringList sentTexts(const ClusterID &id)
{
    QStringList texts;
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls(QStringLiteral("sendText"))) {
        // Calls for other conversations are recorded in the same list; the first argument tells
        // them apart, the second is the text.
        if (call.args.value(0).value<ClusterID>() == id)
            texts << call.args.value(1).toString();
    }
    return texts;
}

QStringList sentParts(const ClusterID &id)
{
    ChatMsgs held;
    // The range from 0 to the largest id takes in every message held for the conversation.
    ChatEngine::instance()->queryChatMsgs(id, held, 0, std::numeric_limits<quint64>::max());
    QStringList parts;
    for (const ChatMsgPtr &msg : held) {
        // A message whose status has moved on is left out, so the list has to be read before the
        // engine's answer changes it.
        if (msg->sentStatus() != ChatMsg::Sending)
            continue;
        const QString quote = QStringLiteral(" | quote %1").arg(msg->quoteMsgID());
        const QString fileName = msg->decodeFromContent(QStringLiteral("fileName")).toString();
        switch (msg->type()) {
        case ChatMsgType::Text: {
            QStringList uids;
            for (quint64 uid : msg->mentions())
                uids << QString::number(uid);
            // All strings go in with a single arg() call, so a "%2" typed into the message is not
            // taken for a place to fill.
            parts << QStringLiteral("text %1%2 | mentions %3").arg(msg->content(), quote, uids.join(QLatin1Char(',')));
            break;
        }
        case ChatMsgType::Image:
            // Objects travel as image messages too; having objectValue1 in the content is what
            // sets them apart, so it is tested before the file name is used.
            if (msg->decodeFromContent(QStringLiteral("objectValue1")).isValid())
                parts << QStringLiteral("object %1,%2%3")
                             .arg(msg->decodeFromContent(QStringLiteral("objectValue1")).toString(),
                                  msg->decodeFromContent(QStringLiteral("objectValue2")).toString(), quote);
            else
                parts << QStringLiteral("image %1%2").arg(fileName, quote);
            break;
        case ChatMsgType::File:
            parts << QStringLiteral("file %1%2").arg(fileName, quote);
            break;
        default:
            parts << QStringLiteral("content %1 %2%3").arg(int(msg->type())).arg(msg->content(), quote);
            break;
        }
    }
    return parts;
}

QString tipText(const QWidget *composer)
{
    const BlankMessageTip *tip = composer->findChild<BlankMessageTip *>();
    return tip && tip->isVisible() ? tip->text() : QString();
}

void insertEditorObject(ChatTextEdit *editor, int kind, const QMap<int, QVariant> &properties, const QUrl &name)
{
    QTextImageFormat format;
    // An object without a URL is named after its kind, such as "object:6" for kind 6.
    format.setName(name.isEmpty() ? QStringLiteral("object:%1").arg(kind) : name.toString());
    format.setWidth(20);
    format.setHeight(20);
    format.setProperty(ChatObjectProperty::KindProperty, kind);
    // Applied after the kind, so an entry under KindProperty would replace it.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        format.setProperty(it.key(), it.value());
    // textCursor() returns a copy, but inserting through it still changes the editor's document.
    editor->textCursor().insertImage(format);
}

} // namespace ComposerFixture
