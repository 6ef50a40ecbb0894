#include "DemoWindow.h"

#include "ConversationPage.h"
#include "MessageItemsPage.h"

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

// The user's conversations in the conversation list's order.
QWidget *makeConversationPage()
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
    QObject::connect(view, &QListView::clicked, view, [lines](const QModelIndex &index) {
        const ClusterID id = lines->mapToSource(index).data(ChatListRole::ClusterIdRole).value<ClusterID>();
        ChatListModel::instance()->onChatWith(id, true);
    });
    return view;
}

} // namespace

DemoWindow::DemoWindow(QWidget *parent)
    : QTabWidget(parent)
{
    setWindowTitle(QStringLiteral("KivChat demo host"));
    resize(1100, 720);
    addTab(makeConversationPage(), QStringLiteral("Conversations"));
    addTab(new MessageItemsPage(ClusterID(501, ClusterType::Group), 8, true), QStringLiteral("Message items"));
    const ClusterID scienceClub(502, ClusterType::Group);
    addTab(new ConversationPage(new MessageItemsPage(scienceClub, 8, false), scienceClub),
           QStringLiteral("Text messages"));
    // The user is a student of the chess club, muted for a while.
    const ClusterID chessClub(504, ClusterType::Group);
    addTab(new ConversationPage(new MessageItemsPage(chessClub, 8, false), chessClub), QStringLiteral("Muted student"));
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
