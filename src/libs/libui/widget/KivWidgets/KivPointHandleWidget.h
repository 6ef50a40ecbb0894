#pragma once

#include "kivwidgets_export.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

// The widget kit's pointer bubble: a centre widget in a rounded box with a small arrow (the cut
// head) on one side, pointing at something its user places it by. Made as a child of a page
// (isWindow false) or as a window of its own.
class KIVWIDGETS_EXPORT KivPointHandleWidget : public QWidget
{
    Q_OBJECT
public:
    enum Alignment { Top, Bottom, Left, Right }; // the side the arrow is on

    KivPointHandleWidget(QWidget *parent, bool isWindow);

    void setHasArrow(bool hasArrow, const QColor &colour = QColor());
    void setCurrentAlignment(Alignment alignment);
    void setCentreWidget(QWidget *widget);
    void setCentreWidgetSize(const QSize &size);
    void setCutHeadWidth(int width);
    // Where along its side the arrow's tip is, from the box's left (or top) edge.
    void setCutHeadPos(int pos);
    // Moves the bubble so that its box's top-left lies at pos (the parent's coordinates).
    void movePos(const QPoint &pos);
    void raiseWidget();
    void hideWidget();

    bool hasArrow() const { return m_hasArrow; }
    QColor arrowColour() const { return m_arrowColour; }
    Alignment currentAlignment() const { return m_alignment; }
    QWidget *centreWidget() const { return m_centre; }
    int cutHeadWidth() const { return m_cutHeadWidth; }
    int cutHeadPos() const { return m_cutHeadPos; }
    // The box's top-left as movePos last placed it.
    QPoint boxPos() const { return m_boxPos; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layOut();

    QPointer<QWidget> m_centre;
    QSize m_centreSize;
    QColor m_arrowColour = Qt::white;
    Alignment m_alignment = Top;
    QPoint m_boxPos;
    int m_cutHeadWidth = 8;
    int m_cutHeadPos = 0;
    bool m_hasArrow = false;
};
