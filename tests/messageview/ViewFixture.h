#pragma once

#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivCommonEngine/ClusterID.h>

#include <QAbstractItemModelTester>
#include <QHash>
#include <QWidget>

#include <memory>

class ChatMessageItem;

// A conversation page built as the chat page body builds it: the message view configured for
// chat, the message model and the row delegate, and the model's jump and paging signals
// connected to the view.
namespace ViewFixture {

constexpr int PageWidth = 600;
constexpr int PageHeight = 400;

// The message model, keeping what the view told each row about being on screen.
class RecordingModel : public ChatMsgViewModel
{
public:
    using ChatMsgViewModel::ChatMsgViewModel;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The last state each row's item was told; rows never told are missing.
    QHash<const ChatMessageItem *, bool> told;
};

class ViewPage
{
public:
    ViewPage();
    ~ViewPage();
    ViewPage(const ViewPage &) = delete;
    ViewPage &operator=(const ViewPage &) = delete;

    ChatMsgView *view() const { return m_view; }
    RecordingModel *model() const { return m_model; }
    QWidget *widget() const { return m_widget.get(); }
    // Shown and active, in the messages module, on the chat tab of a group page.
    void show();
    // Points the model and the view at the conversation as the page does, and lets the
    // queued work run.
    void open(const KivEngine::ClusterID &id);
    ChatMessageItem *item(int row) const;
    QModelIndex index(int row) const;
    // The rows on screen as the view's scroll pass sees them.
    QList<int> rowsOnScreen() const;
    // Scrolls by wheel notches over the viewport (positive: up).
    void wheel(int notches);

private:
    std::unique_ptr<QWidget> m_widget;
    ChatMsgView *m_view = nullptr;
    RecordingModel *m_model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace ViewFixture
