// The service's answers to what the message list asks of it, read from the input: an assistant
// message's rating ("@rating", the reply to /useroperating/robot/evaluate; "useful=" the user's
// choice, "content=" the rated content's id), a pinned class notice's confirmation ("@confirm",
// the reply to the notice confirmation) and a file saved to the cloud disk ("@recent", the reply
// to /api/user/addRecentOpen); each section's "status=" is the HTTP status, its body the reply's.
// The conversation is open in the product's view over the message model, shown in front.
//
// Beyond "no crash": a rating is kept only after a 2xx reply, as the user chose it, for the
// rated message; a notice is kept as confirmed exactly when a 200 reply says errno 1 in its
// "error_info"; a saved file asks for one recent-open entry and the cloud disk is told to
// refresh once, whatever the answer.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"

#include <KivChat/common/EngineCodes.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChatEngine/AssistantEvaluateInfo.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/FileTransferStatus.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace KivEngine;

namespace {

using FuzzService::service;

const QString RatingPath = QStringLiteral("/useroperating/robot/evaluate");
const QString ConfirmPath = QStringLiteral("/kivbase/api/class/notice/confim");
const QString RecentOpenPath = QStringLiteral("/api/user/addRecentOpen");

constexpr quint64 AssistantID = 10001;
constexpr quint64 NoticeID = 10002;
constexpr quint64 FileID = 10003;

// The log lines that tell a reply was read: the rating's chain ends with "finally!", the
// confirmation's handler starts with its own line.
int s_ratingsRead = 0;
int s_confirmationsRead = 0;
QtMessageHandler s_previousHandler = nullptr;

void watchLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("finally!")))
        ++s_ratingsRead;
    else if (message.startsWith(QLatin1String("confirm cluster notice pod")))
        ++s_confirmationsRead;
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// The reply a section describes; a missing section answers 404 with nothing.
void serve(const QString &path, const FuzzInput::Section &section)
{
    if (!section.present) {
        service().failPath(path, 404);
        return;
    }
    const int status = int(section.number("status", 200));
    service().setReply(path, section.body, status >= 200 && status < 600 ? status : 200);
}

int statusOf(const FuzzInput::Section &section)
{
    const int status = int(section.number("status", 200));
    return section.present ? (status >= 200 && status < 600 ? status : 200) : 404;
}

// Runs the event loop until done holds or a while has passed.
template <class Done>
void waitFor(Done done)
{
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

ChatMsg stored(quint64 msgID, quint64 talker, ChatMsgType type, const QString &content, const QString &extra)
{
    ChatMsg msg;
    msg.setClusterID(FuzzHost::Class);
    msg.setMsgID(msgID);
    msg.setTalkerUID(talker);
    msg.setTime(1772438400 + uint(msgID - AssistantID) * 60);
    msg.setType(type);
    msg.setOriginnalType(type);
    msg.setContent(content);
    msg.setExtra(extra);
    return msg;
}

int storedInt(quint64 msgID, const char *key)
{
    ChatMsgPtr msg;
    if (!ChatEngine::instance()->getChatMsg(FuzzHost::Class, msgID, msg) || !msg)
        return -1;
    return msg->decodeFromExtra(QString::fromLatin1(key), -1).toInt();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_previousHandler)
        s_previousHandler = qInstallMessageHandler(watchLog);
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"rating", "confirm", "recent"});
    const FuzzInput::Section &rating = input.section("rating");
    const FuzzInput::Section &confirm = input.section("confirm");
    const FuzzInput::Section &recent = input.section("recent");
    service().clearReplies();
    service().clearRequests();
    serve(RatingPath, rating);
    serve(ConfirmPath, confirm);
    serve(RecentOpenPath, recent);
    auto *core = CoreEngine::instance();
    core->setBaseUrls(core->webBaseUrl(), service().baseUrl().toString());

    auto *chat = ChatEngine::instance();
    chat->addSession(Session(FuzzHost::Class));
    chat->addMessage(stored(AssistantID, FuzzHost::Teacher, ChatMsgType::Assistant,
                            QStringLiteral(R"({"title":"Tip","richContent":"Rate this answer","contentId":"77"})"),
                            QString()));
    chat->addMessage(stored(NoticeID, FuzzHost::Teacher, ChatMsgType::ClusterNotice,
                            QStringLiteral(R"({"title":"Trip","noticeContent":"Bring a coat","isConfirm":1})"),
                            QStringLiteral(R"({"contentID":"880021","hasRead":false,"hasComplete":1})")));
    const int saving = int(FileTransferStatus::SaveToCloud) | int(FileTransferStatus::SavingToCloud);
    const ChatMsgPtr file = chat->addMessage(
        stored(FileID, FuzzHost::Me, ChatMsgType::File,
               QStringLiteral(R"({"fileName":"plan.pdf","fileSize":"2048","shareId":"5"})"),
               QStringLiteral(R"({"transferState":%1,"userFileId":"4242"})").arg(saving)));

    int refreshes = 0;
    const QMetaObject::Connection refreshed =
        QObject::connect(ImSignalObject::instance(), &ImSignalObject::signalRefreshCloudDisk, [&refreshes] { ++refreshes; });
    {
        QWidget widget;
        widget.resize(600, 500);
        auto *view = new ChatMsgView(&widget);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        auto *model = new ChatMsgViewModel(&widget, view);
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->setModel(model);
        view->setItemDelegate(new ChatMsgViewItem(&widget));
        widget.show();
        view->setActiveItem(0);
        view->onSubmoduleChanged(KivChat::EngineCodes::MessagesModule);
        model->setClusterID(FuzzHost::Class);
        view->setClusterID(FuzzHost::Class);
        model->chatWith(FuzzHost::Class, false, true);
        FuzzHost::settle();

        // The rating the user gave the assistant's answer.
        const int useful = int(rating.number("useful", 1)) == 0 ? 0 : 1;
        const int ratingsBefore = s_ratingsRead;
        // The assistant row tells the bus when the user rates its answer.
        emit ImSignalObject::instance()->signalAssistantRebotEvaluate(
            FuzzHost::Class, qulonglong(rating.number("content", 77)), AssistantID, useful);
        // The notice pinned while the chat is in front: a student confirms it.
        const int confirmationsBefore = s_confirmationsRead;
        chat->receivePin(FuzzHost::Class, NoticeID, FuzzHost::Teacher, true);
        // The file's save to the cloud disk ends well.
        chat->finishTransfer(FuzzHost::Class, file->localID(), 1);

        const auto asked = [](const QString &path) {
            const QList<LoopbackHttpRequest> requests = service().requests();
            return int(std::count_if(requests.begin(), requests.end(), [&path](const LoopbackHttpRequest &request) {
                // The notice's card reports the read-only notice itself, without the class's
                // students: only the pinned notice's confirmations carry them.
                return request.path == path
                    && (path != ConfirmPath || request.form.contains(QStringLiteral("studentList")));
            }));
        };
        // Every request the service took has had its reply read.
        waitFor([&] {
            const int ratings = s_ratingsRead - ratingsBefore;
            const int confirmations = s_confirmationsRead - confirmationsBefore;
            return ratings > 0 && ratings == asked(RatingPath) && confirmations > 0
                && confirmations == asked(ConfirmPath) && refreshes > 0 && refreshes == asked(RecentOpenPath);
        });
        FuzzHost::settle();
        FuzzHost::grab(&widget);

        KIV_FUZZ_CHECK(s_ratingsRead == ratingsBefore + 1);
        KIV_FUZZ_CHECK(asked(RatingPath) == 1);
        KIV_FUZZ_CHECK(s_confirmationsRead > confirmationsBefore);
        KIV_FUZZ_CHECK(s_confirmationsRead - confirmationsBefore == asked(ConfirmPath));
        AssistantEvaluateInfoPtr rated;
        if (chat->assistantEvaluateInfo(FuzzHost::Class, AssistantID, rated) && rated) {
            const int status = statusOf(rating);
            KIV_FUZZ_CHECK(status >= 200 && status < 300);
            KIV_FUZZ_CHECK(rated->msgId() == AssistantID && rated->clusterId() == FuzzHost::Class);
            KIV_FUZZ_CHECK(rated->hasEvaluated() && rated->getUseful() == useful);
        }

        const QJsonObject info = QJsonDocument::fromJson(confirm.body).object().value(QStringLiteral("error_info")).toObject();
        const int confirmStatus = statusOf(confirm);
        const bool kept = storedInt(NoticeID, "hasComplete") == 0;
        if (confirmStatus == 200)
            KIV_FUZZ_CHECK(kept == (info.value(QStringLiteral("errno")).toInt() == 1));
        else if (confirmStatus < 200 || confirmStatus >= 300)
            KIV_FUZZ_CHECK(!kept);

        KIV_FUZZ_CHECK(asked(RecentOpenPath) == 1);
        KIV_FUZZ_CHECK(refreshes == 1);
    }
    QObject::disconnect(refreshed);
    FuzzHost::finishInput();
    return 0;
}
