#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QString>

// A shared class card (an open course): the course's avatar and name, and in the foot the label
// and two text buttons, view the course's information and forward the card. Viewing fetches the
// course and pops its information up at the mouse; while that runs, viewing waits.
class KIVCHAT_EXPORT ChatMessageClusterCardItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageClusterCardItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    quint64 courseId() const { return m_courseId; }
    QString name() const { return m_name; }
    // A request for the course's information is under way.
    bool isBusy() const { return m_isBusy; }
    // Fetches the course's information and pops it up at the mouse; a failure is told in a
    // warning over parent.
    void requestOpenCourseInfo(QWidget *parent);
    // The hit rectangles of the two text buttons.
    void calcButtonsRect(const QStyleOptionViewItem &option, const QModelIndex &index, QRect &lookInfoRect,
                         QRect &transmitRect) const;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private:
    QRect bodyRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    quint64 m_courseId = 0;
    QString m_name;
    bool m_isBusy = false;
    QString m_transmitText;
    QString m_lookInfoText;
};
