/*
 * Builds messages and files for the chat page tests and drives a live page over them. The free
 * functions make picture and file messages, put pictures where the engine looks for them, and read
 * back pop-ups and tracked events. ChatPage owns the shown page and a model tester; its calls find
 * a row by message id and then act on it through the model or with real mouse events. A chat has
 * to be opened before its rows can be found.
 */
#include "ChatPageFixture.h"

#include "MessageModelFixture.h"

#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace KivEngine;

namespace ChatPageFixture {

namespace {

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

ChatMsg imageMsg(const ClusterID &id, quint64 msgID, quint64 talker, const QString &fileId, const QString &fileName)
{
    ChatMsg msg = MessageModelFixture::text(id, msgID, talker);
    // The message starts as a text one, so both type fields are replaced; otherwise they would
    // disagree.
    msg.setType(ChatMsgType::Image);
    msg.setOriginnalType(ChatMsgType::Image);
    msg.setContent(json(QJsonObject{{"fileId", fileId}}));
    if (!fileName.isEmpty())
        msg.setExtra(json(QJsonObject{{"fileName", fileName}}));
    return msg;
}

// The sender is always Peer. The ids go into the content as strings but the size as a number, and
// the transfer state is written to the extra even when there is no local path.
ChatMsg fileMsg(const ClusterID &id, quint64 msgID, ChatMsgType type, const QString &fileName, quint64 shareId,
                int transferState, const QString &localPath)
{
    ChatMsg msg = MessageModelFixture::text(id, msgID, MessageModelFixture::Peer);
    msg.setType(type);
    msg.setOriginnalType(type);
    msg.setContent(json(QJsonObject{{"fileName", fileName},
                                    {"fileSize", 2048},
                                    {"shareId", QString::number(shareId)},
                                    {"resourceId", "77"},
                                    {"shareUid", "2101"}}));
    QJsonObject extra{{"transferState", transferState}};
    if (!localPath.isEmpty())
        extra.insert(QStringLiteral("localPath"), localPath);
    msg.setExtra(json(extra));
    return msg;
}

bool cachePicture(const QString &fileId, const QImage &picture, bool full)
{
    auto *chat = ChatEngine::instance();
    const QString path = full ? chat->imagePath(fileId) : chat->thumbnailPath(fileId);
    // QImage::save() does not create folders, so the path's folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return picture.save(path, "PNG");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // write() returns -1 on an error and may return less than asked, so only the full length
    // counts as success.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList popups()
{
    QStringList out;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        out << shown.text;
    return out;
}

QList<QMap<QString, QVariant>> events(const QString &name)
{
    QList<QMap<QString, QVariant>> out;
    for (const TrackEvent &event : KivTrack::instance()->events(name))
        out << event.properties;
    return out;
}

QStringList operationLabels()
{
    QStringList out;
    // An event without "operation_type" adds an empty string, so the list keeps one entry per
    // event.
    for (const auto &properties : events(QStringLiteral("MessageOperation")))
        out << properties.value(QStringLiteral("operation_type")).toString();
    return out;
}

ChatPage::ChatPage()
    : m_page(std::make_unique<NewChatWidget>())
{
    // Attached before a chat is opened, so the model's changes during open() are checked too; a
    // broken model rule is reported as a test failure.
    m_tester = std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_page->resize(MessageModelFixture::PageWidth, 700);
    m_page->show();
    if (!QTest::qWaitForWindowExposed(m_page.get()))
        qWarning() << "the chat page was not exposed";
}

ChatPage::~ChatPage()
{
    // Tester first, then the page whose model it watches. Both are reset by hand so that settle()
    // runs after they are gone; left to the members, they would outlive it.
    m_tester.reset();
    m_page.reset();
    MessageModelFixture::settle();
}

ChatMsgViewModel *ChatPage::model() const
{
    // Looked up through the page at each call, so the page must exist and hold its message view.
    return qobject_cast<ChatMsgViewModel *>(m_page->findChild<ChatMsgView *>()->model());
}

void ChatPage::open(const ClusterID &id)
{
    m_page->chatWith(id, false, true);
    MessageModelFixture::settle();
}

QModelIndex ChatPage::rowOf(quint64 msgID) const
{
    for (int row = 0; row < model()->rowCount(); ++row) {
        const auto *item = model()->index(row).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        // Rows without an item or a chat message are passed over. The first match wins, and the
        // index is good only until the model changes.
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == msgID)
            return model()->index(row);
    }
    return QModelIndex();
}

ChatMessageItem *ChatPage::item(quint64 msgID) const
{
    // An unknown id gives an invalid index, whose empty data turns into a null pointer.
    return rowOf(msgID).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
}

void ChatPage::rightClick(quint64 msgID) const
{
    const QModelIndex row = rowOf(msgID);
    // QVERIFY2 records the failure and leaves only this helper; the calling test goes on.
    QVERIFY2(row.isValid(), qPrintable(QString::number(msgID)));
    model()->setData(row, QPoint(5, 5), ChatItemModelRole::ShowMenuRole);
}

void ChatPage::rightClickCard(quint64 msgID) const
{
    const QModelIndex row = rowOf(msgID);
    auto *file = qobject_cast<ChatMessageFileItem *>(item(msgID));
    QVERIFY2(file, qPrintable(QString::number(msgID)));
    auto *view = m_page->findChild<ChatMsgView *>();
    // The row must be in view before its rectangle is taken, as the clicks below use viewport
    // coordinates.
    view->scrollTo(row);
    QCoreApplication::processEvents();
    const QPoint at = file->getItemSize(view->visualRect(row), row).center();
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
}

void ChatPage::ask(quint64 msgID, int role) const
{
    const QModelIndex row = rowOf(msgID);
    QVERIFY2(row.isValid(), qPrintable(QString::number(msgID)));
    // The role alone carries the request; the value is empty.
    model()->setData(row, QVariant(), role);
}

} // namespace ChatPageFixture
