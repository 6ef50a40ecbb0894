#include "DemoWindow.h"

#include "ChatPage.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivCourseEngine/SnapshotLesson.h>

#include <QApplication>
#include <QDir>
#include <QIdentityProxyModel>
#include <QListView>
#include <QtDebug>

using namespace KivEngine;

namespace {

// The conversation list's rows as text lines, with their marks, until the row delegate exists.
class ConversationLines : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        if (index.data(ChatListRole::FakeSessionTypeRole).toInt() != 0)
            return QStringLiteral("+ Add friends");
        const SessionPtr session = index.data(ChatListRole::SessionRole).value<SessionPtr>();
        const ClusterID id = index.data(ChatListRole::ClusterIdRole).value<ClusterID>();
        QStringList parts;
        if (session && session->isTop())
            parts << QStringLiteral("[pinned]");
        const SnapshotLessons lessons = index.data(ChatListRole::LessonsRole).value<SnapshotLessons>();
        if (!lessons.isEmpty()) {
            parts << QStringLiteral("[lesson %1 at %2]").arg(lessons.first()->name, lessons.first()->startTimeText());
        }
        const QString name = QIdentityProxyModel::data(index, role).toString();
        parts << (name.isEmpty() ? id.toString() : name);
        if (session && session->unreadCount() > 0)
            parts << QStringLiteral("(%1 unread)").arg(session->unreadCount());
        const QString draft = ChatListModel::instance()->draft(id).toPlainText();
        if (!draft.isEmpty())
            parts << QStringLiteral("draft: %1").arg(draft);
        else if (session)
            parts << QStringLiteral("- %1").arg(session->msgContent().left(60));
        return parts.join(QLatin1Char(' '));
    }
};

// The user's conversations in the conversation list's order; a click opens one in the chat.
QWidget *makeConversationPage(ChatPage *chat)
{
    auto *view = new QListView;
    auto *lines = new ConversationLines(view);
    lines->setSourceModel(ChatListModel::instance());
    view->setModel(lines);
    QObject::connect(ChatListModel::instance(), &ChatListModel::chatWith, view,
                     [view, lines](const QModelIndex &index, bool bScroll) {
                         const QModelIndex row = lines->mapFromSource(index);
                         view->setCurrentIndex(row);
                         if (bScroll && row.isValid())
                             view->scrollTo(row);
                     });
    QObject::connect(view, &QListView::clicked, view, [lines, chat](const QModelIndex &index) {
        const ClusterID id = lines->mapToSource(index).data(ChatListRole::ClusterIdRole).value<ClusterID>();
        ChatListModel::instance()->onChatWith(id, true);
        chat->open(id);
    });
    return view;
}

} // namespace

const ClusterID DemoWindow::SampleChat(1001, ClusterType::Private);

DemoWindow::DemoWindow(QWidget *parent)
    : QTabWidget(parent)
{
    setWindowTitle(QStringLiteral("KivChat demo host"));
    resize(1100, 720);
    auto *chat = new ChatPage;
    addTab(makeConversationPage(chat), QStringLiteral("Conversations"));
    addTab(chat, QStringLiteral("Chat"));
    // The conversation with a colleague, where the demo's traffic goes.
    chat->open(DemoWindow::SampleChat);
}

QStringList DemoWindow::saveScreenshots(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count(); ++i) {
        setCurrentIndex(i);
        QApplication::processEvents();
        const QString file =
            QDir(folder).filePath(QStringLiteral("%1-%2.png")
                                      .arg(i + 1, 2, 10, QLatin1Char('0'))
                                      .arg(tabText(i).toLower().replace(QLatin1Char(' '), QLatin1Char('-'))));
        if (grab().save(file))
            files << file;
        else
            qWarning() << "cannot write the screenshot" << file;
    }
    return files;
}
