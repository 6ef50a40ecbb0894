/*
 * Builds a fixed-height strip with icon, text, optional link and close button, and passes clicks
 * on as signals. The setters store what they receive and update the child widgets at once. The two
 * colour setters share applyStyle, which rebuilds the whole style sheet from both stored colours.
 * The strip doesn't hide itself on a click on the close button: that is left to whoever receives
 * closeWidget.
 */
#include "AbnormalInfoDisplayWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

AbnormalInfoDisplayWidget::AbnormalInfoDisplayWidget(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_label(new QLabel(this))
    , m_link(new QPushButton(this))
{
    // The style sheet in applyStyle selects by this object name, so the two must stay the same.
    setObjectName(QStringLiteral("AbnormalInfoDisplayWidget"));
    // Without this attribute a QWidget subclass does not paint the background and border of its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(40);
    m_icon->setFixedSize(16, 16);
    m_icon->setScaledContents(true);
    m_link->setObjectName(QStringLiteral("linkButton"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->hide();
    auto *close = new QPushButton(QStringLiteral("\u00d7"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    close->setFixedSize(24, 24);
    connect(close, &QPushButton::clicked, this, &AbnormalInfoDisplayWidget::closeWidget);
    connect(m_link, &QPushButton::clicked, this, &AbnormalInfoDisplayWidget::clickLinkText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 8, 0);
    layout->setSpacing(8);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_link);
    layout->addWidget(close);
}

void AbnormalInfoDisplayWidget::setAbnormalInfoText(const QString &text, const QString &linkText)
{
    m_text = text;
    m_linkText = linkText;
    m_label->setText(text);
    m_link->setText(linkText);
    // An empty link text hides the button, so no blank clickable area is left in the row.
    m_link->setVisible(!linkText.isEmpty());
}

void AbnormalInfoDisplayWidget::setWarningIconPath(const QString &path)
{
    m_iconPath = path;
    m_icon->setPixmap(QPixmap(path));
}

void AbnormalInfoDisplayWidget::setBorderColor(const QString &color)
{
    m_borderColor = color;
    applyStyle();
}

void AbnormalInfoDisplayWidget::setBackgroupColor(const QString &color)
{
    m_backgroundColor = color;
    applyStyle();
}

void AbnormalInfoDisplayWidget::playAnimation(const QString &color)
{
    m_animationColor = color;
    ++m_animations;
}

void AbnormalInfoDisplayWidget::applyStyle()
{
    // Only colours the style sheet can read: the host's texts are not written into it.
    const QColor border(m_borderColor);
    const QColor background(m_backgroundColor);
    setStyleSheet(QStringLiteral("QWidget#AbnormalInfoDisplayWidget{border:1px solid %1;background:%2;}")
                      .arg(border.isValid() ? border.name() : QStringLiteral("transparent"),
                           background.isValid() ? background.name() : QStringLiteral("transparent")));
}
