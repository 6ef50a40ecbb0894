#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QWidget>

// A jump button floating over the message view: an opaque dark pill with an optional
// arrow, a text and a close cross in its rightmost 28 pixels. The view places, shows and
// hides it and gives it its text and count.
class KIVCHAT_EXPORT ToolItem : public QWidget
{
    Q_OBJECT
public:
    // With arrow, a press on the text hides the button too; up points the arrow up.
    ToolItem(bool up, bool arrow, QWidget *parent = nullptr);

    // Also sizes the button to its text.
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The count the view last gave the button; kept while the button is hidden.
    void setCount(int count) { m_count = count; }
    int count() const { return m_count; }

signals:
    // A press on the text part.
    void click();
    // A press on the cross; the button has hidden itself.
    void close();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    bool m_arrow = false;
    bool m_up = false;
    QString m_text;
    int m_count = 0;
};
