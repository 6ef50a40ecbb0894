#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QWidget>

// A button row of the help centre's share pop-up, painted: an icon and a text on a light grey
// ground that lightens under the mouse.
class KIVCHAT_EXPORT AssistantHelpSharedIconWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AssistantHelpSharedIconWidget(QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    void setText(const QString &text);
    QString icon() const { return m_icon; }
    QString text() const { return m_text; }

signals:
    void mouseClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_icon;
};
