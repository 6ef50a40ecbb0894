// A peer's message as it reaches the message list: the conversation open on a page (its newest
// page from the engine's store, the quoted message there too), the message arriving live (with
// "history=1": already in the store when the page opens), every row the item factory makes laid
// out and painted by the view and its row delegate at a few widths; and the factory's row for
// the message on its own, sized and painted.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>

#include <QCoreApplication>
#include <QListView>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace KivEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::QuotingInput input(data, size);
    const FuzzInput::Section &header = input.header();
    const ChatMsgPtr &msg = input.msg;
    const ClusterID id = msg->clusterID();
    const bool history = header.number("history", 0) != 0;

    {
        // The page, as the chat page body holds it: the page owns the model.
        QWidget page;
        page.resize(600, 700);
        auto *view = new QListView(&page);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setItemDelegate(new ChatMsgViewItem(view));
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        auto *model = new ChatMsgViewModel(&page, view);
        view->setModel(model);
        page.show();

        if (history)
            ChatEngine::instance()->addMessage(*msg);
        model->setClusterID(id);
        model->chatWith(id, false, false);
        FuzzHost::settle();
        if (!history)
            ChatEngine::instance()->receiveMessage(*msg);
        FuzzHost::settle();
        for (const int width : {240, 600, 1400}) {
            page.resize(width, 700);
            FuzzHost::settle();
            FuzzHost::grab(&page);
            view->scrollToTop();
            FuzzHost::grab(&page);
        }

        const std::unique_ptr<ChatMessageItem> row(model->CreateChatMessageItem(msg));
        FuzzHost::RowsModel rows;
        FuzzHost::sizeAndPaint(row.get(), rows.addRow(true));
    }
    FuzzHost::finishInput();
    return 0;
}
