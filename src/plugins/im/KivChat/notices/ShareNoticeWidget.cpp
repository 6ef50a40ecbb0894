/*
 * Shows a notice as a poster with a QR code and lets the user copy or save it as an image.
 * requestShareNoticeUrl() stores the notice, fills the preview labels and posts the request; the
 * reply gives the address from which the QR code is made. The preview is built from widgets, while
 * the image is painted afresh by renderPoster() from the same stored fields, and titleText(),
 * groupText() and contentLines() serve both so that they break and shorten text alike. A busy
 * indicator with a timeout covers the wait, and the buttons work from whatever the fields hold at
 * the click.
 */
#include "ShareNoticeWidget.h"

#include "common/SvgPicture.h"
#include "common/BusyIndicator.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>
#include <KivWidgets/kivmessagebox>

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Where the poster's parts stand, in poster units (the preview's pixels; the image has two a unit).
constexpr QSize PosterSize(380, 530);
// renderPoster() draws into these rectangles directly. The preview takes some sizes and left edges
// from them but gets its vertical places by stacking rows and spacings, so moving a part means
// changing both createPoster() and the rectangle.
constexpr QRect TitleRect(50, 62, 220, 56);
constexpr QRect GroupRect(50, 124, 280, 19);
constexpr QRect ContentRect(50, 155, 280, 124);
// Lies over the lower two content lines: the third starts at 155 + 2 * 31 = 217 and the fourth
// ends at 279.
constexpr QRect MaskRect(45, 218, 290, 62);
constexpr QRect HandRect(51, 283, 12, 15);
constexpr QRect HintRect(67, 280, 263, 17);
constexpr QRect QrBoxRect(45, 322, 290, 80);
// Follows from the box and its margins: 45 + 16 = 61 and 322 + 10 = 332. The hint beside it starts
// at 61 + 60 + 18 = 139. The preview's layout uses the same 16, 10 and 18.
constexpr QRect QrCodeRect(61, 332, 60, 60);
constexpr QRect ScanHintRect(139, 342, 180, 40);
constexpr int GroupTextWidth = 260;
constexpr int ContentLineWidth = 280;
constexpr int ContentLineHeight = 31;
constexpr int ContentLineCount = 4;
constexpr int QrSide = 60;

const QString BackgroundImage = QStringLiteral(":/chat/images/chat/notice_share_background@3x.png");
const QString MaskImage = QStringLiteral(":/chat/images/chat/notice_share_mask.png");
const QString HandImage = QStringLiteral(":/chat/images/chat/hand_down.svg");
// A space, the middle dot, a space.
const QString GroupDateSeparator = QStringLiteral(" \u00B7 ");

// Sizes in pixels, not points, keep the text's measure independent of the resolution of what it is
// drawn on, so screen label and image agree.
QFont pixelFont(int pixelSize, int weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont titleFont() { return pixelFont(20, QFont::Medium); }
QFont smallFont() { return pixelFont(12, QFont::Normal); }
QFont contentFont() { return pixelFont(14, QFont::Normal); }

QLabel *styledLabel(const QString &objectName, const QFont &font, const QString &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Names and the notice's text show as they were written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel#%1{color:%2;}").arg(objectName, color));
    return label;
}

// The layout goes back through the last parameter because the caller adds the contents; the widget
// owns it, and parent owns the widget.
QWidget *row(const QString &objectName, int height, const QMargins &margins, QWidget *parent, QHBoxLayout **layout)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(objectName);
    widget->setFixedHeight(height);
    *layout = new QHBoxLayout(widget);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(0);
    return widget;
}

// The button's width follows its text, never below the least.
void fitButton(QPushButton *button)
{
    constexpr int MinWidth = 102;
    constexpr int Padding = 32;
    button->setFont(pixelFont(14, QFont::Normal));
    button->setFixedHeight(32);
    // Measured with the font set above, so that has to come first. A text 60 wide gives 92 and is
    // raised to 102; one 80 wide gives 112.
    button->setMinimumWidth(std::max(MinWidth, button->fontMetrics().horizontalAdvance(button->text()) + Padding));
    button->setCursor(Qt::PointingHandCursor);
}

// A text id with one place, filled when the translation has it.
QString withName(const QString &text, const QString &name)
{
    return text.contains(QLatin1String("%1")) ? text.arg(name) : text;
}

} // namespace

const QString ShareNoticeWidget::ShareCreatePath = QStringLiteral("/kivbase/api/class/notice/share/create");

ShareNoticeWidget::ShareNoticeWidget(QWidget *parent)
    : QWidget(parent)
{
    initUi();
}

void ShareNoticeWidget::initUi()
{
    // The height leaves 604 - 56 - 1 = 547 for the poster row, which needs 530 + 8 + 8 = 546, so a
    // taller poster needs a taller widget.
    setFixedSize(544, 604);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralwidget"));
    m_centralWidget->setAttribute(Qt::WA_StyledBackground);
    m_centralWidget->setStyleSheet(QStringLiteral("QWidget#centralwidget{background-color:#FFFFFF;}"));
    outer->addWidget(m_centralWidget);
    auto *central = new QVBoxLayout(m_centralWidget);
    central->setContentsMargins(0, 0, 0, 0);
    central->setSpacing(0);

    m_mainWidget = new QWidget(m_centralWidget);
    central->addWidget(m_mainWidget);
    auto *column = new QVBoxLayout(m_mainWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *posterRow = new QHBoxLayout;
    posterRow->setContentsMargins(0, 8, 0, 8);
    posterRow->addStretch();
    posterRow->addWidget(createPoster());
    posterRow->addStretch();
    column->addLayout(posterRow, 1);

    auto *line = new QFrame(m_mainWidget);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("border: 1px solid #F0F0F0;"));
    column->addWidget(line);

    auto *buttons = new QWidget(m_mainWidget);
    buttons->setFixedHeight(56);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 12, 24, 12);
    buttonRow->setSpacing(8);
    buttonRow->addStretch();
    m_saveBtn = new QPushButton(tr("ID_SaveImage"), buttons);
    m_saveBtn->setObjectName(QStringLiteral("IM_WhiteBgBlackText_Button"));
    m_copyBtn = new QPushButton(tr("ID_CopyQRC"), buttons);
    m_copyBtn->setObjectName(QStringLiteral("IM_GreenBgWhiteText_Button"));
    for (QPushButton *button : {m_saveBtn, m_copyBtn}) {
        fitButton(button);
        buttonRow->addWidget(button);
    }
    column->addWidget(buttons);
    connect(m_saveBtn, &QPushButton::clicked, this, &ShareNoticeWidget::onClickSaveQrCodeBtn);
    connect(m_copyBtn, &QPushButton::clicked, this, &ShareNoticeWidget::onClickCopyQrCodeBtn);
}

QWidget *ShareNoticeWidget::createPoster()
{
    m_backgroundLabel = new QLabel(m_mainWidget);
    m_backgroundLabel->setObjectName(QStringLiteral("backgroundLabel"));
    m_backgroundLabel->setFixedSize(PosterSize);
    m_backgroundLabel->setStyleSheet(
        QStringLiteral("QLabel#backgroundLabel{border-image:url(\"%1\");}").arg(BackgroundImage));
    auto *column = new QVBoxLayout(m_backgroundLabel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout *layout = nullptr;

    column->addSpacing(TitleRect.top());
    QWidget *titleRow = row(QStringLiteral("noticeTitleWidget"), TitleRect.height(), QMargins(), m_backgroundLabel, &layout);
    m_titleLabel = styledLabel(QStringLiteral("noticeTitleLabel"), titleFont(), QStringLiteral("#232323"), titleRow);
    m_titleLabel->setFixedSize(TitleRect.size());
    m_titleLabel->setText(withName(tr("ID_Notice_TeacherPublishNotice"), QString()));
    layout->addSpacing(TitleRect.left());
    layout->addWidget(m_titleLabel);
    layout->addStretch();
    column->addWidget(titleRow);

    column->addSpacing(6);
    QWidget *groupRow = row(QStringLiteral("clusterNameWidget"), 17, QMargins(), m_backgroundLabel, &layout);
    m_groupLabel = styledLabel(QStringLiteral("clusterNameLabel"), smallFont(), QStringLiteral("#9198A6"), groupRow);
    m_groupLabel->setFixedSize(300, 17);
    layout->addSpacing(GroupRect.left());
    layout->addWidget(m_groupLabel);
    layout->addStretch();
    column->addWidget(groupRow);

    column->addSpacing(9);
    auto *content = new QWidget(m_backgroundLabel);
    content->setObjectName(QStringLiteral("noticeContentWidget"));
    content->setFixedHeight(125);
    auto *lines = new QVBoxLayout(content);
    lines->setContentsMargins(ContentRect.left(), 0, ContentRect.left(), 0);
    lines->setSpacing(0);
    // One label for each possible line. An unused one stays in place with its height, so the parts
    // below do not move when the text is short.
    for (int i = 0; i < ContentLineCount; ++i) {
        QLabel *label = createContentLabel();
        label->setParent(content);
        lines->addWidget(label);
        m_contentLabels << label;
    }
    lines->addStretch();
    column->addWidget(content);

    column->addSpacing(5);
    QWidget *tipRow = row(QStringLiteral("tipWidget"), 20, QMargins(ContentRect.left(), 0, ContentRect.left(), 0),
                          m_backgroundLabel, &layout);
    auto *tipIcon = new QLabel(tipRow);
    tipIcon->setObjectName(QStringLiteral("tipIconLabel"));
    tipIcon->setFixedSize(HandRect.size());
    tipIcon->setStyleSheet(QStringLiteral("QLabel#tipIconLabel{border-image:url(\"%1\");}").arg(HandImage));
    QLabel *tipText = styledLabel(QStringLiteral("tipTextLabel"), smallFont(), QStringLiteral("#9198A6"), tipRow);
    tipText->setFixedHeight(20);
    tipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tipText->setText(tr("ID_Notice_TipOpenNembrix"));
    layout->addWidget(tipIcon);
    layout->addSpacing(3);
    layout->addWidget(tipText, 1);
    column->addWidget(tipRow);

    column->addSpacing(24);
    QWidget *qrRow = row(QStringLiteral("qrCodeContainWidget"), QrBoxRect.height(), QMargins(), m_backgroundLabel, &layout);
    auto *qrBox = new QWidget(qrRow);
    qrBox->setObjectName(QStringLiteral("qrCodeWidget"));
    qrBox->setAttribute(Qt::WA_StyledBackground);
    qrBox->setFixedSize(QrBoxRect.size());
    qrBox->setStyleSheet(QStringLiteral("QWidget#qrCodeWidget{background-color:#F4F5F7;border-radius:8px;}"));
    auto *box = new QHBoxLayout(qrBox);
    box->setContentsMargins(16, 10, 0, 10);
    box->setSpacing(18);
    m_qrCodeLabel = new QLabel(qrBox);
    m_qrCodeLabel->setObjectName(QStringLiteral("qrCodeLabel"));
    m_qrCodeLabel->setFixedSize(QrSide, QrSide);
    QLabel *scanTip = styledLabel(QStringLiteral("scanTipLabel"), contentFont(), QStringLiteral("#555C6A"), qrBox);
    scanTip->setFixedHeight(40);
    scanTip->setText(tr("ID_Notice_ScanQrCode"));
    box->addWidget(m_qrCodeLabel);
    box->addWidget(scanTip, 1);
    layout->addStretch();
    layout->addWidget(qrBox);
    layout->addStretch();
    column->addWidget(qrRow);
    column->addStretch();

    // The mask belongs to no layout: it is placed by coordinates and raised so that it lies over
    // the content labels.
    auto *mask = new QLabel(m_backgroundLabel);
    mask->setObjectName(QStringLiteral("maskLabel"));
    mask->setGeometry(MaskRect);
    mask->setStyleSheet(QStringLiteral("QLabel#maskLabel{border-image:url(\"%1\");}").arg(MaskImage));
    mask->raise();
    return m_backgroundLabel;
}

QLabel *ShareNoticeWidget::createContentLabel()
{
    QLabel *label = styledLabel(QStringLiteral("contentLabel"), contentFont(), QStringLiteral("#3C3F49"), nullptr);
    label->setFixedHeight(ContentLineHeight);
    return label;
}

void ShareNoticeWidget::requestShareNoticeUrl(quint64 cid, QString teacherName, QString content, uint date,
                                              QString groupName)
{
    // The indicator goes up before the request is sent and comes down in the reply handler or by
    // its own timeout.
    showWaiting(tr("ID_Requesting"), this);
    m_teacherName = teacherName;
    m_content = content;
    m_date = date;
    m_groupName = groupName;

    // The translated title is expected as two lines, and each is stored apart so that titleText()
    // can shorten them separately. Any other number of lines leaves the two fields untouched.
    const QStringList title = withName(tr("ID_Notice_TeacherPublishNotice"), m_teacherName).split(QLatin1Char('\n'));
    if (title.size() == 2) {
        m_titleFirstLine = title.at(0);
        m_titleSecondLine = title.at(1);
    }
    m_titleLabel->setText(titleText(m_titleLabel->fontMetrics(), TitleRect.width()));
    m_groupLabel->setText(groupText(m_groupLabel->fontMetrics(), GroupTextWidth));
    const QStringList lines = contentLines(contentFont(), ContentLineWidth);
    // A request for another notice leaves no line of the one before.
    for (int i = 0; i < m_contentLabels.size(); ++i)
        m_contentLabels.at(i)->setText(lines.value(i));

    qInfo() << "request notice share url, cid" << cid << "content length" << content.size();
    const QMap<QString, QVariant> params{
        {QStringLiteral("uid"), QString::number(KivEngine::CoreEngine::instance()->myUid())},
        {QStringLiteral("cid"), QString::number(cid)},
        {QStringLiteral("teacher_name"), teacherName},
        {QStringLiteral("content"), content},
        {QStringLiteral("date"), QString::number(date)},
        {QStringLiteral("group_name"), groupName},
    };
    KivHttpManager::noSetHeaderCommonPost(
        params, [this](HandlerParam pod) { onReplyShareNoticeUrl(pod); }, ShareCreatePath,
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

// The width applies to each line by itself, so a long teacher's name is cut in its own line and
// the other keeps its text.
QString ShareNoticeWidget::titleText(const QFontMetrics &metrics, int width) const
{
    return KivUtilsHelper::limitString(metrics, m_titleFirstLine, width) + QLatin1Char('\n')
        + KivUtilsHelper::limitString(metrics, m_titleSecondLine, width);
}

QString ShareNoticeWidget::groupText(const QFontMetrics &metrics, int width) const
{
    return KivUtilsHelper::limitString(metrics, m_groupName + GroupDateSeparator + formatDate(m_date), width);
}

// Wraps the notice into at most four lines; the preview and the image call it with the same font
// and width, so both break at the same places. Blank lines vanish: "a\r\n\r\nb" splits into a,
// three empty parts and b, and the empty ones are skipped.
QStringList ShareNoticeWidget::contentLines(const QFont &font, int width) const
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    const QFontMetrics metrics(font);
    QStringList lines;
    for (const QString &paragraph : m_content.split(breaks, Qt::SkipEmptyParts)) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's length is read, since that is what decides
            // how much text the line takes.
            line.setLineWidth(width);
            if (lines.size() == ContentLineCount - 1) {
                // The last line takes the whole rest of the paragraph, not just what would wrap
                // here, so elidedText() can show that more follows. A paragraph needing six lines
                // gives three full ones and a fourth that starts at its usual place and ends in an
                // ellipsis.
                lines << metrics.elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (lines.size() == ContentLineCount)
            break;
    }
    return lines;
}

void ShareNoticeWidget::onReplyShareNoticeUrl(HandlerParam pod)
{
    // Comes first so that every outcome, failures included, takes the indicator down.
    hideWaiting();
    // A missing reply counts as -1, and the service's own result is read only when the network
    // part reports 0. A result of 1 is the one treated as success.
    const int networkError = pod ? pod->networkError() : -1;
    int errorNo = -1;
    QString error = pod ? pod->errorString() : QString();
    if (pod && networkError == 0) {
        errorNo = pod->pareseErrorNo();
        error = pod->pareseErrorString();
    }
    // pod needs no check here: errorNo can be 1 only after the branch above, which required it.
    const QString url = errorNo == 1 ? pod->getDataJsonObject().value(QStringLiteral("url")).toString() : QString();
    if (errorNo != 1 || url.isEmpty()) {
        qInfo() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3").arg(networkError).arg(errorNo).arg(error);
        if (errorNo == 1)
            qWarning() << "notice share reply without a url";
        return;
    }
    // Joined with "&", so the address must already carry a query.
    m_shareUrl = url + QStringLiteral("&language=%1").arg(KivSettings::instance(QString())->getUiLang());
    const QByteArray code = KivUtils::genQrCode(m_shareUrl, 1, Qt::black, QStringLiteral("#FFFFFF"));
    if (!m_qrPixmap.loadFromData(code)) {
        qWarning() << "no QR code for a share url of length" << m_shareUrl.size();
        // Left null on failure, which renderPoster() tests before it draws the code.
        m_qrPixmap = QPixmap();
        return;
    }
    // Fast scaling keeps the code's edges hard instead of blending them to grey. The unscaled
    // pixmap stays in m_qrPixmap for the image.
    m_qrCodeLabel->setPixmap(m_qrPixmap.scaled(m_qrCodeLabel->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

QString ShareNoticeWidget::formatDate(uint seconds)
{
    if (seconds == 0)
        return QString();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
    const QDateTime now = KivEngine::CoreEngine::instance()->currentDateTime();
    const bool chinese = KivSettings::instance(QString())->getUiLocaleLang().language() == QLocale::Chinese;
    const int order = chinese ? KivUtils::ChineseOrder : KivUtils::WesternOrder;
    int flags = KivUtils::DateMonthDay | order;
    // The year appears only when it is not the current one: a notice from December read in January
    // shows it, one from the same year does not.
    if (time.date().year() != now.date().year())
        flags |= KivUtils::DateYear;
    return KivUtils::toString(time, KivUtils::dateTimeFormat(flags, false));
}

// Paints in the poster's own units, enlarged by PosterScale, so the size of the result does not
// depend on the screen's scale or on how the widget is shown. The parts are painted from back to
// front.
QPixmap ShareNoticeWidget::renderPoster() const
{
    QPixmap poster(PosterSize * PosterScale);
    poster.setDevicePixelRatio(1.0);
    // A new pixmap has undefined contents, so it is filled before anything is drawn.
    poster.fill(Qt::white);
    QPainter painter(&poster);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // Drawn before scale() because poster.rect() is already in image pixels; all that follows is
    // in poster units.
    painter.drawPixmap(poster.rect(), QPixmap(BackgroundImage));
    painter.scale(PosterScale, PosterScale);
    const int textFlags = Qt::AlignLeft | Qt::AlignTop;

    painter.setFont(titleFont());
    painter.setPen(QColor(QStringLiteral("#232323")));
    painter.drawText(TitleRect, textFlags, titleText(painter.fontMetrics(), TitleRect.width()));

    painter.setFont(smallFont());
    painter.setPen(QColor(QStringLiteral("#9198A6")));
    painter.drawText(GroupRect, textFlags, groupText(painter.fontMetrics(), GroupTextWidth));

    painter.setFont(contentFont());
    painter.setPen(QColor(QStringLiteral("#3C3F49")));
    const QStringList lines = contentLines(contentFont(), ContentLineWidth);
    for (int i = 0; i < lines.size(); ++i) {
        const QRect slot(ContentRect.left(), ContentRect.top() + i * ContentLineHeight, ContentRect.width(),
                         ContentLineHeight);
        painter.drawText(slot, textFlags, lines.at(i));
    }

    painter.drawPixmap(MaskRect, QPixmap(MaskImage));
    KivChat::renderSvg(&painter, HandImage, HandRect);
    painter.setFont(smallFont());
    painter.setPen(QColor(QStringLiteral("#9198A6")));
    painter.drawText(HintRect, textFlags, tr("ID_Notice_TipOpenNembrix"));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#EDEEF0")));
    // Eight pixels of the image.
    painter.drawRoundedRect(QrBoxRect, 8.0 / PosterScale, 8.0 / PosterScale);
    // Without a code the box stays empty. With one, smoothing is turned off so that the edges of
    // its squares stay sharp when it is scaled to 60 units.
    if (!m_qrPixmap.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawPixmap(QrCodeRect, m_qrPixmap);
    }

    painter.setFont(contentFont());
    painter.setPen(QColor(QStringLiteral("#555C6A")));
    painter.drawText(ScanHintRect, textFlags, tr("ID_Notice_ScanQrCode"));
    // The painter has to finish before the pixmap it draws on is handed out.
    painter.end();
    return poster;
}

void ShareNoticeWidget::onClickCopyQrCodeBtn()
{
    QGuiApplication::clipboard()->setImage(renderPoster().toImage(), QClipboard::Clipboard);
    SimpleMessagePopup::popupSimpleMessage(tr("ID_Copied"), this, 0);
}

QString ShareNoticeWidget::posterFileName()
{
    QString name = KivEngine::CoreEngine::instance()->myNickname();
    // The star and, below, both slashes become their full-width forms, which look alike but have
    // no special meaning in a path.
    name.replace(QLatin1Char('*'), QChar(0xFF0A));
    // A nickname stays one file name: its slashes never make folders.
    name.replace(QLatin1Char('/'), QChar(0xFF0F));
    name.replace(QLatin1Char('\\'), QChar(0xFF3C));
    // Both values go into one arg() call, so a "%2" inside the nickname is not taken for the place
    // of the time. Times go down to the second: another save within the same one proposes the same
    // name.
    return QStringLiteral("nembrixqr_%1_%2.jpg")
        .arg(name, KivEngine::CoreEngine::instance()->currentDateTime().toLocalTime().toString(
                       QStringLiteral("yyyy-MM-dd_hhmmss")));
}

void ShareNoticeWidget::onClickSaveQrCodeBtn()
{
    KivSettings *settings = KivSettings::instance(QString());
    const QString proposed = settings->getSaveAsFilesPath() + QLatin1Char('/') + posterFileName();
    const QString chosen = KivModal::getSaveFileName(this, tr("ID_SaveFile"), proposed,
                                                     tr("ID_UserQRCode_JpgFiles") + QStringLiteral(" (*.jpg)"));
    if (chosen.isEmpty())
        return;
    const QString title = KivUtils::getMessageBoxTitle(QMessageBox::Information);
    QString error;
    if (!KivUtils::folderIsWriteable(chosen, error)) {
        ThemeMessageBox<1>::information(this, title, error, KivMessageBox::Ok, KivMessageBox::NoButton);
        return;
    }
    // A name without a picture suffix is still saved as the JPEG the dialog offered.
    const QByteArray suffix = QFileInfo(chosen).suffix().toLower().toLatin1();
    // A null format lets Qt choose by suffix: "a.png" is written as PNG. With "a" or "a.2" the
    // suffix names no picture format, so JPG is forced while the name stays as chosen. The suffix
    // is lowered above because Qt lists its formats in lower case.
    const char *format = QImageWriter::supportedImageFormats().contains(suffix) ? nullptr : "JPG";
    if (!renderPoster().save(chosen, format)) {
        qWarning() << "notice poster not saved, suffix length" << suffix.size();
        ThemeMessageBox<1>::information(this, title, tr("ID_UserQRCode_PictureSaveFailed"), KivMessageBox::Ok,
                                        KivMessageBox::NoButton);
        return;
    }
    // Reached only when the picture was written, so a failed save leaves the remembered path as it
    // was.
    settings->setSaveAsFilesPath(chosen);
    SimpleMessagePopup::popupSimpleMessage(tr("ID_UserQRCode_PictureSaved"), this, 0);
}

bool ShareNoticeWidget::isWaiting() const
{
    return !m_waitingSpinner.isNull();
}

// The timer and the indicator are made and dropped as a pair: hideWaiting() uses the timer without
// a test once the indicator is there. The timeout is read here, so a changed value counts from the
// next wait.
void ShareNoticeWidget::createWaitingSpinner(QWidget *parent)
{
    m_waitingSpinner = KivChat::createBusyIndicator(parent);
    m_waitingTimer = new QTimer(this);
    m_waitingTimer->setSingleShot(true);
    m_waitingTimer->setInterval(m_waitingTimeoutMs);
    // The timeout only takes the indicator down; the request goes on, and a late reply is still
    // handled.
    connect(m_waitingTimer, &QTimer::timeout, this, &ShareNoticeWidget::hideWaiting);
}

void ShareNoticeWidget::showWaiting(QString text, QWidget *parent)
{
    // A second request's indicator takes the place of the first's.
    hideWaiting();
    createWaitingSpinner(parent);
    m_waitingSpinner->stop();
    m_waitingSpinner->setText(text, true);
    m_waitingSpinner->start();
    m_waitingTimer->start();
}

void ShareNoticeWidget::hideWaiting()
{
    // A reply after the timeout, or the first showWaiting(), finds no indicator and has nothing to
    // take down.
    if (!m_waitingSpinner)
        return;
    if (m_waitingTimer->isActive())
        m_waitingTimer->stop();
    KivChat::dismissBusyIndicator(m_waitingSpinner);
    // Deleted later, not at once, because this method can be running from the timer's own timeout
    // signal.
    m_waitingTimer->deleteLater();
    m_waitingSpinner = nullptr;
    m_waitingTimer = nullptr;
}
