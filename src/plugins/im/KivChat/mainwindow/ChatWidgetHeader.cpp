#include "mainwindow/ChatWidgetHeader.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivUtils.h>

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int TitleWidth = 380;
constexpr int TallHeight = 60;
constexpr int ShortHeight = 42;
// The weight the title is measured at (between medium and demi-bold).
constexpr int TitleWeight = 57;

QString doubledAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

ChatWidgetHeader::ChatWidgetHeader(QWidget *parent)
    : QWidget(parent)
    , m_titleButton(new QPushButton(this))
    , m_muteButton(new QPushButton(this))
    , m_temporaryLabel(new QLabel(tr("ID_ChatWidgetHeader_TemporarySession"), this))
{
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(TallHeight);
    setStyleSheet(QStringLiteral("ChatWidgetHeader{background-color: #FFFFFF; border-top-right-radius: 3px;}"));

    m_titleButton->setCursor(Qt::PointingHandCursor);
    m_titleButton->setFocusPolicy(Qt::ClickFocus);
    m_titleButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent; border: none; font-size: 16px; "
                                                "color: #232323; text-align: left; font-weight:500;}"));
    KivUtils::styleBold(m_titleButton);

    m_muteButton->setFixedSize(13, 13);
    m_muteButton->setStyleSheet(QStringLiteral("QPushButton{background: transparent; border: none; "
                                               "image: url(':/chat/images/chat/mute_status_black.svg');}"));
    m_muteButton->hide();

    m_temporaryLabel->setStyleSheet(QStringLiteral("QLabel{font-size:14px; color: #929292;}"));
    m_temporaryLabel->hide();

    // The tag is as wide as its text at 11 pixels, with 3 pixels either side.
    const QString tag = KivEngine::ContactsEngine::instance()->isChineseLanguage() ? QString::fromUtf8("官方")
                                                                                   : QStringLiteral("Official");
    QFont tagFont = font();
    tagFont.setPixelSize(11);
    tagFont.setWeight(QFont::Normal);
    const QFontMetrics tagMetrics(tagFont);
    m_tagLabel = new QLabel(tag, this);
    m_tagLabel->setObjectName(QStringLiteral("tagLabel"));
    m_tagLabel->setAlignment(Qt::AlignCenter);
    m_tagLabel->setFixedSize(tagMetrics.horizontalAdvance(tag) + 6, tagMetrics.height());
    m_tagLabel->setStyleSheet(QStringLiteral("QLabel{font-size:11px; color: #82848B;background: transparent; "
                                             "border: 1px solid #DADBE1;border-radius: 3px;}"));
    m_tagLabel->hide();

    auto *tagColumn = new QVBoxLayout;
    tagColumn->addStretch();
    tagColumn->addWidget(m_tagLabel);
    tagColumn->addStretch();
    auto *layout = new QHBoxLayout;
    layout->addWidget(m_titleButton);
    layout->addWidget(m_temporaryLabel);
    layout->addLayout(tagColumn);
    layout->addWidget(m_muteButton);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setSpacing(8);
    layout->setContentsMargins(22, 5, 0, 6);
    setLayout(layout);

    connect(m_titleButton, &QPushButton::clicked, this, &ChatWidgetHeader::clickTitle);
}

void ChatWidgetHeader::setHeaderMode(int mode)
{
    QLayout *box = layout();
    if (!box)
        return;
    switch (mode) {
    case Tall:
        setFixedHeight(TallHeight);
        box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        box->setContentsMargins(22, 5, 0, 6);
        break;
    case Short:
        setFixedHeight(ShortHeight);
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->setContentsMargins(22, 19, 0, 6);
        break;
    default:
        break;
    }
}

void ChatWidgetHeader::setTemporarySessionVisible(bool visible)
{
    m_temporaryLabel->setVisible(visible);
}

void ChatWidgetHeader::setOfficialTagVisible(bool visible)
{
    m_tagLabel->setVisible(visible);
}

void ChatWidgetHeader::setMuteIconVisible(bool visible)
{
    m_muteButton->setVisible(visible);
}

QString ChatWidgetHeader::title() const
{
    return m_titleButton->text();
}

QString ChatWidgetHeader::titleToolTip() const
{
    return m_titleButton->toolTip();
}

void ChatWidgetHeader::setTitle(QString title)
{
    QFont font = m_titleButton->font();
    font.setPixelSize(16);
    font.setWeight(TitleWeight);
    // The label stands beside the name, so the name has less room while it shows; it may just
    // have been shown and not laid out yet, so its width is the one it is about to get.
    const int width = TitleWidth - (m_temporaryLabel->isVisibleTo(this) ? m_temporaryLabel->sizeHint().width() : 0);
    const QString elided = QFontMetrics(font).elidedText(title.simplified(), Qt::ElideRight, width);
    m_titleButton->setText(doubledAmpersands(elided));
    m_titleButton->setVisible(!elided.isEmpty());
}

void ChatWidgetHeader::setTitleToolTip(QString toolTip)
{
    m_titleButton->setToolTip(doubledAmpersands(toolTip));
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
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(line);
    layout->addWidget(body);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}
