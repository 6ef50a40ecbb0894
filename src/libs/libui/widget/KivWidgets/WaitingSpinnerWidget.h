#pragma once

#include "kivwidgets_export.h"

#include <QString>
#include <QWidget>

class QTimer;

// The kit's busy indicator: a ring of lines turning over its parent, with a text under it.
// centerOnParent keeps it in the middle of its parent; disableParentWhenSpinning makes the
// parent refuse input while it turns.
class KIVWIDGETS_EXPORT WaitingSpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    WaitingSpinnerWidget(QWidget *parent, bool centerOnParent, bool disableParentWhenSpinning);

    void setInnerRadius(int radius);
    void setLineLength(int length);
    void setLineWidth(int width);
    // (The kit's own spelling.)
    void setBorderRaius(qreal radius);
    void setOpacity(qreal opacity);
    // The text under the ring; shown only when show is set.
    void setText(const QString &text, bool show);

    void start();
    void stop();
    bool isSpinning() const { return m_spinning; }
    QString text() const { return m_showText ? m_text : QString(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void centre();

    QTimer *m_turn;
    QString m_text;
    int m_innerRadius = 10;
    int m_lineLength = 10;
    int m_lineWidth = 2;
    int m_step = 0;
    qreal m_borderRadius = 0.0;
    qreal m_opacity = 1.0;
    bool m_showText = false;
    bool m_spinning = false;
    bool m_centerOnParent;
    bool m_disableParent;
};
