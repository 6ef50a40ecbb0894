/*
 * Builds a row of checkable tab buttons inside a scroll area and keeps two arrow buttons in step
 * with how far that row is scrolled. One button group holds the tabs, and its clicked ids leave
 * the widget as selected(). Replacing the packages rebuilds the tabs after the emoji one and sets
 * the arrows by hand; after that, changes of the horizontal scroll bar's value drive them. An
 * arrow click is turned into a wheel event, so arrows and wheel share one scrolling path.
 */
#include "EmotionNavigationWidget.h"

#include "composer/BtnEmotionCover.h"
#include "composer/BtnQScrollArea.h"
#include "composer/EmojiButton.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int BarHeight = 48;
constexpr int TabSize = 40;

const QString LeftArrowStyle = QStringLiteral(
    "QPushButton{background:transparent;border:none;border-top-left-radius:4px;border-bottom-left-radius:4px;"
    "border-bottom-right-radius:0px;padding:7px 7px 7px 7px;image:url(:/chat/images/chat/left_arrow.svg)}"
    "QPushButton:hover{background:#B9B9B9;}QPushButton:pressed{background:#9F9F9F;}"
    "QPushButton:disabled{background:#EFF1F5;}");
const QString RightArrowStyle = QStringLiteral(
    "QPushButton{background:transparent;border:none;border-top-right-radius:4px;border-bottom-right-radius:4px;"
    "padding:7px 7px 7px 7px;image:url(:/chat/images/chat/right_arrow.svg)}"
    "QPushButton:hover{background:#B9B9B9;}QPushButton:pressed{background:#9F9F9F;}"
    "QPushButton:disabled{background:#EFF1F5;}");

} // namespace

EmotionNavigationWidget::EmotionNavigationWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(BarHeight);
    setStyleSheet(QStringLiteral("EmotionNavigationWidget{border-bottom-left-radius:4px;"
                                 "border-bottom-right-radius:4px;background:#F0F1F2}"));
    // A plain QWidget subclass does not paint its style sheet's background by itself; without this
    // attribute the grey bar would be missing.
    setAttribute(Qt::WA_StyledBackground, true);

    m_group = new QButtonGroup(this);
    // idClicked follows clicks, not setChecked(), so checking the emoji tab below emits no
    // selected().
    connect(m_group, &QButtonGroup::idClicked, this, &EmotionNavigationWidget::selected);

    m_left = new QPushButton(this);
    m_left->setAccessibleName(QStringLiteral("btnEmotionLeft"));
    m_right = new QPushButton(this);
    m_right->setAccessibleName(QStringLiteral("btnEmotionRight"));
    for (QPushButton *arrow : {m_left, m_right}) {
        arrow->setFixedSize(37, 25);
        arrow->setCursor(Qt::PointingHandCursor);
    }
    m_left->setStyleSheet(LeftArrowStyle);
    m_right->setStyleSheet(RightArrowStyle);
    m_arrowBox = new QWidget(this);
    // The two 37-pixel arrows take 74 of the 94 pixels; the rest is split around them by the
    // centred layout.
    m_arrowBox->setFixedWidth(94);
    m_arrowBox->setStyleSheet(QStringLiteral("QWidget{background: #F0F1F2;border-bottom-right-radius:4px;}"));
    auto *arrows = new QHBoxLayout(m_arrowBox);
    arrows->setSpacing(0);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setAlignment(Qt::AlignCenter);
    arrows->addWidget(m_left);
    arrows->addWidget(m_right);
    m_arrowBox->hide();

    // Made without a parent because the scroll area adopts it in setWidget() further down.
    m_buttons = new QWidget;
    m_buttons->setFixedHeight(BarHeight);
    m_buttons->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border-radius: 4px; }"
                                            "QPushButton:hover{background:#E4E4E4;}"
                                            "QPushButton:checked{background:#FFFFFF;}"));
    m_buttonsLayout = new QHBoxLayout(m_buttons);
    m_buttonsLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Five tabs of 40 pixels with four gaps of 10 come to 240, which is GroupWidth; change these
    // sizes together.
    m_buttonsLayout->setSpacing(10);
    m_buttonsLayout->setContentsMargins(0, 0, 0, 0);
    auto *emoji = new EmojiButton(m_buttons);
    emoji->setAccessibleName(QStringLiteral("btnEmojiTab"));
    emoji->setCheckable(true);
    emoji->setFixedSize(TabSize, TabSize);
    // Id 0 marks the emoji tab: setEmotionPackages() spares the button with this id and numbers
    // the packages from 1.
    m_group->addButton(emoji, 0);
    m_buttonsLayout->addWidget(emoji);
    emoji->setChecked(true);

    m_scrollArea = new BtnQScrollArea(this);
    m_scrollArea->setStyleSheet(QStringLiteral("BtnQScrollArea{border:none;}"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidget(m_buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setSpacing(0);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    layout->addWidget(m_arrowBox);

    connect(m_scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &EmotionNavigationWidget::updateArrows);
    connect(m_left, &QPushButton::clicked, this, [this]() { scrollOneNotch(true); });
    connect(m_right, &QPushButton::clicked, this, [this]() { scrollOneNotch(false); });
    // No scroll has happened yet, so the arrows get their first state here: with the emoji tab
    // alone, both are disabled.
    updateArrows(0);
}

void EmotionNavigationWidget::setEmotionPackages(const std::vector<PEmotionPackage> &packages)
{
    const int tabs = int(packages.size()) + 1;
    // Rounds up to whole groups, so the last group scrolls as wide as a full one. Seven packages
    // make 8 tabs: (8 + 4) / 5 = 2 groups, 480 pixels.
    m_buttons->setFixedWidth((tabs + TabsPerGroup - 1) / TabsPerGroup * GroupWidth);
    // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
    // loop.
    for (QAbstractButton *button : m_group->buttons()) {
        if (m_group->id(button) == 0)
            continue;
        // deleteLater() frees the button only later, so it has to leave the group and the layout
        // now; otherwise its old id would clash with a new tab's and count() below would include
        // it.
        m_group->removeButton(button);
        m_buttonsLayout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    int id = 0;
    for (const PEmotionPackage &package : packages) {
        auto *cover = new BtnEmotionCover(m_buttons);
        cover->setCheckable(true);
        cover->setFixedSize(TabSize, TabSize);
        cover->setIconSize(QSize(24, 24));
        // A null package still gets a tab, without a cover, and uses up an id; skipping it would
        // shift the ids of the tabs after it.
        if (package)
            cover->setCover(package->cover());
        m_group->addButton(cover, ++id);
        m_buttonsLayout->addWidget(cover);
        cover->show();
    }
    m_left->setEnabled(false);
    // The count includes the emoji tab, so 6 means more than one group. Four packages give 5 tabs:
    // right stays disabled and the arrow box hidden.
    m_right->setEnabled(m_buttonsLayout->count() >= 6);
    m_arrowBox->setVisible(tabs > TabsPerGroup);
}

// Disables the arrow that points past an end: left at value 0, right at the scroll bar's maximum.
// With five tabs or fewer there is nothing to scroll to and both are disabled.
void EmotionNavigationWidget::updateArrows(int value)
{
    if (m_buttonsLayout->count() > TabsPerGroup) {
        m_left->setEnabled(value != 0);
        m_right->setEnabled(value != m_scrollArea->horizontalScrollBar()->maximum());
        return;
    }
    m_left->setEnabled(false);
    m_right->setEnabled(false);
}

void EmotionNavigationWidget::scrollOneNotch(bool left)
{
    QWidget *viewport = m_scrollArea->viewport();
    const QPointF at = QRectF(viewport->rect()).center();
    // 120 is one notch in Qt's wheel units, and a positive value means up, which stands for left
    // here. sendEvent() delivers before it returns, so the event can live on the stack.
    QWheelEvent notch(at, viewport->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, left ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &notch);
}
