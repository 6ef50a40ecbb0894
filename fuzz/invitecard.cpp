// The service's answer to a micro-lecture invitation card's join-status question ("@join": its
// body; "status=" other than 200 fails the request), over the input's invitation message, clicked
// all along; the collection's panel pressed in its dialog ("press=1") and the row gone while the
// dialog is open ("gone=1"). One request; a dialog opens only for errno 1, once, with the reply's
// status (2 on one's own invitation); the card takes clicks again once the answer is handled; the
// only page opened is the collection's, by its number.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"

#include <KivChat/textitems/ChatMessageMicrolectureInviteItem.h>
#include <KivChat/textitems/MicrolectureJoinPanel.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivWidgets/KivModal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWidget>

#include <memory>

using namespace KivEngine;

namespace {

using FuzzService::service;

// The pages' panel as the card knows it; a press accepts when the reader may join or enter.
class Panel : public QWidget
{
    Q_OBJECT
public:
    explicit Panel(int status)
        : status(status)
    {
    }
    void press()
    {
        if (status == MicrolectureJoinPanel::MayJoin || status == MicrolectureJoinPanel::MayEnter)
            emit accept();
    }
    const int status;

signals:
    void accept();
};

// Clicks along the row's middle line, one turn of the event loop: the first click on the card
// asks, every later one finds the card waiting.
void clickAcross(ChatMessageItem *row, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                 const QModelIndex &index)
{
    for (int x = option.rect.left(); x < option.rect.right(); x += 20) {
        const QPoint at(x, option.rect.center().y());
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        row->processEvent(&release, model, option, index);
    }
}

// What the card must have asked for, read from the same body.
struct Expected
{
    bool dialog = false;
    int status = 0;
};

Expected expected(const QByteArray &body, int httpStatus, bool own)
{
    Expected result;
    if (httpStatus != 200)
        return result;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue errorNo = object.value(QStringLiteral("error_info")).toObject().value(QStringLiteral("errno"));
    result.dialog = errorNo.isDouble() && errorNo.toInt(-1) == 1;
    result.status = own ? int(MicrolectureJoinPanel::MayEnter)
                        : object.value(QStringLiteral("data")).toObject().value(QStringLiteral("status")).toInt();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::QuotingInput input(data, size, {"join"});
    const FuzzInput::Section &join = input.input.section("join");
    const int httpStatus = int(join.number("status", 200));
    const bool press = join.number("press", 0) != 0;
    const bool gone = join.number("gone", 0) != 0;
    service().clearReplies();
    service().clearRequests();
    // 200 answers with the body; any other status fails the request (with a 4xx or 5xx).
    if (httpStatus == 200)
        service().setReply(ChatMessageMicrolectureInviteItem::JoinStatusPath, join.body);
    else
        service().failPath(ChatMessageMicrolectureInviteItem::JoinStatusPath, 400 + int(qAbs(httpStatus % 200)));
    auto *core = CoreEngine::instance();
    core->setBaseUrls(core->webBaseUrl(), service().baseUrl().toString());

    QList<int> made;
    MicrolectureJoinPanel::setMaker([&made](quint64, quint64, int status) -> QWidget * {
        made << status;
        return new Panel(status);
    });
    QStringList pages;
    QObject guard;
    QObject::connect(ImSignalObject::instance(), &ImSignalObject::showMicrolecture, &guard,
                     [&pages](const QString &page, int) { pages << page; });

    FuzzHost::RowsModel model;
    const QModelIndex index = model.addRow(true);
    auto row = std::make_unique<ChatMessageMicrolectureInviteItem>(input.msg, &model);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 0);
    option.rect.setHeight(row->sizeHint(option, index).height());
    const bool own = !row->isAlignLeft();
    const quint64 collection = row->collectionId();

    int dialogs = 0;
    KivModal::setDialogAnswer([&](QDialog *dialog) {
        ++dialogs;
        if (auto *panel = dialog->findChild<Panel *>(); panel && press)
            panel->press();
        if (gone)
            row.reset();
        QCoreApplication::processEvents();
        return dialog->result();
    });
    clickAcross(row.get(), &model, option, index);
    QElapsedTimer timer;
    timer.start();
    while (row && !row->isClickable() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    KivModal::setDialogAnswer({});
    MicrolectureJoinPanel::setMaker({});

    KIV_FUZZ_CHECK(service().requestsTo(ChatMessageMicrolectureInviteItem::JoinStatusPath).size() == 1);
    const Expected want = expected(join.body, httpStatus, own);
    if (row)
        KIV_FUZZ_CHECK(row->isClickable());
    KIV_FUZZ_CHECK(dialogs == (want.dialog ? 1 : 0));
    KIV_FUZZ_CHECK(made.size() == dialogs);
    if (!made.isEmpty())
        KIV_FUZZ_CHECK(made.first() == want.status);
    const QString page = QStringLiteral("/client/pages/microlecture/im/#/failarmy?cid=%1&isInvite=1").arg(collection);
    for (const QString &opened : pages)
        KIV_FUZZ_CHECK(opened == page);
    KIV_FUZZ_CHECK(pages.size() <= 1);
    row.reset();
    FuzzHost::finishInput();
    return 0;
}

#include "invitecard.moc"
