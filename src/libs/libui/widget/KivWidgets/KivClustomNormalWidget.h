#pragma once

#include "kivwidgets_export.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The kit's floating panel (the kit's own spelling): a white rounded card with a light outline
// around a centre widget, shown over its parent window's content rather than as a window.
class KIVWIDGETS_EXPORT KivClustomNormalWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KivClustomNormalWidget(QWidget *parent = nullptr);

    // The widget the card holds; the card becomes its parent. A later one replaces it.
    void setCenterWidget(QWidget *widget);
    QWidget *centerWidget() const { return m_center; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_center;
};
