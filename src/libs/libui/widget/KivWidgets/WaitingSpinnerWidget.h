#pragma once

#include "kivwidgets_export.h"

#include <QString>
#include <QWidget>

// The host's busy indicator: a ring of lines over its parent, with a text under it. The stand-in
// paints the text in a rounded box; it keeps the look it was given so that tests can read it.
class KIVWIDGETS_EXPORT WaitingSpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    // centerOnParent: kept centred over the parent; disableParentWhenSpinning: the parent takes
    // no input while it spins.
    WaitingSpinnerWidget(QWidget *parent, bool centerOnParent = true, bool disableParentWhenSpinning = true);

    void setInnerRadius(int radius) { m_innerRadius = radius; }
    void setLineLength(int length) { m_lineLength = length; }
    void setLineWidth(int width) { m_lineWidth = width; }
    void setBorderRaius(qreal radius) { m_borderRadius = radius; }
    void setOpacity(qreal opacity) { m_opacity = opacity; }
    // The text under the ring; shown only when show is set.
    void setText(const QString &text, bool show);

    void start();
    void stop();
    bool isSpinning() const { return m_spinning; }
    QString text() const { return m_text; }
    bool isTextShown() const { return m_showText; }
    bool disablesParent() const { return m_disableParent; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QString m_text;
    int m_innerRadius = 10;
    int m_lineLength = 10;
    int m_lineWidth = 2;
    qreal m_borderRadius = 0;
    qreal m_opacity = 1.0;
    bool m_center;
    bool m_disableParent;
    bool m_showText = false;
    bool m_spinning = false;
};
