#pragma once

#include "kivchat_export.h"

#include <QPushButton>
#include <QRect>
#include <QString>

// The quick-start bar above the conversation list: two halves side by side, creating a public
// class (left) and a class (right). It paints itself, shows a shortened label's full text as a
// tooltip, and sends the chosen action to the host bus; it never emits the button's clicked.
class KIVCHAT_EXPORT StartWidget : public QPushButton
{
    Q_OBJECT
public:
    // The first and the third texts are the labels of the halves; the second is kept unshown.
    StartWidget(const QString &firstText, const QString &secondText, const QString &thirdText,
                QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A label as last painted: where its shown text lies, its full text, and whether the shown
    // text is shortened.
    struct Item
    {
        QRect rect;
        QString text;
        bool elided = false;
    };

    QRect leftArea() const;
    QRect rightArea() const;
    bool showTooltip(const Item &item, const QPoint &pos, const QPoint &globalPos);

    Item m_firstItem;
    Item m_thirdItem;
    QString m_firstText;
    QString m_secondText;
    QString m_thirdText;
    bool m_hoverFirst = false;
    bool m_hoverThird = false;
    bool m_pressed = false;
};
