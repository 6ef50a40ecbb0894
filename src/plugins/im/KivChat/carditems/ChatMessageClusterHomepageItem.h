#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QFont>
#include <QString>

// A class-homepage share as a card: the homepage's title (up to two lines), its description
// (up to three) beside the homepage icon, a rule, the footer text and the menu icon. A click on
// the menu icon asks for the message menu; anywhere else on the card, to open the homepage.
// The card's height (116 to 151 px) follows how long its texts are.
class KIVCHAT_EXPORT ChatMessageClusterHomepageItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageClusterHomepageItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    QString title() const { return m_title; }
    // The description, or the tip that stands in for an empty one.
    QString description() const { return m_description; }
    quint64 classId() const { return m_classId; }
    quint64 schoolId() const { return m_schoolId; }
    // The bubble for a row rectangle.
    QRect getItemSize(const QRect &rect, QModelIndex index) const;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override { return m_contentSize; }

private:
    QRect menuRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QSize m_contentSize;
    QFont m_titleFont;
    QFont m_descriptionFont;
    QString m_title;
    QString m_description;
    QString m_url;
    quint64 m_classId = 0;
    quint64 m_schoolId = 0;
    int m_titleHeight = 0;
    int m_descriptionHeight = 0;
};
