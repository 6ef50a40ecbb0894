#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

// A file card.
class KIVCHAT_EXPORT ChatMessageFileItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageFileItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // Whether the pointer was over the file card at its last move or press over the row.
    bool mouseAtFileRect() const { return m_mouseAtFileRect; }
    // The lower-case suffix of the file's name.
    QString fileSuffix() const;
    bool isKivdoc() const { return fileSuffix() == QLatin1String("kivdoc"); }
    bool isKivppt() const { return fileSuffix() == QLatin1String("kivppt"); }

protected:
    bool mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                         const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;

private:
    void trackFileRect(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    bool m_mouseAtFileRect = false;

public:

    KIV_UNFINISHED_ROW_WITH_QUOTE
};
