/*
 * Edits plain text under an optional length limit and keeps a counter label in step with it.
 * Changes to the editor come back through enforceLength, which cuts the excess and rewrites the
 * counter. The constructor fills the editor before connecting it, and a new limit changes no text,
 * so both call enforceLength themselves.
 */
#include "PopEditWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

PopEditWidget::PopEditWidget(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    m_edit = new QPlainTextEdit(this);
    m_edit->setPlainText(text);
    m_count = new QLabel(this);
    m_count->setStyleSheet(QStringLiteral("QLabel{color: #999999;}"));
    m_ok = new QPushButton(tr("ID_MessageBox_Ok"), this);
    m_ok->setAccessibleName(QStringLiteral("btnOk"));
    connect(m_ok, &QPushButton::clicked, this, &PopEditWidget::ok);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &PopEditWidget::enforceLength);
    auto *row = new QHBoxLayout;
    row->addWidget(m_count);
    row->addStretch();
    row->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 16);
    layout->addWidget(m_edit, 1);
    layout->addLayout(row);
    enforceLength();
}

void PopEditWidget::setMaxLength(int length)
{
    m_maxLength = length;
    enforceLength();
}

void PopEditWidget::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}

QString PopEditWidget::text() const
{
    return m_edit->toPlainText();
}

void PopEditWidget::typeText(const QString &text)
{
    m_edit->setPlainText(text);
}

void PopEditWidget::clickOk()
{
    m_ok->click();
}

void PopEditWidget::enforceLength()
{
    const QString text = m_edit->toPlainText();
    if (m_maxLength > 0 && text.size() > m_maxLength) {
        // Setting the text would emit textChanged and enter this function again, so signals are
        // held back. With a limit of 5, "abcdefg" becomes "abcde" and the counter "5/5".
        const QSignalBlocker quiet(m_edit);
        m_edit->setPlainText(text.left(m_maxLength));
        // setPlainText leaves the cursor at the start, where further typing would land.
        m_edit->moveCursor(QTextCursor::End);
    }
    const int length = m_edit->toPlainText().size();
    m_count->setText(m_maxLength > 0 ? QStringLiteral("%1/%2").arg(length).arg(m_maxLength) : QString::number(length));
}
