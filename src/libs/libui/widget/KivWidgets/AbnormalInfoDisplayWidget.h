#pragma once

#include "kivwidgets_export.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The host's warning strip over a page: an icon, a text, an optional link and a close button,
// in the colours it is given. It keeps what it was given so that tests can read it.
class KIVWIDGETS_EXPORT AbnormalInfoDisplayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AbnormalInfoDisplayWidget(QWidget *parent = nullptr);

    void setAbnormalInfoText(const QString &text, const QString &linkText);
    void setWarningIconPath(const QString &path);
    void setBorderColor(const QString &color);
    void setBackgroupColor(const QString &color);
    // Flashes the border once in the colour.
    void playAnimation(const QString &color);

    QString text() const { return m_text; }
    QString linkText() const { return m_linkText; }
    QString iconPath() const { return m_iconPath; }
    QString borderColor() const { return m_borderColor; }
    QString backgroundColor() const { return m_backgroundColor; }
    // How often an animation was played, and its last colour.
    int animationCount() const { return m_animations; }
    QString animationColor() const { return m_animationColor; }

signals:
    void closeWidget();
    void clickLinkText();

private:
    void applyStyle();

    QLabel *m_icon;
    QLabel *m_label;
    QPushButton *m_link;
    QString m_text;
    QString m_linkText;
    QString m_iconPath;
    QString m_borderColor;
    QString m_backgroundColor;
    QString m_animationColor;
    int m_animations = 0;
};
