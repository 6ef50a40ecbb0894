/*
 * Plays the service, the host and the user around the micro-lecture page. The service's replies
 * are set up first, and the host's handler must be connected before a player is asked for, because
 * that handler makes the window. The player and the invitation dialog are each kept in a shared
 * guarded pointer, written by the step that opens the window and read by the step that closes it.
 * Steps that find no page, player or invitation do nothing.
 */
#include "DemoMicrolecture.h"

#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <KivChat/microlecture/MicroLectureJoinWidget.h>
#include <KivChat/microlecture/MicrolectureSubWidget.h>
#include <KivChat/microlecture/MicrolectureTabWidget.h>
#include <KivChat/microlecture/MicrolectureWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWidgets/KivCustomNormalDialog.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QtDebug>

namespace {

constexpr quint64 InvitedCollection = 31;
// The colleague of the sample chat invites the user.
constexpr quint64 Inviter = 1001;
const QString BridgeName = QStringLiteral("myMicrolecture");

// Returned by reference so that the host's handler can set it. The guarded pointer turns null when
// the window is destroyed, which lets closePlayer test it without being told of the closing.
QPointer<MicrolectureSubWidget> &player()
{
    static QPointer<MicrolectureSubWidget> window;
    return window;
}

QPointer<KivCustomNormalDialog> &invitation()
{
    static QPointer<KivCustomNormalDialog> dialog;
    return dialog;
}

QByteArray coverBytes()
{
    QImage picture(320, 180, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 320, 180);
    gradient.setColorAt(0, QColor(0xF2, 0x99, 0x4A));
    gradient.setColorAt(1, QColor(0xEB, 0x57, 0x57));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans"), 40, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("½ + ¼"));
    // Painting ends before the picture is encoded as PNG into the byte array below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Wraps data in the envelope that both JSON replies share: error_info with errno 1 and an empty
// error text, next to data. Joining passes an empty object, so its data is {} and not absent.
QJsonDocument reply(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}, {"data", data}});
}

MicrolectureTabWidget *tabPage(QWidget *page)
{
    auto *tabs = page->findChild<MicrolectureTabWidget *>();
    if (!tabs)
        qWarning() << "the micro-lecture page is not open";
    return tabs;
}

} // namespace

namespace DemoMicrolecture {

void serve(LoopbackHttpServer &service)
{
    // The web base's own path on the service, where covers are.
    const QString webPath = QUrl(KivEngine::CoreEngine::instance()->webBaseUrl()).path();
    service.setReply(webPath + QStringLiteral("/covers/fractions.png"), coverBytes(), 200, "image/png");
    // The details below name the cover without its suffix, so a request for it under the web base
    // meets this redirection first. With a base path of /web, /web/covers/fractions leads to
    // /web/covers/fractions.png.
    service.redirectPath(webPath + QStringLiteral("/covers/fractions"), webPath + QStringLiteral("/covers/fractions.png"));
    service.setReply(KivHttpManager::MicroLectureDetailPath,
                     reply(QJsonObject{{"title", "Fractions, step by step"},
                                       {"intro", "Short lessons from halves to mixed numbers, one idea each."},
                                       {"cover", "covers/fractions"},
                                       {"authors", QJsonArray{QJsonObject{{"UID", "1001"}, {"NickName", "Mr. Tan"}}}}}));
    service.setReply(QStringLiteral("/api/microlecture.api.php?action=joinCollection"), reply(QJsonObject()));
}

void answerHost(QWidget *window)
{
    // The window is the connection's context: when it is destroyed the connection goes too, so the
    // captured pointer is not used afterwards.
    QObject::connect(ImSignalObject::instance(), &ImSignalObject::openMicrolectureSubWidget, window,
                     [window](int type, const QString &url, const QSize &size, quint64, QWidget *) {
                         auto *sub = new MicrolectureSubWidget(type, url, size);
                         // Centres the new window on the demo's. A window at (100, 100) sized 1000
                         // by 700 has its centre at (599, 449); a 400 by 300 sub-window has (199,
                         // 149), so it moves to (400, 300).
                         sub->move(window->geometry().center() - sub->rect().center());
                         sub->show();
                         // Other types are shown but not remembered. A second player takes the
                         // first one's place here, and closePlayer then reaches the newer one.
                         if (type == MicrolectureSubWidget::PlayerType)
                             player() = sub;
                     });
}

void openPage(QWidget *page, int savedTab)
{
    Q_UNUSED(page)
    KivSettings::instance(QString())->setLetureDefaultPage(savedTab);
    auto *bus = ImSignalObject::instance();
    // Emitted after the tab is stored, because the signal itself names no tab: a directly
    // connected page reacts before emit returns and must find the setting in place.
    emit bus->showMicrolecture(QString(), 0);
}

void clickTab(QWidget *page, const char *button)
{
    if (MicrolectureTabWidget *tabs = tabPage(page)) {
        // Looks the button up by object name among the tab widget's descendants. An unknown name
        // is passed over silently, while a page that is not open is logged by tabPage.
        if (auto *found = tabs->findChild<QAbstractButton *>(QLatin1String(button)))
            found->click();
    }
}

void askForPlayer(QWidget *page)
{
    MicrolectureTabWidget *tabs = tabPage(page);
    if (!tabs)
        return;
    const QString detail =
        KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(),
                              QStringLiteral("/client/pages/microlecture/im/?routerTo=detail&cid=31&lid=7001"));
    // What the management page's script does when the user plays a micro-lecture.
    tabs->page(MicrolectureWidget::Management)
        ->getWebView()
        ->callBridge(BridgeName, QStringLiteral("openSubWidget"), {0, detail, QString()});
}

void closePlayer()
{
    // Goes through the page's bridge and not through close(), so the window closes along the same
    // way as when its own script asks for it.
    if (player())
        player()->getWebView()->callBridge(BridgeName, QStringLiteral("closeWidget"), {true});
}

void showInvitation(QWidget *window)
{
    auto *panel = new MicroLectureJoinWidget(InvitedCollection, Inviter, MicroLectureJoinWidget::MayJoin, nullptr);
    auto *dialog = new KivCustomNormalDialog(0, window, Qt::WindowFlags(), nullptr, false);
    // Closing the dialog deletes it, which clears the guarded pointer stored at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCenterWidget(panel, true);
    dialog->setTitleText(QStringLiteral("Micro-lecture"));
    dialog->setTitleTextFontSize(16);
    // Queued, so the dialog is accepted from the event loop, after the panel has finished
    // emitting, and is not closed in the middle of the panel's own click handling.
    QObject::connect(panel, &MicroLectureJoinWidget::accept, dialog, &QDialog::accept, Qt::QueuedConnection);
    // The size is settled before the move, since the centring uses the dialog's rectangle.
    dialog->adjustSize();
    dialog->move(window->geometry().center() - dialog->rect().center());
    dialog->show();
    invitation() = dialog;
}

void joinCollection()
{
    // Null before showInvitation, and again once the dialog has been closed and deleted.
    if (!invitation())
        return;
    if (auto *button = invitation()->findChild<QPushButton *>(QStringLiteral("pushButton")))
        button->click();
}

} // namespace DemoMicrolecture
