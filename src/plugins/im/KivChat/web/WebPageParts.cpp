/*
 * Makes the shared pieces of the web page windows: title bar, window buttons, load-failed page and
 * the saving of downloads. The functions keep no state; widgets belong to the parent passed in,
 * and layouts or inner widgets the caller must fill or switch come back through out parameters,
 * which must not be null. Callers connect the window buttons themselves.
 */
#include "web/WebPageParts.h"

#include "common/SaveAsPath.h"
#include "common/Translate.h"
#include "common/WindowButtonStyle.h"

#include <KivTransferEngine/FileTransferState.h>
#include <KivUtils/KivUtils.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

namespace KivChat::WebPageParts {

namespace {

constexpr int TitleBarHeight = 48;

// The page's file name, made safe: the page never picks the folder.
QString downloadName(const QUrl &url)
{
    // Full decoding can bring separators into the name, as "a%2Fb.txt" becomes "a/b.txt", so the
    // escaping has to come after it.
    return KivUtils::toPathEscaped(url.fileName(QUrl::FullyDecoded));
}

// look is pasted into the middle of the rule, so it must be complete declarations, each ending in
// a semicolon. The object name is the rule's selector, which keeps the style to this label.
QLabel *textLabel(const QString &name, const QString &text, const QString &look, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFixedHeight(22);
    label->setStyleSheet(QStringLiteral("QLabel#%1{background:transparent;%2text-align: center;}").arg(name, look));
    return label;
}

} // namespace

QPushButton *windowButton(const QString &name, const QString &tip, const QString &images, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFixedSize(30, 24);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(windowButtonStyle(images));
    return button;
}

// The layout comes back empty for the caller to fill. Three window buttons of 30 with gaps of 2
// take 94 of the 168, so a stretch added first pushes them to the right.
QWidget *createToolbar(QWidget *parent, QHBoxLayout **layout)
{
    auto *toolbar = new QWidget(parent);
    toolbar->setObjectName(QStringLiteral("toolbarWidget"));
    toolbar->setAttribute(Qt::WA_TranslucentBackground);
    toolbar->setFixedSize(168, 24);
    *layout = new QHBoxLayout(toolbar);
    (*layout)->setSpacing(2);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return toolbar;
}

// Appends the buttons in the order minimize, maximize, close, after whatever the layout already
// holds.
WindowButtons addWindowButtons(QHBoxLayout *layout, QWidget *toolbar)
{
    WindowButtons buttons;
    buttons.min = windowButton(QStringLiteral("minButton"), trId("ID_min"), QStringLiteral("min"), toolbar);
    buttons.max = windowButton(QStringLiteral("maxButton"), trId("ID_max"), QStringLiteral("max1"), toolbar);
    buttons.close = windowButton(QStringLiteral("closeButton"), trId("ID_Close"), QStringLiteral("close"), toolbar);
    layout->addWidget(buttons.min);
    layout->addWidget(buttons.max);
    layout->addWidget(buttons.close);
    return buttons;
}

void showMaximizeLook(QPushButton *maxButton, Qt::WindowStates states)
{
    // An exact comparison: a window both minimized and maximized has two flags set and gets the
    // normal look.
    const bool maximized = states == Qt::WindowMaximized;
    maxButton->setToolTip(maximized ? trId("ID_Restore") : trId("ID_max"));
    maxButton->setStyleSheet(windowButtonStyle(maximized ? QStringLiteral("max2") : QStringLiteral("max1")));
    // Leaves the current look readable from outside as a property, without comparing style sheets.
    maxButton->setProperty("maximizedLook", maximized);
    maxButton->update();
}

// The left margin of 24 insets the title, while the right one is 0; vertical margins of 10 leave
// 28 of the 48 for the content.
QWidget *createTitleBar(QWidget *parent, QHBoxLayout **layout)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("titleWidget"));
    bar->setFixedHeight(TitleBarHeight);
    bar->setStyleSheet(QStringLiteral("QWidget#titleWidget{background: #FFFFFF;}"));
    *layout = new QHBoxLayout(bar);
    (*layout)->setContentsMargins(24, 10, 0, 10);
    (*layout)->setSpacing(0);
    return bar;
}

QLabel *createTitleLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("titleLabel"));
    label->setStyleSheet(QStringLiteral("QLabel#titleLabel{background:transparent; border: none; font-size: 16px; "
                                        "color: #242B37; text-align: left; font-weight:500;}"));
    return label;
}

QFrame *createTitleLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("border: 1px solid #F2F2F2;"));
    return line;
}

// Returns the whole page and, through content, the inner part with icon, texts and button. The two
// are separate so that a caller can keep the white page on screen while the content is hidden, as
// during a reload.
QWidget *createLoadFailedPage(QWidget *parent, QWidget **content, const std::function<void()> &refresh)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("emptyWidget"));
    page->setStyleSheet(QStringLiteral("QWidget#emptyWidget{background:#FFFFFF;}"));
    auto *holder = new QWidget(page);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *icon = new QLabel(holder);
    icon->setObjectName(QStringLiteral("loadFailIconLabel"));
    icon->setFixedSize(150, 150);
    icon->setStyleSheet(QStringLiteral("QLabel#loadFailIconLabel{background: transparent;padding:0px;margin:0px;"
                                       "border-image:url(':/chat/images/chat/notice_empty@2x.png');}"));
    auto *failed = textLabel(QStringLiteral("loadFaileLabel"), trId("ID_Assistant_LoadFailed"),
                             QStringLiteral("font-size: 15px;color: #252B36;font-weight:500;"), holder);
    auto *check = textLabel(QStringLiteral("checkNetworkLabel"), trId("ID_Notice_CheckNetwork"),
                            QStringLiteral("font-size: 13px;color: #7A7D82;font-weight:400;"), holder);
    auto *button = new QPushButton(trId("ID_Refresh"), holder);
    button->setObjectName(QStringLiteral("refreshBtn"));
    button->setFixedHeight(30);
    button->setMinimumWidth(78);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton#refreshBtn{background:#009265;border-radius:4px;font-size:14px;color:#FFFFFF;}"
        "QPushButton#refreshBtn:hover{background:#0C8962;}QPushButton#refreshBtn:pressed{background:#00835A;}"
        "QPushButton#refreshBtn:disabled{background:#98CBBB;}"));
    // The lambda holds its own copy of refresh, so the caller may pass a temporary. Whatever
    // refresh captures must live as long as the button can be clicked.
    QObject::connect(button, &QPushButton::clicked, holder, [refresh]() { refresh(); });
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(failed, 0, Qt::AlignHCenter);
    column->addWidget(check, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(button, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretches of 2 and 3 set the content a little above the middle: of 500 spare pixels, 200 go
    // above and 300 below.
    layout->addStretch(2);
    layout->addWidget(holder);
    layout->addStretch(3);
    // Explicitly hidden, so showing the page does not reveal it; the caller has to show content
    // when a load fails.
    holder->hide();
    *content = holder;
    return page;
}

// Asks where to save, offering the name from the address, and hands the download to the transfer
// engine by signal; nothing is fetched here.
void saveDownload(QWidget *parent, const QString &url)
{
    const QUrl address(url, QUrl::TolerantMode);
    // Query and user info are left out of the log because they can carry credentials.
    qInfo() << "Save File: " << address.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    const QString path = chooseSaveAsPath(parent, downloadName(address));
    // An empty path means no target was chosen, so no download is queued.
    if (path.isEmpty())
        return;
    emit FileTransferState::instance()->signalAddDownloadFile(url, path, QString(), 0, QString(), QString());
}

} // namespace KivChat::WebPageParts
