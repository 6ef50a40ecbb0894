#pragma once

#include "chatpage/ElidedToolTips.h"
#include "kivchat_export.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class QAction;
class QTimer;

// The owner-drawn pop-up of an assistant menu entry: one 38 px item per action, in a white
// box with a shadow. The item under the pointer is the checked one; a click on an enabled item
// triggers its action and closes the pop-up.
class KIVCHAT_EXPORT AssistantMenu : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ItemHeight = 38;
    static const QMargins ShadowMargins;
    static const QMargins ContentMargins;

    explicit AssistantMenu(QWidget *parent = nullptr);

    void addActions(const QList<QAction *> &actions);
    QList<QAction *> actions() const { return m_actions; }
    void setItemMargins(const QMargins &margins);
    void setMaxWidth(int width);

    QSize sizeHint() const override;

    // Wraps the menu in a new frameless, translucent container (a child of parent) with 10 px
    // margins; the container is kept and returned.
    QWidget *carpace(QWidget *parent);
    // Shows the menu at pos in a new top-level pop-up container.
    void exec(const QPoint &pos);
    // Deletes, later, the container exec made, and the menu with it.
    void release();

    // Where item i is painted, in the menu's coordinates.
    QRect itemRect(int i) const;
    const ElidedToolTips &toolTips() const { return m_toolTips; }

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *wrap(QWidget *container);
    // The action whose item holds the point; every other one is unchecked.
    QAction *mouseAt(const QPoint &point);
    void drawItem(QPainter &painter, int i, const QRect &item);

    ElidedToolTips m_toolTips;
    QPointer<QWidget> m_container;
    QList<QAction *> m_actions;
    bool m_containerMadeByExec = false;
    QMargins m_itemMargins{24, 0, 24, 0};
    int m_maxTextWidth = 144;
    QTimer *m_closeTimer;
};
