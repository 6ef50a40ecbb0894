/*
 * Shows a wrapped text above a right-aligned button in a rounded dark box. It starts hidden, so
 * its user has to show it after setting the texts; a press on the button hides it and then emits
 * closeTipWidget.
 */
#include "BallonTipWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BallonTipWidget::BallonTipWidget(QWidget *parent, int radius)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_button(new QPushButton(this))
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("BallonTipWidget{background: #2D2F33; border-radius: %1px;}"
                                 "QLabel{color: white;} QPushButton{color: white;}")
                      .arg(radius));
    m_text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_button, 0, Qt::AlignRight);
    connect(m_button, &QPushButton::clicked, this, [this]() {
        // Hidden before the signal goes out, so receivers already find the tip gone.
        hide();
        emit closeTipWidget();
    });
    hide();
}

void BallonTipWidget::setContentWidgetWidth(int width)
{
    // With the width fixed and word wrap on, the text decides the height, so the tip is resized
    // here and on each new text.
    m_text->setFixedWidth(width);
    adjustSize();
}

void BallonTipWidget::setTipText(const QString &text)
{
    m_text->setText(text);
    adjustSize();
}

void BallonTipWidget::setButtonText(const QString &text)
{
    m_button->setText(text);
}

void BallonTipWidget::setDirection(int direction)
{
    m_direction = direction;
}

void BallonTipWidget::setArrowPosition(int side, int along, int offset)
{
    Q_UNUSED(side)
    Q_UNUSED(along)
    Q_UNUSED(offset)
}

QString BallonTipWidget::tipText() const
{
    return m_text->text();
}

QString BallonTipWidget::buttonText() const
{
    return m_button->text();
}
