#include "mainwindow/ChatWidgetHeader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ChatWidgetHeader::ChatWidgetHeader(QWidget *parent)
    : QWidget(parent)
    , m_titleButton(new QPushButton(this))
{
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(60);
    setStyleSheet(QStringLiteral("ChatWidgetHeader{background-color: #FFFFFF; border-top-right-radius: 3px;}"));
    m_titleButton->setCursor(Qt::PointingHandCursor);
    m_titleButton->setFocusPolicy(Qt::ClickFocus);
    m_titleButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent; border: none; font-size: 16px; "
                                                "color: #232323; text-align: left; font-weight:500;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setSpacing(8);
    layout->setContentsMargins(22, 5, 0, 6);
    layout->addWidget(m_titleButton);
    connect(m_titleButton, &QPushButton::clicked, this, &ChatWidgetHeader::clickTitle);
}

QString ChatWidgetHeader::title() const
{
    return m_titleButton->text();
}

void ChatWidgetHeader::setTitle(QString title)
{
    const QString shown = title.simplified();
    m_titleButton->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_titleButton->setVisible(!shown.isEmpty());
}

void ChatWidgetHeader::stackOver(QWidget *page, ChatWidgetHeader *header, QWidget *body)
{
    auto *line = new QFrame(page);
    line->setObjectName(QStringLiteral("line"));
    line->setStyleSheet(QStringLiteral("border: 1px solid #F0F0F0;"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(line);
    layout->addWidget(body);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}
