#include "KivSearchLineEdit.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QStyle>

KivSearchLineEdit::KivSearchLineEdit(QWidget *parent)
    : KivBaseLineEdit(parent)
{
    setUp();
}

KivSearchLineEdit::KivSearchLineEdit(const QString &text, QWidget *parent)
    : KivBaseLineEdit(text, parent)
{
    setUp();
}

void KivSearchLineEdit::setUp()
{
    // An action of our own rather than Qt's clear button: Qt fades that one in and out with a
    // parentless animation that a field destroyed mid-fade leaves behind until its next tick.
    m_clearAction = addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    m_clearAction->setObjectName(QStringLiteral("clearAction"));
    m_clearAction->setVisible(!text().isEmpty());
    connect(m_clearAction, &QAction::triggered, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, m_clearAction,
            [this](const QString &now) { m_clearAction->setVisible(!now.isEmpty()); });
}

void KivSearchLineEdit::setPlaceholderIcon(const QString &path, const QSize &size)
{
    m_iconPath = path;
    m_iconSize = size;
    const QIcon icon(QIcon(path).pixmap(size));
    if (!m_iconAction)
        m_iconAction = addAction(icon, QLineEdit::LeadingPosition);
    else
        m_iconAction->setIcon(icon);
}

void KivSearchLineEdit::setPlaceholderText(const QString &text)
{
    QLineEdit::setPlaceholderText(text);
}

void KivSearchLineEdit::setText(const QString &text)
{
    QLineEdit::setText(text);
}

void KivSearchLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
