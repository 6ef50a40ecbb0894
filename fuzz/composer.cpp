// The composer over what peers and the clipboard hand it: a draft restored from the input's
// HTML ("@draft"), a paste or drop of the input's payloads ("@text", "@html", "@urls": one link
// or file address a line, "@image": picture bytes), a reply to the input's message ("msg",
// "content", "extra"), members mentioned under the names of "@names", then the send walked with
// the engine holding every send.
//
// Beyond "no crash": the quote block is the input's message or none, and every message the
// walk sent goes into the open conversation.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/composer/ChatSendWidget.h>
#include <KivChatEngine/ChatEngine.h>

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QUrl>

#include <memory>

using namespace KivEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size,
                                 FuzzInput::messageSections()
                                     + QList<QByteArray>{"names", "draft", "text", "html", "urls", "image"});
    FuzzInput::applyNames(input);
    auto *chat = ChatEngine::instance();
    chat->setSendAnswer(ChatEngine::SendAnswer::Hold);
    ChatMsgPtr quoted;
    if (input.section("msg").present) {
        ChatMsgPtr msg = FuzzInput::message(input);
        msg->setClusterID(FuzzHost::Class);
        msg->setSentStatus(ChatMsg::Sent);
        quoted = chat->addMessage(*msg);
    }

    {
        auto composer = std::make_unique<ChatSendWidget>();
        composer->resize(600, 160);
        composer->show();
        composer->setCluster(FuzzHost::Class);
        FuzzHost::settle();

        if (input.section("draft").present)
            composer->restoreDraft(QTextDocumentFragment::fromHtml(input.section("draft").text()));
        if (quoted)
            composer->insertMessageQuote(quoted, input.section("msg").number("nomention", 0) != 0);

        QMimeData mime;
        if (input.section("text").present)
            mime.setText(input.section("text").text());
        if (input.section("html").present)
            mime.setHtml(input.section("html").text());
        if (input.section("urls").present) {
            QList<QUrl> urls;
            for (const QByteArray &line : input.section("urls").body.split('\n')) {
                if (!line.isEmpty())
                    urls << QUrl(QString::fromUtf8(line));
            }
            mime.setUrls(urls);
        }
        if (input.section("image").present)
            mime.setImageData(QImage::fromData(input.section("image").body));
        if (composer->canInsertFromMimeData(&mime))
            composer->insertFromMimeData(&mime);

        // Mentions of the named members, and of everyone.
        for (const QByteArray &line : input.section("names").body.split('\n')) {
            const int blank = line.indexOf(' ');
            if (blank > 0)
                composer->mentionOne(QString::fromUtf8(line.mid(blank + 1)), line.left(blank).toULongLong(), false);
        }
        if (input.section("names").number("everyone", 0) != 0)
            composer->mentionOne(QString(), 0, false);
        FuzzHost::settle();
        KIV_FUZZ_CHECK(composer->quotedMsgID() == 0 || (quoted && composer->quotedMsgID() == quoted->msgID()));
        FuzzHost::grab(composer.get());

        QMetaObject::invokeMethod(composer.get(), "onBtnSend");
        FuzzHost::settle();
        for (const EngineCall &call : chat->recorder().calls()) {
            if (call.name.startsWith(QLatin1String("send")))
                KIV_FUZZ_CHECK(call.args.value(0).value<ClusterID>() == FuzzHost::Class);
        }
    }
    FuzzHost::finishInput();
    return 0;
}
