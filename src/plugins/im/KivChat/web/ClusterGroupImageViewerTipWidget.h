#pragma once

#include <QWidget>

// What the head-image tip says: a title, a text and OK. Its extra height is what the texts need
// beyond the bubble's base height at its fixed width.
class ClusterGroupImageViewerTipWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ClusterGroupImageViewerTipWidget(QWidget *parent = nullptr);

    int extraHeight() const { return m_extraHeight; }

signals:
    void clickedOkButton();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_extraHeight = 0;
};
