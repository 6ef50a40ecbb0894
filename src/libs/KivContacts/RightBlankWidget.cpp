/*
 * Builds a page with one picture centred on a grey background.
 */
#include "RightBlankWidget.h"

#include <QLabel>
#include <QVBoxLayout>

RightBlankWidget::RightBlankWidget(QWidget *parent, BlankMode mode)
    : QWidget(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("RightBlankWidget"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("RightBlankWidget{background: #F5F5F5;}"));
    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/chat/images/chat/chat_list_blank.svg")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignCenter);
}
