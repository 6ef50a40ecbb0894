// The notice editor in its edit mode over what the service answers: the details of the notice
// being edited ("@details status=<HTTP status>": its text, switches, class and attachment list,
// the unnamed body when the section is missing) and the reply to publishing it ("@publish
// status=", "late=1" when it comes after the busy indicator gave the window back), with the
// user's hands read from "@ops": the text typed anew ("@text"), the switches
// flipped, files taken off the list, the toolbar's buttons, the class picker, publishing, the window maximised, resized
// and closed; every box and dialog answered by the next byte. A status outside 200 to 599 reads
// as 200.
//
// Beyond "no crash": the window stops waiting once the service has answered, its text stays
// within the editor's limit, the class it edits for is one the service named (from 1 up) or the
// one it was opened for, and every class-notice message it sends goes into a class it chose,
// under a notice id from 1 up; one publish click sends one request at most, a second while the
// first is pending none.
#include "ClusterBuilder.h"
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "PageDriver.h"

#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivChat/notices/CreateClusterNoticeWidget.h>
#include <KivChat/notices/NoticeTextEdit.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackClassNotices.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivWidgets/KivSwitchButton.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

using namespace KivEngine;

namespace {

using FuzzService::service;
using FuzzService::statusOf;

const ClusterID Taught(601, ClusterType::Course);
const ClusterID Assisted(602, ClusterType::Course);

void waitForTheService(const QPointer<CreateClusterNoticeWidget> &window)
{
    QElapsedTimer clock;
    clock.start();
    while (window && window->isWaiting() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    FuzzHost::settle();
}

// Until the publish reply came, whatever the busy indicator showed.
void waitForReply(const QPointer<CreateClusterNoticeWidget> &window)
{
    QElapsedTimer clock;
    clock.start();
    while (window && window->isPublishing() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    FuzzHost::settle();
}

void waitForRequests(int count)
{
    QElapsedTimer clock;
    clock.start();
    while (service().requestsTo(CreateClusterNoticeWidget::PublishPath).size() < count && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"details", "publish", "text", "ops"});
    const FuzzInput::Section &details = input.section("details").present ? input.section("details") : input.unnamed();
    const FuzzInput::Section &publish = input.section("publish");
    // "late=1": the publish reply comes after the busy indicator's watchdog.
    const bool late = publish.number("late", 0) != 0;
    FuzzInput::Bytes bytes(input.section("ops").body);

    auto *contacts = ContactsEngine::instance();
    contacts->addCluster(ClusterBuilder(Taught)
                             .named(QStringLiteral("Class 7B"))
                             .owner(FuzzHost::Me)
                             .school(77)
                             .member(FuzzHost::Me, ClusterMemberInfo::Teacher)
                             .member(FuzzHost::Student, ClusterMemberInfo::Student)
                             .member(2003, ClusterMemberInfo::StudentSide1));
    contacts->addCluster(ClusterBuilder(Assisted)
                             .named(QStringLiteral("Class 8A"))
                             .owner(FuzzHost::Teacher)
                             .school(77)
                             .member(FuzzHost::Teacher, ClusterMemberInfo::Teacher)
                             .member(FuzzHost::Me, ClusterMemberInfo::AssistantTeacher));
    service().clearReplies();
    service().clearRequests();
    service().setReply(LoopbackClassNotices::DetailPath, details.body, statusOf(details));
    service().setReply(CreateClusterNoticeWidget::PublishPath, publish.body, statusOf(publish));
    CoreEngine::instance()->setBaseUrls(service().baseUrl().toString() + "/web", service().baseUrl().toString());

    {
        PageDriver::WindowsOfInput windows;
        PageDriver::ModalScript answers(bytes);
        QPointer<CreateClusterNoticeWidget> window = new CreateClusterNoticeWidget(true, 88, Taught);
        window->show();
        waitForTheService(window);
        if (window) {
            KIV_FUZZ_CHECK(!window->isWaiting());
            const ClusterID target = window->target();
            KIV_FUZZ_CHECK(target == Taught || (target.id() >= 1 && target.type() == ClusterType::Course));
        }
        for (int step = 0; step < 24 && window && !bytes.atEnd(); ++step) {
            auto *editor = window->findChild<NoticeTextEdit *>(QStringLiteral("noticeTextEdit"));
            switch (bytes.next() % 8) {
            case 0:
                editor->setPlainText(input.section("text").text());
                break;
            case 1:
                editor->insertPlainText(input.section("text").text().left(bytes.next()));
                break;
            case 2: {
                const char *names[] = {"confirmSwitch", "stickSwitch"};
                if (auto *toggle = window->findChild<KivSwitchButton *>(QLatin1String(names[bytes.next() & 1])))
                    toggle->click();
                break;
            }
            case 3: {
                // A file's remove button, as the user finds it on the list.
                const QList<QAbstractButton *> buttons =
                    window->findChild<ClusterNoticAttachWidget *>()->findChildren<QAbstractButton *>();
                if (!buttons.isEmpty())
                    buttons.at(bytes.next() % buttons.size())->click();
                break;
            }
            case 4: {
                // The class picker, or a button of the toolbar (pictures, files, links).
                QList<QAbstractButton *> buttons;
                if (auto *toolbar = window->findChild<QWidget *>(QStringLiteral("toolbarWidget")))
                    buttons = toolbar->findChildren<QAbstractButton *>();
                const int pick = bytes.next();
                if (pick % 2 == 0 || buttons.isEmpty()) {
                    if (auto *classes = window->findChild<QPushButton *>(QStringLiteral("clusterSelectBtn")))
                        classes->click();
                } else {
                    buttons.at(pick / 2 % buttons.size())->click();
                }
                break;
            }
            case 5:
                if (auto *send = window->findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteText_Button"));
                    send && send->isEnabled()) {
                    const int before = service().requestsTo(CreateClusterNoticeWidget::PublishPath).size();
                    const bool again = bytes.next() & 1;
                    if (late) {
                        // The service is slow: the watchdog gives the window back first.
                        service().holdPath(CreateClusterNoticeWidget::PublishPath);
                        window->setWaitingTimeout(1);
                    }
                    send->click();
                    if (late && window && window->isPublishing()) {
                        waitForRequests(before + 1);
                        waitForTheService(window);
                    }
                    // A click while the first is pending sends nothing.
                    if (again && window)
                        send->click();
                    if (late) {
                        service().setReply(CreateClusterNoticeWidget::PublishPath, publish.body, statusOf(publish));
                        service().releaseHeld(CreateClusterNoticeWidget::PublishPath);
                    }
                    waitForTheService(window);
                    if (late)
                        waitForReply(window);
                    KIV_FUZZ_CHECK(service().requestsTo(CreateClusterNoticeWidget::PublishPath).size() <= before + 1);
                }
                break;
            case 6:
                if (bytes.next() & 1)
                    window->setWindowState(window->windowState() ^ Qt::WindowMaximized);
                else
                    window->resize(300 + bytes.next() * 4, 300 + bytes.next() * 4);
                break;
            default:
                window->close();
                break;
            }
            FuzzHost::settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (window) {
                auto *text = window->findChild<NoticeTextEdit *>(QStringLiteral("noticeTextEdit"));
                KIV_FUZZ_CHECK(text->toPlainText().size() <= CreateClusterNoticeWidget::MaxTextLength);
                KIV_FUZZ_CHECK(window->selectedClusters().size() <= CreateClusterNoticeWidget::MaxClasses);
            }
        }
        for (const EngineCall &call : ChatEngine::instance()->recorder().calls(QStringLiteral("sendClusterNotice"))) {
            const ClusterID id = call.args.value(1).value<ClusterID>();
            KIV_FUZZ_CHECK(id == Taught || id == Assisted);
            KIV_FUZZ_CHECK(call.args.value(2).toULongLong() >= 1);
        }
        delete window.data();
    }
    FuzzHost::finishInput();
    return 0;
}
