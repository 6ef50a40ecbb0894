#pragma once

#include <KivCommonEngine/ChatMsg.h>

#include <QAbstractListModel>
#include <QWidget>

#include <vector>

class ChatMessageItem;
class QScrollArea;

// The rows of one conversation as the message list will hold them: one item per row, owned
// here, with the two data roles the items read and the repaint request they send.
class MessageItemsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit MessageItemsModel(const KivEngine::ClusterID &cid, QObject *parent = nullptr);
    ~MessageItemsModel() override;

    // Takes the item over.
    void append(ChatMessageItem *item);
    // Deletes every item; the rows are now of that conversation.
    void reset(const KivEngine::ClusterID &cid);
    ChatMessageItem *item(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    KivEngine::ClusterID m_cid;
    std::vector<ChatMessageItem *> m_items;
};

// Paints a column of message rows through the message items, until the message view exists.
class MessageItemsPage : public QWidget
{
    Q_OBJECT
public:
    // The newest messages of the conversation; with localRows, also rows the sample school does
    // not hold (messages being sent or failed, notes).
    MessageItemsPage(const KivEngine::ClusterID &cid, int count, bool localRows, QWidget *parent = nullptr);

    // Shows the newest messages of another conversation.
    void chatWith(const KivEngine::ClusterID &cid);
    void setMultiSelectVisible(bool visible);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillModel();
    void scrollToNewest();

    KivEngine::ClusterID m_cid;
    int m_count = 0;
    bool m_localRows = false;
    MessageItemsModel *m_model = nullptr;
    QWidget *m_multiSelect = nullptr;
    QWidget *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
};
