/*
 * Builds a one-row bar of icon, wrapped text and close button, and keeps its height fitted to the
 * text. The constructor nests the widgets and ends with a first measurement; later resizes measure
 * again, because a new width can change the number of lines. The measuring repeats the layout's
 * margins and spacings as plain numbers, so the two have to change together.
 */
#include "notices/UpgradeTipWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

UpgradeTipWidget::UpgradeTipWidget(QWidget *parent)
    : QWidget(parent)
    , text(tr("ID_Notice_LowVersionTip"))
{
    setObjectName(QStringLiteral("upgradeTipWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(40, 0, 40, 0);
    centralLayout->setSpacing(0);
    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("tipPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The QWidget selector reaches the panel's children too, so the icon label takes this
    // background; the close button sets a transparent one of its own.
    panel->setStyleSheet(QStringLiteral("QWidget{background: #FEF6EB; border: none; border-radius: 4px;}"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(0);
    auto *icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("tipIconLabel"));
    icon->setFixedSize(16, 16);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/chat/images/chat/notice_details_tip.svg")));
    row->addWidget(icon);
    row->addSpacing(6);
    textLabel = new QLabel(text, panel);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#1A1A1A;}"));
    textLabel->setWordWrap(true);
    row->addWidget(textLabel);
    row->addSpacing(16);
    auto *close = new QPushButton(panel);
    close->setObjectName(QStringLiteral("tipCloseButton"));
    close->setFixedSize(16, 16);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;"
                                        "image:url(:/chat/images/chat/del_normal.svg);}"));
    // Hiding leaves the widget alive, so it can be shown again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    row->addWidget(close);
    centralLayout->addWidget(panel);
    outer->addWidget(central);
    adjustTipSize();
}

void UpgradeTipWidget::adjustTipSize()
{
    // The panel's side margins and its icon, gaps and button.
    const int width = qMax(1, this->width() - 80 - 74);
    // 80 is the central widget's 40 + 40, and 74 is 10 + 16 + 6 + 16 + 16 + 10 along the row. A
    // bar 600 wide leaves 446 for the text; one narrower than 155 still gets 1.
    textLabel->setFixedWidth(width);
    QTextLayout layout(text, textLabel->font());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // Room for one line more than counted: 2 lines at a spacing of 16 give a label 48 high and a
    // bar 53 high.
    const int height = (lines + 1) * QFontMetrics(textLabel->font()).lineSpacing();
    textLabel->setFixedHeight(height);
    setFixedHeight(height + 5);
}

void UpgradeTipWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Fixing the height here can bring another resize event. The width is unchanged then, so the
    // same height comes out and the chain ends.
    adjustTipSize();
}
