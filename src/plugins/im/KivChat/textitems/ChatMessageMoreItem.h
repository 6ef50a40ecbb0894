#pragma once

#include "messagelist/ChatMessageItem.h"

class QMovie;

// The row at the top that loads older messages.
class KIVCHAT_EXPORT ChatMessageMoreItem : public ChatMessageItem
{
    Q_OBJECT
public:
    explicit ChatMessageMoreItem(QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

    // The loading animation while the model fetches an older page.
    void startLoading() override;
    void stopLoading() override;
    bool isLoading() const override;

    QString text() const { return m_text; }

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A left click on the text asks the model for the older page, also while it loads.
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private:
    // The clickable text: its width, centred, on the whole line it is drawn in.
    QRect textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QMovie *m_movie = nullptr; // made on the first start
    bool m_isLoading = false;
    QString m_text;
};
