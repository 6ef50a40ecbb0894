/*
 * Builds a small tip bubble and works out in its constructor how much taller than the base layout
 * the translated texts make it. The labels get their fonts first, then their wrapped heights are
 * measured at one fixed width and the excess is stored for the owner to read. The OK button only
 * forwards its click as a signal, so closing the bubble is left to whoever listens.
 */
#include "web/ClusterGroupImageViewerTipWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// The title label is fixed to this width, and both texts are measured at it.
constexpr int TextWidth = 194;
constexpr int TitleBase = 25;
constexpr int TextBase = 20;

// The size is applied in pixels, despite the parameter's name, so the text does not scale with the
// screen's point size.
QFont sized(QFont font, int pointSize, int weight)
{
    font.setPixelSize(pointSize);
    font.setWeight(weight);
    return font;
}

// Height the label's text takes when wrapped at TextWidth. It uses the label's current font, so
// call it after setFont; the 800 only gives the wrapping room downwards.
int wrappedHeight(const QLabel *label)
{
    return label->fontMetrics()
        .boundingRect(QRect(0, 0, TextWidth, 800), Qt::AlignLeft | Qt::TextWordWrap, label->text())
        .height();
}

} // namespace

ClusterGroupImageViewerTipWidget::ClusterGroupImageViewerTipWidget(QWidget *parent)
    : QWidget(parent)
{
    // The host's global style names, kept as object names; the look is this widget's own sheet.
    setObjectName(QStringLiteral("QWidget_NormalTipBg"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#QWidget_NormalWhiteBg_Linear { background: #FFFFFF; border-radius: 6px; }"
                                 "#QLabel_NembrixTitle4 { color: #202020; }"
                                 "#QLabel_NembrixTitle5 { color: #666666; }"
                                 "#QPushButton_IMButton_Style10 { background: #4EE06E; color: #FFFFFF;"
                                 " border: none; border-radius: 4px; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("QWidget_NormalWhiteBg_Linear"));
    inner->setAttribute(Qt::WA_StyledBackground);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(inner);
    auto *box = new QVBoxLayout(inner);
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(0);

    auto *titleRow = new QWidget(inner);
    titleRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *titleBox = new QHBoxLayout(titleRow);
    titleBox->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("ID_ClusterImage_TipTitle"), titleRow);
    title->setObjectName(QStringLiteral("QLabel_NembrixTitle4"));
    title->setWordWrap(true);
    title->setFont(sized(title->font(), 15, 75));
    title->setFixedWidth(TextWidth);
    titleBox->addWidget(title);
    titleBox->addStretch();
    box->addWidget(titleRow);
    box->addSpacing(4);

    auto *text = new QLabel(tr("ID_ClusterImage_TipContent"), inner);
    text->setObjectName(QStringLiteral("QLabel_NembrixTitle5"));
    text->setWordWrap(true);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    text->setFont(sized(text->font(), 13, 50));
    box->addWidget(text);
    box->addStretch();

    auto *ok = new QPushButton(tr("ID_Ok_d"), inner);
    ok->setObjectName(QStringLiteral("QPushButton_IMButton_Style10"));
    ok->setFixedSize(66, 28);
    ok->setFont(sized(ok->font(), 12, 50));
    box->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &ClusterGroupImageViewerTipWidget::clickedOkButton);

    // Only what exceeds the base counts for the title: a height of 40 adds 15, one of 25 or less
    // adds 0.
    const int h1 = wrappedHeight(title);
    m_extraHeight = h1 > TitleBase ? h1 - TitleBase : 0;
    const int h2 = wrappedHeight(text);
    const int line = text->fontMetrics().height();
    // Text taller than one line counts like the title, so 51 adds 31. A single line adds its
    // difference from the base instead, which may be negative: a line of 17 adds -3.
    if (h2 > line)
        m_extraHeight += h2 > TextBase ? h2 - TextBase : 0;
    else
        m_extraHeight += line - TextBase;
}

// A QWidget subclass paints no style sheet background by itself; drawing PE_Widget here lets sheet
// rules for this widget take effect.
void ClusterGroupImageViewerTipWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
