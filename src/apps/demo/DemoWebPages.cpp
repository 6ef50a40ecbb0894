#include "DemoWebPages.h"

#include "DemoGestures.h"
#include "DemoMicrolecture.h"
#include "DemoToolbar.h"
#include "DemoWindow.h"

#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/microlecture/MicrolectureSubWidget.h>
#include <KivChat/microlecture/MicrolectureTabWidget.h>
#include <KivChat/microlecture/MicrolectureWidget.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <memory>

using namespace KivEngine;
using namespace DemoGestures;

namespace {

// A page of the demo's resources, its links to the shared style and script under the web
// base's path.
QByteArray pageText(const QString &file, const QString &webPath)
{
    QFile page(QStringLiteral(":/demo/pages/") + file);
    if (!page.open(QIODevice::ReadOnly)) {
        qWarning() << "the demo has no page" << file;
        return QByteArray();
    }
    return page.readAll().replace("%WEB%", webPath.toUtf8());
}

// Where the page lays out the element, asked of the page's script: the place comes back in
// the page's title for a moment (the page's own title is put back).
const char PlaceScript[] =
    "(function (id) { var e = document.getElementById(id); if (!e) return;"
    " var r = e.getBoundingClientRect(); window.kivDemoTitle = document.title;"
    " document.title = 'demo-place ' + Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2);"
    "})(%1);";
const char PlacePrefix[] = "demo-place ";

// A press and release of the left button where the page shows at, as the user's pointer.
void clickAt(KivWebView *view, const QPoint &at)
{
    QWidget *target = view->childAt(at);
    if (!target)
        target = view;
    const QPoint local = target->mapFrom(view, at);
    const QPoint global = view->mapToGlobal(at);
    QCursor::setPos(global);
    const struct
    {
        QEvent::Type type;
        Qt::MouseButtons buttons;
    } events[] = {{QEvent::MouseMove, Qt::NoButton},
                  {QEvent::MouseButtonPress, Qt::LeftButton},
                  {QEvent::MouseButtonRelease, Qt::NoButton}};
    for (const auto &event : events) {
        QMouseEvent mouse(event.type, local, global,
                          event.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, event.buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &mouse);
    }
}

// Clicks the element of that id in the view's page once the page tells where it is; nothing
// when it has none before long.
void clickInPage(KivWebView *view, const QString &id)
{
    if (!view)
        return;
    const QString script = QString::fromLatin1(PlaceScript)
                               .arg(QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact)
                                                          .mid(1)
                                                          .chopped(1)));
    view->webPage()->runJavaScript(script);
    auto *poll = new QTimer(view);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, view, [view, poll, tries, id]() {
        const QString title = view->webPage()->title();
        if (!title.startsWith(QLatin1String(PlacePrefix))) {
            if (++*tries > 100) {
                qWarning() << "the page shows no element" << id;
                poll->deleteLater();
            }
            return;
        }
        poll->deleteLater();
        const QStringList place = title.mid(int(qstrlen(PlacePrefix))).split(QLatin1Char(' '));
        view->webPage()->runJavaScript(QStringLiteral("document.title = window.kivDemoTitle;"));
        clickAt(view, QPoint(place.value(0).toInt(), place.value(1).toInt()));
    });
    poll->start(30);
}

KivWebView *managementView(QWidget *page)
{
    auto *tabs = page->findChild<MicrolectureTabWidget *>();
    return tabs ? tabs->page(MicrolectureWidget::Management)->getWebView() : nullptr;
}

KivWebView *playerView()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *player = qobject_cast<MicrolectureSubWidget *>(top); player && player->isVisible())
            return player->getWebView();
    }
    return nullptr;
}

} // namespace

namespace DemoWebPages {

void serve(LoopbackHttpServer &service)
{
    const QString web = QUrl(CoreEngine::instance()->webBaseUrl()).path();
    const auto html = [&service, &web](const QString &path, const QString &file) {
        service.setReply(web + path, pageText(file, web), 200, "text/html; charset=utf-8");
    };
    service.setReply(web + QStringLiteral("/demo-pages/common.css"), pageText(QStringLiteral("common.css"), web), 200,
                     "text/css");
    service.setReply(web + QStringLiteral("/demo-pages/common.js"), pageText(QStringLiteral("common.js"), web), 200,
                     "application/javascript");
    html(QStringLiteral("/client/pages/notice/index.html"), QStringLiteral("notice.html"));
    // The help centre's documents: the assistant's menu names some, their pages link to others.
    for (const char *document : {"start", "class-create", "class-invite", "lesson-schedule", "microlecture", "feedback",
                                 "hours", "101", "102"})
        html(QStringLiteral("/client/basic/helper/pc/") + QLatin1String(document), QStringLiteral("helper.html"));
    service.setReply(web + QStringLiteral("/client/basic/helper/files/nembrix-guide.pdf"),
                     QByteArray("%PDF-1.4\n% The Nembrix guide\n"), 200, "application/pdf");
    // One page for the three tabs (by the fragment), an invitation and the player (by the query).
    html(QStringLiteral("/client/pages/microlecture/im/"), QStringLiteral("microlecture.html"));
    for (const char *lms : {"course", "score", "teachplan"})
        html(QStringLiteral("/lms/") + QLatin1String(lms), QStringLiteral("lms.html"));
    // Every class's homepage, and the one a classmate's card names.
    const QString homepage = QStringLiteral("/client/basic/creation/doc/%1/%2/classgroup");
    for (const ClusterInfoPtr &cluster : ContactsEngine::instance()->clusters())
        html(homepage.arg(cluster->schoolId).arg(cluster->id.id()), QStringLiteral("homepage.html"));
    html(homepage.arg(601).arg(1), QStringLiteral("homepage.html"));
    html(QStringLiteral("/client/cloud/resource/course"), QStringLiteral("clouddisk.html"));
}

std::vector<Step> steps(QWidget *page)
{
    return {
        // The management page's Play button: the page asks for the player, the host makes it.
        {QStringLiteral("web-microlecture-page-play-clicked"),
         [page]() {
             DemoMicrolecture::openPage(page, MicrolectureWidget::Management);
             DemoMicrolecture::clickTab(page, "myAdminBtn");
             QTimer::singleShot(150, page, [page]() { clickInPage(managementView(page), QStringLiteral("firstPlay")); });
         }},
        {QStringLiteral("web-microlecture-player-from-the-page"), []() {}},
        // The player's own Close button asks its window to close.
        {QStringLiteral("web-microlecture-player-closed-by-its-page"),
         []() { clickInPage(playerView(), QStringLiteral("close")); }},
        // The colleague's question forwarded from its menu: the share tool's chooser, the class
        // ticked; then sent, and the class shows it.
        {QStringLiteral("forward-chooser"),
         [page]() {
             clickRow(page, DemoWindow::SampleChat);
             QTimer::singleShot(150, page, [page]() {
                 rightClickMessage(page,
                                   findMessage(DemoWindow::SampleChat,
                                               QStringLiteral("One more thing: does period 3 start at 10:40?")),
                                   QStringLiteral("ID_imagepreviewmenu_Transmit"));
                 ShareToChatTool::instance()->choose({ClassChat});
             });
         }},
        {QStringLiteral("forward-arrived-in-the-class"),
         [page]() {
             ShareToChatTool::instance()->clickSend();
             clickRow(page, ClassChat);
             QTimer::singleShot(300, page, [page]() {
                 if (auto *view = visibleChild<ChatMsgView>(page))
                     view->scrollToBottom();
             });
         }},
        // The composer's screenshot button: the tool grabs the screen into the editor.
        {QStringLiteral("screenshot-into-the-composer"),
         [page]() {
             clickRow(page, RevisionClass);
             QTimer::singleShot(150, page, [page]() { DemoToolbar::clickTool(page, QStringLiteral("btnshot")); });
         }},
    };
}

} // namespace DemoWebPages
