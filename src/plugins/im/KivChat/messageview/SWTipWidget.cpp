/*
 * Builds a red warning card as child widgets and paints a stretched shadow picture behind it. The
 * text starts as the warning; setInfoType keeps or empties it, and setWidth measures whatever text
 * is current, so setWidth has to run after setInfoType for the height to fit. The close button
 * only hides the widget; the hide event then raises hidenThis, so every way of hiding ends in the
 * same signal.
 */
#include "SWTipWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextLayout>
#include <qdrawutil.h>

namespace {

const QString ShadowImage = QStringLiteral(":/common/images/common/menu_shadow.png");
constexpr int InitialWidth = 559;
constexpr int LabelAllowance = 74; // icon, spacings, cross and margins beside the text
constexpr int HeightAllowance = 15;
constexpr QMargins ShadowMargins(4, 4, 4, 4);

} // namespace

SWTipWidget::SWTipWidget(QWidget *parent)
    : QWidget(parent)
{
    initUI();
}

void SWTipWidget::initUI()
{
    m_tipText = qtTrId("ID_ChatMsgView_Tip1");
    m_currentText = m_tipText;
    setFixedWidth(InitialWidth);
    // The shadow picture can only blend with the view beneath if the widget has no opaque
    // background of its own.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("tipIconLabel"));
    icon->setFixedSize(16, 16);
    icon->setStyleSheet(QStringLiteral("QLabel#tipIconLabel{image: url(:/chat/images/chat/tip_white_icon.svg);}"));

    m_textLabel = new QLabel;
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setStyleSheet(
        QStringLiteral("QLabel#textLabel{background: transparent; border: none; font-size: 12px; color: #FFFFFF;}"));
    m_textLabel->setText(m_currentText);

    auto *closeButton = new QPushButton;
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setFixedSize(18, 18);
    closeButton->setStyleSheet(QStringLiteral("QPushButton{background: transparent; border: none; "
                                              "image: url(':/chat/images/chat/close_white_icon.svg');}"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(10, 0, 10, 0);
    row->addWidget(icon);
    row->addSpacing(6);
    row->addWidget(m_textLabel);
    row->addSpacing(16);
    row->addWidget(closeButton);
    auto *card = new QWidget(this);
    // This rule cascades to the children as well, which is why the text label and the close button
    // set a transparent background themselves.
    card->setStyleSheet(QStringLiteral("QWidget{background-color: #F84F4F; border: none; border-radius: 8px;}"));
    // The icon, label and button were made without a parent; setting the layout makes them
    // children of the card, which then owns them.
    card->setLayout(row);

    auto *frame = new QHBoxLayout(this);
    frame->setSpacing(0);
    // The same 4 pixels as ShadowMargins: the card leaves free just the band in which the shadow's
    // edges are drawn.
    frame->setContentsMargins(4, 4, 4, 4);
    frame->addWidget(card);
}

void SWTipWidget::setInfoType(int infoType)
{
    m_currentText = infoType >= 0 && infoType <= 3 ? m_tipText : QString();
    m_textLabel->setText(m_currentText);
}

void SWTipWidget::setWidth(int width)
{
    setFixedWidth(width);
    m_textLabel->setFixedWidth(width - LabelAllowance);
    // The style sheet's font size holds once the label is polished.
    m_textLabel->ensurePolished();
    const QFont font = m_textLabel->font();
    QTextLayout layout(m_currentText, font);
    int lines = 0;
    layout.beginLayout();
    // Each line needs its width before the next is created, because the width decides where the
    // next one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width - LabelAllowance);
        ++lines;
    }
    layout.endLayout();
    // One line more than counted is reserved: two lines at a spacing of 16 give a label 48 high
    // and a widget of 48 + 15 = 63.
    m_textLabel->setFixedHeight((lines + 1) * QFontMetrics(font).lineSpacing());
    setFixedHeight(m_textLabel->height() + HeightAllowance);
}

void SWTipWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const QPixmap shadow(ShadowImage);
    // The 4-pixel corners are drawn unscaled and the parts between them stretched, so one small
    // picture fits any size.
    qDrawBorderPixmap(&painter, rect(), ShadowMargins, shadow, shadow.rect(), ShadowMargins);
}

void SWTipWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

void SWTipWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit hidenThis();
}
