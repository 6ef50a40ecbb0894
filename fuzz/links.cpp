// Links in message text and the routes they take: a text row built from the message, clicked
// all over its bubble; each click on a link takes the link's route (a page of the service, a
// class, course, contact or micro-lecture of the service, a short link the service expands:
// the loopback service answers the expansion with the body of "@expand", its "status" field the
// HTTP status; "late=1" drops the row before the answer comes). Whatever the text and the
// answer, nothing but a page on the service's own web host is opened, and it is opened through
// the catcher, never the system's opener. The answers of the requests a route makes may come
// after the row is gone.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"

#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <memory>

using namespace KivEngine;

namespace {

using FuzzService::service;

const QString ShortUrlPath = QStringLiteral("/infra/short-url/api/get");

void click(ChatMessageItem *row, QAbstractItemModel *model, const QStyleOptionViewItem &option,
           const QModelIndex &index, const QPoint &pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    row->processEvent(&press, model, option, index);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    row->processEvent(&release, model, option, index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::QuotingInput input(data, size, {"expand"});
    const ChatMsgPtr &msg = input.msg;
    const FuzzInput::Section &expand = input.input.section("expand");
    const int status = int(expand.number("status", 200));
    service().clearReplies();
    service().setReply(ShortUrlPath, expand.body, status >= 200 && status < 600 ? status : 200);
    auto *core = CoreEngine::instance();
    core->setBaseUrls(core->webBaseUrl(), service().baseUrl().toString());

    FuzzHost::RowsModel model;
    const QModelIndex index = model.addRow(true);
    auto row = std::make_unique<ChatMessageTextItem>(msg, &model);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 0);
    option.rect.setHeight(qBound(1, row->sizeHint(option, index).height(), 100000));

    const bool hasLink = row->isContainLink();
    const QRect bubble = row->getItemSize(option.rect, index);
    // A grid over the bubble, fine enough to hit every line and every link but the shortest,
    // down to some lines of a long text.
    for (int y = bubble.top() + 4; hasLink && y < qMin(bubble.bottom(), bubble.top() + 300); y += 10) {
        for (int x = bubble.left() + 4; x < bubble.right(); x += 20)
            click(row.get(), &model, option, index, QPoint(x, y));
    }
    // Some answers reach the row, others come once it is gone: an expansion the input answers
    // is waited for with the row there, so that what it says is opened or refused, unless the
    // input's "late" drops the row first. Every answer has come before the checks.
    const bool late = expand.number("late", 0) != 0;
    if (hasLink)
        FuzzHost::settle();
    const auto expansions = [](const LoopbackHttpRequest &request) { return request.path == ShortUrlPath; };
    const QList<LoopbackHttpRequest> asked = service().requests();
    if (expand.present && !late && std::any_of(asked.begin(), asked.end(), expansions))
        KIV_FUZZ_CHECK(FuzzHost::waitForReplies());
    row.reset();
    if (hasLink)
        KIV_FUZZ_CHECK(FuzzHost::waitForReplies());
    service().clearRequests();

    const QString webHost = QUrl(CoreEngine::instance()->webBaseUrl()).host();
    for (const QUrl &opened : FuzzHost::openedUrls()) {
        KIV_FUZZ_CHECK(opened.scheme() == QLatin1String("http") || opened.scheme() == QLatin1String("https"));
        KIV_FUZZ_CHECK(opened.host() == webHost);
    }
    FuzzHost::finishInput();
    return 0;
}
