#pragma once

#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QAbstractItemModelTester>
#include <QImage>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class ChatMessageItem;

// A chat page body over the school of MessageModelFixture, shown, with the rows' actions driven
// as the user drives them: a right click on a row (or on its file card) opens its menu, whose
// answer the caller queues with a ModalAnswerer, and the rows' buttons ask their model.
namespace ChatPageFixture {

// A picture message with its content "fileId" (and "fileName" in the extra, when given).
KivEngine::ChatMsg imageMsg(const KivEngine::ClusterID &id, quint64 msgID, quint64 talker, const QString &fileId,
                            const QString &fileName = QString());
// A file-like message (file, homework, exam, test paper) with its name, share id and transfer
// state, and its local copy when given.
KivEngine::ChatMsg fileMsg(const KivEngine::ClusterID &id, quint64 msgID, KivEngine::ChatMsgType type,
                           const QString &fileName, quint64 shareId, int transferState,
                           const QString &localPath = QString());
// A picture the engine keeps for a file id: its full size, or its thumbnail.
bool cachePicture(const QString &fileId, const QImage &picture, bool full);
// A file of that many bytes (its folder made); false when it cannot be written.
bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);
// What the transient pop-ups said, oldest first.
QStringList popups();
// The "operation_type" of every "MessageOperation" event.
QStringList operationLabels();
// The properties of every event of that name.
QList<QMap<QString, QVariant>> events(const QString &name);

class ChatPage
{
public:
    ChatPage();
    ~ChatPage();
    ChatPage(const ChatPage &) = delete;
    ChatPage &operator=(const ChatPage &) = delete;

    NewChatWidget *widget() const { return m_page.get(); }
    ChatMsgViewModel *model() const;
    void open(const KivEngine::ClusterID &id);
    QModelIndex rowOf(quint64 msgID) const;
    ChatMessageItem *item(quint64 msgID) const;
    // The row's menu, opened as a right click on the row opens it.
    void rightClick(quint64 msgID) const;
    // A real right click on the row's file card.
    void rightClickCard(quint64 msgID) const;
    // What a button or click of the row asks its model for.
    void ask(quint64 msgID, int role) const;

private:
    std::unique_ptr<NewChatWidget> m_page;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace ChatPageFixture
