#pragma once

#include "kivchat_export.h"

#include <QWidget>

// The red badge on the chat tab of a course page: the unread count in a pill (number mode), or
// a plain dot while the class's notifications are off.
class KIVCHAT_EXPORT ChatUnreadNumberLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ChatUnreadNumberLabel(QWidget *parent = nullptr);

    // Number mode is 23 x 16, dot mode 10 x 10.
    void setShowNumber(bool show);
    bool isShowNumber() const { return m_showNumber; }
    void setUnreadCount(int count);
    int unreadCount() const { return m_unreadCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_showNumber = false;
    int m_unreadCount = 0;
};
