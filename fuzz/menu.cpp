// The message menu over a peer's message: the item factory's row for the input's message (and the
// message it quotes), stored in the class or the one-to-one chat, pinned there when the header
// asks ("pin=1"), with the pointer over its bubble or not ("at=<x>,<y>"); what the menu reads of
// the row and of the conversation, and the entries its rules give, the text of a QR code in its
// cached picture included. Header fields besides the message's: "page" (1: the menu opens on the
// one-to-one chat; otherwise on the message's own conversation), "stored" (0: the message is not
// in the store).
//
// Beyond "no crash": no entry is offered twice, and a message the server has not taken (being
// sent or failed) offers nothing that needs its server id (recall, block, pin, unpin).
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatpage/MessageMenuReader.h>
#include <KivChat/chatpage/MessageMenuRules.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMessageItemFactory.h>
#include <KivChatEngine/ChatEngine.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <memory>
#include <set>

using namespace KivEngine;
using MessageMenuRules::Entry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::QuotingInput input(data, size);
    const FuzzInput::Section &header = input.header();
    const ChatMsgPtr &msg = input.msg;
    auto *chat = ChatEngine::instance();
    if (header.number("stored", 1) != 0) {
        chat->addSession(Session(msg->clusterID()));
        chat->addMessage(*msg);
        if (header.number("pin", 0) != 0)
            chat->receivePin(msg->clusterID(), msg->msgID(), FuzzHost::Teacher, true);
    }
    FuzzHost::settle();

    FuzzHost::RowsModel model;
    const QModelIndex index = model.addRow(header.number("showname", 1) != 0);
    {
        const std::unique_ptr<ChatMessageItem> row(ChatMessageItemFactory::messageRow(msg, &model, nullptr));
        FuzzHost::sizeAndPaint(row.get(), index);
        // The pointer where the header puts it, as the menu opens on a press there.
        const QList<QByteArray> at = header.fields.value("at").split(',');
        if (at.size() == 2) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 600, 0);
            option.rect.setHeight(qBound(1, row->sizeHint(option, index).height(), 100000));
            const QPointF pos(at[0].toInt(), at[1].toInt());
            QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            row->processEvent(&move, &model, option, index);
        }

        QString picture;
        const MessageMenuRules::Row read = MessageMenuReader::readRow(index, row.get(), &picture);
        const ClusterID page = header.number("page", 0) == 1 ? FuzzHost::PeerChat : msg->clusterID();
        const MessageMenuRules::Context context = MessageMenuReader::readContext(page, *msg);
        const std::vector<Entry> entries = MessageMenuRules::entries(read, context);

        const std::set<Entry> once(entries.begin(), entries.end());
        KIV_FUZZ_CHECK(once.size() == entries.size());
        if (read.msg && read.msg->sentStatus() != ChatMsg::Sent) {
            for (const Entry needsServerID : {Entry::Recall, Entry::Block, Entry::Pin, Entry::Unpin})
                KIV_FUZZ_CHECK(!once.count(needsServerID));
        }
        if (once.count(Entry::IdentifyQRCode) || read.fullImage)
            MessageMenuReader::qrCodeText(picture);
    }
    FuzzHost::finishInput();
    return 0;
}
