#pragma once

#include "kivwidgets_export.h"

#include <QListView>

class QMouseEvent;

// The kit's list view: frameless, so that the view and its viewport share one coordinate
// system, and aware of whether a mouse button is held on it.
class KIVWIDGETS_EXPORT KivListView : public QListView
{
    Q_OBJECT
public:
    explicit KivListView(QWidget *parent = nullptr);

    // True from a press on the view until the last button is let go.
    bool isMousePressed() const { return m_mousePressed; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_mousePressed = false;
};
