// The conversation list's line for a conversation's last message, whatever that message is: the
// conversation of the message (its cluster type from the header) with it as its last message,
// sized and painted by the list's row delegate at a few widths, with the list's other rows.
// Header fields besides the message's: "unread" (the unread count).
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListViewItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/Session.h>

#include <QCoreApplication>

using namespace KivEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, FuzzInput::messageSections());
    const FuzzInput::Section &header = input.section("msg");
    const ChatMsgPtr msg = FuzzInput::message(input);

    Session session(msg->clusterID());
    session.setLastMsg(*msg);
    session.setUnreadCount(uint(header.number("unread", 0)));
    session.setIsMentionMe(msg->isMentionMe());
    ChatEngine::instance()->addSession(session);

    ChatListModel *model = ChatListModel::instance();
    // The list makes its engine connections one turn later.
    QCoreApplication::processEvents();
    {
        const ChatListViewItem delegate(nullptr);
        FuzzHost::paintRows(delegate, *model);
    }
    ChatListModel::release();
    FuzzHost::finishInput();
    return 0;
}
