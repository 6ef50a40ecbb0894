/*
 * Shows a short text at a given point and hides it again by a single-shot timer. Set the text
 * first, since that fixes the size.
 */
#include "BlankMessageTip.h"

#include <QTimer>

BlankMessageTip *BlankMessageTip::createInstance(QWidget *parent)
{
    auto *tip = new BlankMessageTip(parent);
    tip->hide();
    return tip;
}

BlankMessageTip::BlankMessageTip(QWidget *parent)
    : QLabel(parent)
    , m_hideTimer(new QTimer(this))
{
    setStyleSheet(QStringLiteral("QLabel{background: rgba(0, 0, 0, 0.75); color: #FFFFFF; border-radius: 4px; "
                                 "padding: 6px 10px; font-size: 12px;}"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(ShowMs);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void BlankMessageTip::setText(const QString &text)
{
    QLabel::setText(text);
    adjustSize();
}

void BlankMessageTip::showWidget(const QPoint &pos)
{
    move(pos);
    show();
    raise();
    // Starting a running timer restarts it: shown at 0 and again at 1500 ms, the tip hides at 3500
    // ms.
    m_hideTimer->start();
}
