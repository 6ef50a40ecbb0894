#pragma once

// The tab a group conversation page shows; the page hands it to its message view
// (ChatMsgView::setActiveItem). Only the chat itself matters to the view.
enum class GroupChatPageIndex : int {
    Chat = 0
};
