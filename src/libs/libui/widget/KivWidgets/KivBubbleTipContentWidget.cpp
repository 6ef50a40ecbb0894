/*
 * Builds the bubble from a title, a wrapped explanation and an OK button, and measures how far the
 * explanation runs past one line. A click on OK is only passed on as clickedOkButton; hiding or
 * closing the bubble is left to whoever listens.
 */
#include "KivBubbleTipContentWidget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used both for the label's fixed width and for the measurement in getYInterval; the two must
// agree, or the lines counted would differ from those shown.
constexpr int TextWidth = 198;

} // namespace

KivBubbleTipContentWidget::KivBubbleTipContentWidget(const QString &title, const QString &content,
                                                     const QString &okText, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KivBubbleTipContentWidget"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#KivBubbleTipContentWidget{background:#4EE06E; border-radius:6px;}"
                                 "QLabel{background:transparent; color:#FFFFFF;}"
                                 "QPushButton{background:#FFFFFF; color:#1F9E3D; border:none; border-radius:4px;"
                                 " font-size:12px; min-height:24px; min-width:64px;}"));
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("bubbleTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size:14px; font-weight:600;"));
    m_content = new QLabel(content, this);
    m_content->setObjectName(QStringLiteral("bubbleContent"));
    m_content->setWordWrap(true);
    m_content->setFixedWidth(TextWidth);
    m_content->setStyleSheet(QStringLiteral("font-size:12px;"));
    // What the page wrote is shown as text, never as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_content->setTextFormat(Qt::PlainText);
    m_ok = new QPushButton(okText, this);
    m_ok->setObjectName(QStringLiteral("bubbleOk"));
    m_ok->setCursor(Qt::PointingHandCursor);
    connect(m_ok, &QPushButton::clicked, this, &KivBubbleTipContentWidget::clickedOkButton);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_content);
    // Takes up spare height, so the texts stay at the top and the button at the bottom.
    layout->addStretch();
    layout->addLayout(buttons);
}

QString KivBubbleTipContentWidget::title() const
{
    return m_title->text();
}

QString KivBubbleTipContentWidget::content() const
{
    return m_content->text();
}

int KivBubbleTipContentWidget::getYInterval() const
{
    const QFontMetrics metrics(m_content->font());
    // The rectangle's 10000 is just ample height to wrap in. With a font height of 16 and no extra
    // leading, three lines measure 48 and give 32, while a single line gives 0; qMax keeps the
    // result from going negative.
    const int height = metrics.boundingRect(QRect(0, 0, TextWidth, 10000), Qt::TextWordWrap, m_content->text()).height();
    return qMax(0, height - metrics.height());
}
