/*
 * Builds the content of a share pop-up: a QR code with a caption, beside two clickable rows. The
 * constructor lays everything out for short texts, then measures the translated ones and adds up
 * the extra room they need, which getExtraSize() hands to the caller. setShareUrl() supplies the
 * link that the code shows and both rows act on.
 */
#include "web/AssistantHelpSharedWidget.h"

#include "web/AssistantHelpSharedIconWidget.h"

#include <KivCommon/ShareToChatTool.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSvgWidget>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

constexpr int QrSide = 80;
constexpr int WideCaption = 160;
// The room for text in a row of 139 pixels: 139 - 52 = 87, the same split that the row's own
// painting uses.
constexpr int RowTextRoom = 87;
constexpr int RowTextMargins = 52;
constexpr int RowHeight = 44;
constexpr int RowTextPixelSize = 13;

// The callers pass a fixed name, not the translated label, so the events read alike whatever the
// interface language.
void trackShare(const QString &button)
{
    KivTrack::instance()->track(QStringLiteral("ClickShare"),
                                {{QStringLiteral("button_name"), button},
                                 {QStringLiteral("forward_page"), QStringLiteral("助手号内容")}});
}

} // namespace

AssistantHelpSharedWidget::AssistantHelpSharedWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    GlobalStyle::getInstance()->applyCurrentStyle(this, QStringLiteral("QWidget_NormalWhiteBg3"), false);

    auto *codeColumn = new QVBoxLayout;
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(4);
    m_qrCode = new QSvgWidget(this);
    m_qrCode->setFixedSize(QrSide, QrSide);
    auto *caption = new QLabel(tr("ID_kivdocumentsharewidget_ShareViaWechat"), this);
    GlobalStyle::getInstance()->applyCurrentStyle(caption, QStringLiteral("QLabel_BlackTextCr"), false);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    codeColumn->addWidget(m_qrCode, 0, Qt::AlignHCenter);
    codeColumn->addWidget(caption);

    auto *separator = new QFrame(this);
    // As high as the two rows with the gap between them: 44 + 14 + 44 = 102.
    separator->setFixedSize(1, 102);
    separator->setStyleSheet(QStringLiteral("background-color: #F4F4F4;"));

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    auto *share = new AssistantHelpSharedIconWidget(this);
    share->setObjectName(QStringLiteral("shareRow"));
    share->setIcon(QStringLiteral(":/chat/images/chat/AssistantNembrixShared.svg"));
    share->setText(tr("ID_ShareToNembrix"));
    auto *copy = new AssistantHelpSharedIconWidget(this);
    copy->setObjectName(QStringLiteral("copyRow"));
    copy->setIcon(QStringLiteral(":/chat/images/chat/AssistantCopyShared.svg"));
    copy->setText(tr("ID_kivdocumentsharewidget_CopyLink"));
    connect(share, &AssistantHelpSharedIconWidget::mouseClicked, this, &AssistantHelpSharedWidget::onMouseClickedShared);
    connect(copy, &AssistantHelpSharedIconWidget::mouseClicked, this, &AssistantHelpSharedWidget::onMouseClickedCopy);
    rows->addWidget(share);
    rows->addWidget(copy);

    layout->addLayout(codeColumn);
    layout->addWidget(separator);
    layout->addLayout(rows);

    // The order matters: measureCaption() may assign m_extraWidth outright, which would wipe what
    // sizeRows() had added. Both read the labels' texts, so they come after those are set.
    measureCaption(caption);
    sizeRows(share, copy);
}

void AssistantHelpSharedWidget::setShareUrl(const QString &url)
{
    m_link = url;
    const QByteArray svg = KivUtils::genQrCode(url, 0, QColor(0x23, 0x23, 0x23), QStringLiteral("#FFFFFF"));
    // An empty result is only logged, and by length, so the address itself stays out of the log.
    // load() runs either way, also for an empty link.
    if (svg.isEmpty() && !url.isEmpty())
        qWarning() << "help centre: no QR code for an address of length" << url.size();
    m_qrCode->load(svg);
}

void AssistantHelpSharedWidget::getExtraSize(int &width, int &height) const
{
    width = m_extraWidth;
    height = m_extraHeight;
}

void AssistantHelpSharedWidget::measureCaption(QLabel *caption)
{
    const QFontMetrics metrics(caption->font());
    const QString text = caption->text();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const int lineHeight = metrics.height();
    // A caption that fits on one line within the code's 80 pixels needs no extra room.
    if (metrics.boundingRect(QRect(0, 0, QrSide, 1000), flags, text).height() <= lineHeight)
        return;
    const int advance = metrics.horizontalAdvance(text);
    if (advance <= WideCaption) {
        // A caption with an advance of 120 adds 45 to the width and nothing to the height.
        m_extraWidth += advance - 75;
    } else {
        // Past 160 the column stops growing: 80 + 80 = 160 becomes the caption's minimum width
        // below, and the lines beyond the first go into the height instead.
        m_extraWidth = QrSide;
        m_extraHeight += metrics.boundingRect(QRect(0, 0, WideCaption, 1000), flags, text).height() - lineHeight;
    }
    caption->setMinimumWidth(m_extraWidth + QrSide);
}

void AssistantHelpSharedWidget::sizeRows(AssistantHelpSharedIconWidget *share, AssistantHelpSharedIconWidget *copy)
{
    QFont font = copy->font();
    font.setPixelSize(RowTextPixelSize);
    copy->setFont(font);
    const QFontMetrics metrics(font);
    // Both rows follow the longer text, so they stay equally wide: an advance of 100 adds 13 to
    // the width and makes each row 152 by 44.
    const int advance = qMax(metrics.horizontalAdvance(copy->text()), metrics.horizontalAdvance(share->text()));
    if (advance <= RowTextRoom)
        return;
    m_extraWidth += advance - RowTextRoom;
    share->setFixedSize(advance + RowTextMargins, RowHeight);
    copy->setFixedSize(advance + RowTextMargins, RowHeight);
}

void AssistantHelpSharedWidget::onMouseClickedShared()
{
    trackShare(QStringLiteral("Nembrix"));
    ShareToChatTool::instance()->shareText(m_link, this);
}

void AssistantHelpSharedWidget::onMouseClickedCopy()
{
    QString tip;
    // With no link the clipboard is left alone, yet the signal goes out with an empty tip and the
    // click is tracked. Without a clipboard neither happens.
    if (!m_link.isEmpty()) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return;
        clipboard->setText(m_link);
        tip = tr("ID_kivdocumentsharewidget_copied");
    }
    emit showTooptip(tip);
    trackShare(QStringLiteral("复制链接"));
}
