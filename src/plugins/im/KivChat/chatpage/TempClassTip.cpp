/*
 * Builds the tip once, hidden, as a child of the page: a black box with a wrapping label, and
 * below it a row with the arrow. showAt() moves and shows it and starts a single-shot timer whose
 * timeout hides it again; hideNow() ends both early.
 */
#include "chatpage/TempClassTip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TempClassTip::TempClassTip(QWidget *page)
    : QWidget(page)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *box = new QWidget;
    box->setMinimumSize(170, 32);
    box->setStyleSheet(QStringLiteral("background-color:black;border-radius:4px;"));
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(8, 6, 8, 6);
    auto *label = new QLabel(tr("ID_TempClass_Not_Open"));
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setMinimumWidth(154);
    boxLayout->addWidget(label);

    auto *arrowRow = new QWidget;
    auto *arrowLayout = new QHBoxLayout(arrowRow);
    // With the arrow's 11 pixels the margins add up to 138 + 11 + 21 = 170, the box's minimum
    // width, which puts the arrow near the right end.
    arrowLayout->setContentsMargins(138, 0, 21, 0);
    auto *arrow = new QWidget;
    arrow->setFixedSize(11, 5);
    arrow->setStyleSheet(QStringLiteral("image: url(:/chat/images/chat/noallowTempClassTip.svg)"));
    arrowLayout->addWidget(arrow);

    layout->addWidget(box);
    layout->addWidget(arrowRow);
    // Sized from the inside out, so that each outer widget measures children that have their final
    // size.
    label->adjustSize();
    box->adjustSize();
    arrowRow->adjustSize();
    adjustSize();
    hide();

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void TempClassTip::showAt(const QPoint &topLeft)
{
    // Also false while the page itself is hidden; a call then moves the tip and starts its time
    // afresh.
    if (isVisible())
        return;
    move(topLeft);
    show();
    m_timer.start(ShowMs);
}

void TempClassTip::hideNow()
{
    hide();
    m_timer.stop();
}
