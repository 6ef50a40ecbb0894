/*
 * Draws a bar of fixed height with a centred title. The title label is kept exactly as wide as its
 * text, and equal stretches on both sides hold it in the middle. Its width starts at 0, so no
 * title is visible until setTitle is called.
 */
#include "mainwindow/SearchWidgetHeader.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

SearchWidgetHeader::SearchWidgetHeader(QWidget *parent)
    : QWidget(parent)
    , m_backButton(new QPushButton(this))
    , m_titleLabel(new QLabel(this))
{
    // Without this attribute a QWidget subclass would not paint the background and border given by
    // the style sheet below.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("searchWidgetHeader"));

    m_backButton->setObjectName(QStringLiteral("btnBack"));
    m_backButton->setFixedSize(16, 16);
    // A hidden widget takes no room in the layout, so the title is centred over the full width.
    m_backButton->hide();

    m_titleLabel->setObjectName(QStringLiteral("title"));
    m_titleLabel->setFixedWidth(0);
    // A label without a buddy shows an ampersand as it is; plain text keeps markup in a title
    // from being rendered.
    m_titleLabel->setTextFormat(Qt::PlainText);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_backButton);
    layout->addStretch();
    layout->addWidget(m_titleLabel);
    layout->addStretch();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedHeight(60);
    setStyleSheet(QStringLiteral(
        "SearchWidgetHeader#searchWidgetHeader{background-color: #FFFFFF; border-top-right-radius: 3px; "
        "border-bottom: 1px solid #EBEBEB;}QPushButton#btnBack{background: transparent; border: none; "
        "image: url(':/common/images/common/common_arrow_light.svg');}QLabel#title{background:transparent; "
        "border: none; font-size: 18px; color: #111111; text-align: left;}"));

    connect(m_backButton, &QPushButton::clicked, this, &SearchWidgetHeader::clickBack);
}

void SearchWidgetHeader::setTitle(QString title)
{
    QFont titleFont = font();
    // The size must equal the label's font-size in the style sheet, 18 pixels; otherwise the
    // measured width would not fit the drawn text.
    titleFont.setPixelSize(TitlePixelSize);
    const QFontMetrics metrics(titleFont);
    const QString elided = metrics.elidedText(title.simplified(), Qt::ElideRight, TitleWidth);
    m_titleLabel->setText(elided);
    // A text 120 pixels wide gives a label of 120, while a longer one has already been shortened
    // to at most 400.
    m_titleLabel->setFixedWidth(metrics.horizontalAdvance(elided));
}
