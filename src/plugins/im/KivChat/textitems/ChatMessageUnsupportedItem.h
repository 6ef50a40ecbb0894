#pragma once

#include "messagelist/ChatMessageItem.h"
#include "textitems/NoticeDocument.h"

// A message of a type this client does not show: the bracketed line in a bubble, wrapping at
// 336 pixels. The frame gives it no menu and no avatar click; never a quote block.
class KIVCHAT_EXPORT ChatMessageUnsupportedItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageUnsupportedItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    // The notice's document goes when the view asks; it is written again when next needed.
    bool hasHeavyPart() const override;
    void unloadHeavyPart() override;
    ItemType type() const override;

    // "[%1]" with the translation current when the library was loaded.
    static QString unsupportedText();

    // The line as it stands, without markup.
    QString text() const;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    NoticeDocument m_paragraph;
    QSize m_size;
};
