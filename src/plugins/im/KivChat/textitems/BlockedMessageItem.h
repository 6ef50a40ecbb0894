#pragma once

#include "messagelist/ChatMessageItem.h"
#include "textitems/NoticeDocument.h"

class QTextDocument;

// What the two rows of a message the reader is not shown share (blocked by the system, or by a
// member): a bubble row of the frame holding one grey paragraph, wrapping at 330 pixels, laid
// out once when the row is built. Never a quote block; no selection, link, drag or copy. The
// background is the row's own (the highlight of a jump runs on "_bgColor"), without the tint of
// ticked rows while multi-selecting.
class KIVCHAT_EXPORT BlockedMessageItem : public ChatMessageItem
{
    Q_OBJECT
    Q_PROPERTY(QColor _bgColor READ getBgColor WRITE setBgColor)

public:
    void analyzeMessage() override;
    // The notice's document goes when the view asks; it is written again when next needed.
    bool hasHeavyPart() const override;
    void unloadHeavyPart() override;
    void playAnimation() override;
    QColor getBgColor() const override;
    void setBgColor(const QColor &color) override;

    // The paragraph as it stands, without markup.
    QString text() const;
    // The laid-out paragraph (made on first use).
    const QTextDocument *document() const;

protected:
    BlockedMessageItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    // What the paragraph says, plain: it is escaped as it goes in.
    virtual QString paragraphText() const = 0;

    void drawBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    NoticeDocument m_paragraph;
    QSize m_size;
    QColor m_background = KivChat::RowStyle::RowBackground;
    QPropertyAnimation *m_highlight = nullptr; // made by the first highlight
};
