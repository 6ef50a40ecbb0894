#pragma once

#include "messagelist/ChatMessageItem.h"

// A message of a type this client does not show.
class KIVCHAT_EXPORT ChatMessageUnsupportedItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageUnsupportedItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // "[%1]" with the translation current when the library was loaded.
    static QString unsupportedText();

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text; // the one-line content shown until the row's own layout exists
};
