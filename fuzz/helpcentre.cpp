// The assistant's help centre and the help page beside the conversations over what the service's
// pages do: documents and pages opened by number or address with their titles ("@urls", one
// address a line; "@titles", one title a line), links the page follows and redirects, downloads
// it offers (saved where the next byte's file dialog says), its calls through the bridges (a
// link to another document, the question bank, the close and report calls), loads that succeed
// or fail, and the user's clicks on every button of the window (back, refresh, share and its
// pop-up's share and copy rows, maximise, minimise, close), read from "@ops".
//
// Beyond "no crash": while the page follows only links of the service, the view never shows an
// address outside it (another site's address only opens outside, and only an http(s) one), every title the history keeps is one the
// input gave or one the window gave itself, and every download goes into the folder chosen,
// under a name with no folder of its own.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "PageDriver.h"

#include <KivChat/web/AssistantHelpSharedWidget.h>
#include <KivChat/web/AssistantHelpWidget.h>
#include <KivChat/web/HelpWidget.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivUtils/KivSettings.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace {

const QString Web = QStringLiteral("http://127.0.0.1:1/web");

QString lineOf(const FuzzInput::Section &section, int pick, const QString &otherwise)
{
    const QStringList lines = section.text().split(QLatin1Char('\n'));
    return section.present && !lines.isEmpty() ? lines.at(pick % lines.size()) : otherwise;
}

void clickRow(QWidget *row)
{
    if (!row)
        return;
    const QPointF at(row->width() / 2.0, row->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(row, &press);
    QCoreApplication::sendEvent(row, &release);
}

void checkView(const KivWebView *view)
{
    const QUrl shown = view->url();
    KIV_FUZZ_CHECK(shown.isEmpty() || KivWebView::isServiceAddress(shown));
    for (const QUrl &opened : FuzzHost::openedUrls())
        KIV_FUZZ_CHECK(opened.scheme() == QLatin1String("http") || opened.scheme() == QLatin1String("https"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"urls", "titles", "ops"});
    const FuzzInput::Section &urls = input.section("urls");
    const FuzzInput::Section &titles = input.section("titles");
    FuzzInput::Bytes bytes(input.section("ops").body);
    KivEngine::CoreEngine::instance()->setBaseUrls(Web, QStringLiteral("http://127.0.0.1:1"));
    const QString saveFolder = KivEngine::ChatEngine::instance()->dataDir() + QStringLiteral("/picked");
    KivSettings::instance()->setSaveAsFilesPath(saveFolder);
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);

    QStringList givenTitles = titles.text().split(QLatin1Char('\n'));
    QList<QString> downloads;
    const QMetaObject::Connection listening =
        QObject::connect(FileTransferState::instance(), &FileTransferState::signalAddDownloadFile,
                         [&downloads](QString, QString path) { downloads << path; });
    {
        PageDriver::WindowsOfInput windows;
        PageDriver::ModalScript answers(bytes);
        QPointer<AssistantHelpWidget> window = new AssistantHelpWidget(HelpWidgetType::Home);
        window->resize(900, 640);
        window->show();
        HelpWidget beside;
        beside.resize(600, 500);
        beside.initHtml();
        FuzzHost::settle();
        const QString startTitle = window->title();

        for (int step = 0; step < 32 && window && !bytes.atEnd(); ++step) {
            KivWebView *view = window->webView();
            const int pick = bytes.next();
            switch (bytes.next() % 11) {
            case 0:
                window->openUrl(lineOf(urls, pick, Web + QStringLiteral("/help/start")), lineOf(titles, pick, QString()));
                break;
            case 1:
                window->openHelpDoc(uint(pick << 8 | bytes.next()), lineOf(titles, pick, QString()));
                break;
            case 2: {
                // The page's own links stay within the service here: where a page of the service
                // leads the engine is the engine's, and such a page reaches no bridge.
                const QUrl next(lineOf(urls, pick, Web + QStringLiteral("/help/next")));
                if (KivWebView::isServiceAddress(next))
                    view->webPage()->navigate(next);
                break;
            }
            case 3:
                view->webPage()->requestDownload(lineOf(urls, pick, Web + QStringLiteral("/files/guide.pdf")));
                break;
            case 4:
                view->callBridge(QStringLiteral("myAssistant"), QStringLiteral("openHelpDocDetails"),
                                 {lineOf(urls, pick, QStringLiteral("12")), lineOf(titles, pick, QString())});
                break;
            case 5: {
                // The help page's calls, as its script makes them.
                const char *calls[] = {"showTestBank", "noticeClose"};
                beside.callBridge(QStringLiteral("nativeBridge"), QLatin1String(calls[pick & 1]));
                beside.setBridgeProperty(QStringLiteral("nativeBridge"), QStringLiteral("isShowReport"), bool(pick & 2));
                break;
            }
            case 6: {
                const QCefWebPage::LoadAnswer answers[] = {QCefWebPage::LoadAnswer::Succeed,
                                                           QCefWebPage::LoadAnswer::Fail,
                                                           QCefWebPage::LoadAnswer::Hold};
                QCefWebPage::setLoadAnswer(answers[pick % 3]);
                if (pick & 4)
                    view->webPage()->finishLoad(pick & 8, lineOf(titles, pick, QString()));
                break;
            }
            case 7: {
                const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
                if (!buttons.isEmpty())
                    buttons.at(pick % buttons.size())->click();
                break;
            }
            case 8:
                if (window->shareWidget())
                    clickRow(window->shareWidget()->findChild<QWidget *>(pick & 1 ? QStringLiteral("shareRow")
                                                                                   : QStringLiteral("copyRow")));
                break;
            case 9:
                window->setWindowState(window->windowState() ^ (pick & 1 ? Qt::WindowMaximized : Qt::WindowMinimized));
                break;
            default:
                beside.load(QUrl(lineOf(urls, pick, Web)));
                break;
            }
            FuzzHost::settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!window)
                break;
            checkView(window->webView());
            for (const QString &title : window->titles())
                KIV_FUZZ_CHECK(title.isEmpty() || title == startTitle || givenTitles.contains(title));
        }
        for (const QString &path : std::as_const(downloads)) {
            const QFileInfo saved(path);
            KIV_FUZZ_CHECK(QDir::cleanPath(saved.absolutePath()).startsWith(QDir::cleanPath(saveFolder)));
            KIV_FUZZ_CHECK(!saved.fileName().contains(QLatin1Char('/')));
        }
        delete window.data();
    }
    QObject::disconnect(listening);
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);
    FuzzHost::finishInput();
    return 0;
}
