// The service's answers to a class notice's details window, opened by a student of the class:
// "@details status=<HTTP status>" the details reply (the unnamed body when the section is
// missing), "@confirm status=" the reply to the confirmation, asked by the read receipt of a
// read-only notice or by the confirm button ("press=1"); a status outside 200 to 599 reads as
// 200. Whatever the answers: the overlay goes; the window shows its content page, whose tabs
// count the rows of their lists and which never lists the user twice, or its load-failure page,
// or it has closed after its box; no more confirmations are asked than the receipt and the press.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "ModalAnswerer.h"

#include <KivChat/notices/ClusterNoticeDetailsWidget.h>
#include <KivChat/notices/NoticeStudentListModel.h>
#include <KivCommonEngine/ClusterInfo.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivWidgets/KivListView.h>
#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

namespace {

using FuzzService::service;
using FuzzService::statusOf;

void waitForTheService(const QPointer<ClusterNoticeDetailsWidget> &window)
{
    QElapsedTimer clock;
    clock.start();
    while (window && window->isLoading() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    FuzzHost::settle();
}

// The uids a list shows; the count its tab gives.
QList<quint64> listed(ClusterNoticeDetailsWidget *window, const char *view)
{
    QList<quint64> uids;
    QAbstractItemModel *model = window->findChild<KivListView *>(QLatin1String(view))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto member = model->index(row, 0)
                                .data(NoticeStudentListModel::MemberInfoRole)
                                .value<KivEngine::ClusterMemberInfoPtr>();
        uids << (member ? member->id : 0);
    }
    return uids;
}

int tabCount(ClusterNoticeDetailsWidget *window, const QString &name)
{
    for (auto *tab : window->findChildren<QPushButton *>(QStringLiteral("tabButton"))) {
        if (tab->accessibleName() != name)
            continue;
        const QRegularExpressionMatch count = QRegularExpression(QStringLiteral(" \\((\\d+)\\)$")).match(tab->text());
        return count.hasMatch() ? count.captured(1).toInt() : -1;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"details", "confirm"});
    const FuzzInput::Section &details = input.section("details").present ? input.section("details") : input.unnamed();
    const FuzzInput::Section &confirm = input.section("confirm");
    service().clearReplies();
    service().clearRequests();
    service().setReply(KivHttpManager::ClusterNoticeDetailsPath, details.body, statusOf(details));
    service().setReply(KivHttpManager::ClusterNoticeConfirmPath, confirm.body, statusOf(confirm));
    KivEngine::CoreEngine::instance()->setBaseUrls(service().baseUrl().toString() + "/web",
                                                   service().baseUrl().toString());
    {
        // Every box is dismissed.
        ModalAnswerer answers;
        QPointer<ClusterNoticeDetailsWidget> window = new ClusterNoticeDetailsWidget(0, 77);
        window->show();
        waitForTheService(window);
        int confirmations = 1; // the read receipt, at most
        auto *button = window ? window->findChild<QWidget *>(QStringLiteral("confirmBar")) : nullptr;
        if (window && confirm.number("press", 0) == 1 && button && button->isVisibleTo(window)) {
            if (auto *press = button->findChild<QPushButton *>(); press && press->isEnabled()) {
                press->click();
                ++confirmations;
                waitForTheService(window);
            }
        }
        KIV_FUZZ_CHECK(service().requestsTo(KivHttpManager::ClusterNoticeConfirmPath).size() <= confirmations);
        if (window) {
            KIV_FUZZ_CHECK(!window->isLoading());
            for (auto *spinner : window->findChildren<WaitingSpinnerWidget *>())
                KIV_FUZZ_CHECK(!spinner->isSpinning());
            const int page = window->findChild<QStackedWidget *>(QStringLiteral("mainStack"))->currentIndex();
            if (page == ClusterNoticeDetailsWidget::ContentPage) {
                const QList<quint64> unread = listed(window, "unreadListView");
                const QList<quint64> read = listed(window, "readListView");
                KIV_FUZZ_CHECK(tabCount(window, QStringLiteral("unreadTabButton")) == unread.size());
                KIV_FUZZ_CHECK(tabCount(window, QStringLiteral("readTabButton")) == read.size());
                KIV_FUZZ_CHECK(!(unread.contains(FuzzHost::Me) && read.contains(FuzzHost::Me)));
            } else {
                KIV_FUZZ_CHECK(page == ClusterNoticeDetailsWidget::LoadFailPage);
            }
        }
        delete window.data();
    }
    FuzzHost::finishInput();
    return 0;
}
