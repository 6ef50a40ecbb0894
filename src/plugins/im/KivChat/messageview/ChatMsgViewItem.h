#pragma once

#include "kivchat_export.h"

#include <QStyledItemDelegate>

class ChatMessageItem;

// The delegate of the message view: each row's ChatMessageItem (ChatItemModelRole::ItemRole)
// measures, paints and handles the input of its row. A row without an item is drawn empty.
class KIVCHAT_EXPORT ChatMsgViewItem : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ChatMsgViewItem(QObject *parent = nullptr);
    ~ChatMsgViewItem() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    static ChatMessageItem *itemOf(const QModelIndex &index);
};
