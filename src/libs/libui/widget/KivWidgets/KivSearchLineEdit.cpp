#include "KivSearchLineEdit.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>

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
    setClearButtonEnabled(true);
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
