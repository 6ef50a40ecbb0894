/*
 * Lays a child button over the right end of the field and places it anew whenever the field or the
 * button changes size. A click empties the field and gives it the focus back; the button starts
 * disabled until setRightButtonEnabel turns it on.
 */
#include "KivCustomLineEdit.h"

#include <QIcon>
#include <QToolButton>

KivCustomLineEdit::KivCustomLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_button = new QToolButton(this);
    m_button->setAccessibleName(QStringLiteral("btnLineEditRight"));
    // Otherwise the button would inherit the field's text cursor.
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setStyleSheet(QStringLiteral("QToolButton{border: none; background: transparent;}"));
    m_button->setFixedSize(16, 16);
    m_button->setEnabled(false);
    connect(m_button, &QToolButton::clicked, this, [this]() {
        clear();
        setFocus();
    });
    placeButton();
}

void KivCustomLineEdit::setButtonIcon(const QString &iconPath)
{
    m_button->setIcon(QIcon(iconPath));
}

void KivCustomLineEdit::setButtonSize(const QSize &size)
{
    m_button->setFixedSize(size);
    m_button->setIconSize(size);
    placeButton();
}

void KivCustomLineEdit::setRightButtonEnabel(bool enabled)
{
    m_button->setEnabled(enabled);
    m_button->setVisible(enabled);
}

bool KivCustomLineEdit::isRightButtonEnabled() const
{
    return m_button->isEnabled();
}

void KivCustomLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void KivCustomLineEdit::placeButton()
{
    const int margin = 8;
    // The text margin keeps typed text from running under the button. For a 16 by 16 button in a
    // 200 by 30 field, the margin is 24 and the button sits at (176, 7).
    setTextMargins(0, 0, m_button->width() + margin, 0);
    m_button->move(width() - m_button->width() - margin, (height() - m_button->height()) / 2);
}
