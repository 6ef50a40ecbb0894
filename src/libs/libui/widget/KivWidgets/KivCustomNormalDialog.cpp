#include "KivCustomNormalDialog.h"

#include "KivModal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

KivCustomNormalDialog::KivCustomNormalDialog(int type, QWidget *parent, Qt::WindowFlags flags, bool titleBar,
                                             bool closeOnEscape)
    : QDialog(parent, titleBar ? flags : flags | Qt::FramelessWindowHint)
    , m_type(type)
    , m_closeOnEscape(closeOnEscape)
{
    setObjectName(QStringLiteral("KivCustomNormalDialog"));
    setProperty("dialogType", m_type);
    setStyleSheet(QStringLiteral("QDialog#KivCustomNormalDialog{background: #FFFFFF; border: 1px solid #E4E4E4;}"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont font = m_title->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_title->setFont(font);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 16, 20, 16);
    m_layout->setSpacing(12);
    m_layout->addWidget(m_title);
}

void KivCustomNormalDialog::setTitleText(const QString &title)
{
    m_title->setText(title);
    setWindowTitle(title);
}

QString KivCustomNormalDialog::titleText() const
{
    return m_title->text();
}

void KivCustomNormalDialog::setCenterWidget(QWidget *widget, bool takeOver)
{
    if (m_center) {
        m_layout->removeWidget(m_center);
        if (m_center->parent() == this)
            m_center->deleteLater();
    }
    m_center = widget;
    if (!widget)
        return;
    if (takeOver)
        widget->setParent(this);
    m_layout->addWidget(widget, 1);
    adjustSize();
}

int KivCustomNormalDialog::exec()
{
    return KivModal::exec(this);
}

void KivCustomNormalDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_closeOnEscape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
