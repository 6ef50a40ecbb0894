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
    explicit MessageItemsPage(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillModel();

    MessageItemsModel *m_model = nullptr;
    QWidget *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
};
