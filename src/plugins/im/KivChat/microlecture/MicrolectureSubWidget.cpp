/*
 * Builds a window around the web view of its base class and runs its life from load to close. The
 * constructor sets up the frame, registers the bridge and then loads the address; the page calls
 * back through the bridge into closeWidget(), reloadMainWidget() and setSelectedCollection().
 * Closing a player takes two passes through closeEvent(), with m_isClosing remembering that the
 * page was already asked. The title area and toolbar exist for the player type alone, so the
 * methods that move them check for null.
 */
#include "microlecture/MicrolectureSubWidget.h"

#include "common/Translate.h"
#include "microlecture/MicrolectureRequest.h"
#include "microlecture/MicrolectureSubWebBridge.h"

#include <KivCommon/ImSignalObject.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/FramelessManager.h>

#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <limits>

using KivChat::trId;

namespace {

const QString BridgeName = QStringLiteral("myMicrolecture");
constexpr QSize ButtonSize(30, 24);
constexpr int ButtonSpacing = 2;
constexpr int RightSpacing = 14;
constexpr int ToolbarTop = 12;
// The strip that moves the window leaves its buttons' corner free.
constexpr int TitleAreaRightGap = 80;
constexpr int ShowDelayMs = 300;

QString buttonStyle(const QString &icon)
{
    return QStringLiteral("QPushButton{background: transparent; border: none; "
                          "image: url(':/chat/images/chat/%1_normal.svg');}"
                          "QPushButton:hover{image: url(':/chat/images/chat/%1_hover.svg');}"
                          "QPushButton:pressed{image: url(':/chat/images/chat/%1_pressed.svg');}")
        .arg(icon);
}

} // namespace

MicrolectureSubWidget::MicrolectureSubWidget(int type, QString url, QSize size, QWidget *parent)
    : MicrolectureBaseWidget(parent)
    , m_type(type)
    , m_url(url)
{
    setObjectName(QStringLiteral("MicrolectureSubWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    if (type == PlayerType) {
        setMinimumSize(PlayerSize);
        resize(PlayerSize);
        m_titleArea = new QWidget(this);
        m_titleArea->setObjectName(QStringLiteral("titleArea"));
        // Must come before the frame options, which take their title height from this widget (48
        // after this call).
        adjustTitleArea();
        initButtonArea();
        m_webView->setTheme(KivWebView::Light);
        m_webView->page()->setBackgroundColor(QColor(33, 33, 33, 255));
        shareThroughHostTool();
        // The window is not shown yet, so its handle is created here for the windowHandle() passed
        // to addWindow() below.
        FramelessManager::createWindowHandle(this);
        FramelessManager::Options options;
        options.titleHeight = m_titleArea->height();
        options.resizable = true;
        // The callback is handed to the frame manager and may run after the toolbar is gone, hence
        // the guarded pointer.
        const QPointer<QWidget> toolbar(m_toolbarWidget);
        options.isOnButtons = [toolbar](const QPoint &pos) { return toolbar && toolbar->geometry().contains(pos); };
        FramelessManager::instance()->addWindow(windowHandle(), options);
    } else {
        resize(size);
        m_webView->setTheme(KivWebView::Light);
    }

    // The bridge finds its window through its Qt parent, so the parent has to be this widget.
    auto *bridge = new MicrolectureSubWebBridge(m_webView, this);
    m_webBridge = bridge;
    m_webView->registerObject(bridge, BridgeName);
    m_mainLayout->update();
    loadUrl(url);
}

MicrolectureSubWidget::~MicrolectureSubWidget() = default;

void MicrolectureSubWidget::loadUrl(const QString &url)
{
    // Stored before the check, so url() returns a refused address too.
    m_url = url;
    const QUrl address(url, QUrl::TolerantMode);
    // User info and query are cut off so that they stay out of the log.
    qInfo().noquote() << "===microlecture sub widget print:"
                      << address.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    // The window's page reaches the whole micro-lecture bridge: only a page of the service.
    if (!KivWebView::isServiceAddress(address)) {
        qWarning() << "micro-lecture window: an address off the service's site, length" << url.size()
                   << "- not loaded";
        return;
    }
    m_webView->load(address, QString());
}

void MicrolectureSubWidget::initButtonArea()
{
    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), this);
    // A held key would otherwise send a second close(), which ends the player without waiting for
    // its page.
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    if (m_type != PlayerType)
        return;
    initToolbar();
    adjustButtonArea();
}

void MicrolectureSubWidget::initToolbar()
{
    m_toolbarWidget = new QWidget(this);
    m_toolbarWidget->setObjectName(QStringLiteral("toolbarWidget"));
    // Three buttons, two gaps and the free space at the right: 3 * 30 + 2 * 2 + 14 = 108 wide.
    m_toolbarWidget->setFixedSize(3 * ButtonSize.width() + 2 * ButtonSpacing + RightSpacing, ButtonSize.height());
    m_toolbarWidget->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(m_toolbarWidget);
    layout->setSpacing(ButtonSpacing);
    layout->setContentsMargins(0, 0, 0, 0);

    const auto makeButton = [this, layout](const QString &name, const char *tip, const QString &icon) {
        auto *button = new QPushButton(m_toolbarWidget);
        button->setObjectName(name);
        button->setFixedSize(ButtonSize);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(trId(tip));
        button->setStyleSheet(buttonStyle(icon));
        layout->addWidget(button);
        return button;
    };
    QPushButton *minButton = makeButton(QStringLiteral("minButton"), "ID_min", QStringLiteral("player_min"));
    m_maxButton = makeButton(QStringLiteral("maxButton"), "ID_max", QStringLiteral("player_max"));
    m_closeButton = makeButton(QStringLiteral("closeButton"), "ID_Close", QStringLiteral("player_close"));
    layout->addSpacing(RightSpacing);
    connect(minButton, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_maxButton, &QPushButton::clicked, this, &MicrolectureSubWidget::onMaxClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    m_toolbarWidget->raise();
}

void MicrolectureSubWidget::adjustTitleArea()
{
    if (!m_titleArea)
        return;
    m_titleArea->setGeometry(0, 0, width() - TitleAreaRightGap, TitleHeight);
    m_titleArea->raise();
}

void MicrolectureSubWidget::adjustButtonArea()
{
    if (m_type != PlayerType || !m_toolbarWidget)
        return;
    m_toolbarWidget->move(width() - m_toolbarWidget->width(), ToolbarTop);
    if (!m_toolbarWidget->isHidden())
        m_toolbarWidget->raise();
}

void MicrolectureSubWidget::resizeEvent(QResizeEvent *event)
{
    MicrolectureBaseWidget::resizeEvent(event);
    adjustTitleArea();
    // After the title area, as both raise themselves: at width 992 the title area ends at 912 and
    // the toolbar starts at 992 - 108 = 884, so the toolbar has to end up on top to receive its
    // clicks.
    adjustButtonArea();
}

void MicrolectureSubWidget::changeEvent(QEvent *event)
{
    // Reacting to the state change rather than to the button also covers a window maximized or
    // restored by the system.
    if (event->type() == QEvent::WindowStateChange)
        updateMaxButtonStyle();
    MicrolectureBaseWidget::changeEvent(event);
}

void MicrolectureSubWidget::updateMaxButtonStyle()
{
    if (!m_maxButton)
        return;
    if (windowState() == Qt::WindowMaximized) {
        m_maxButton->setToolTip(trId("ID_Restore"));
        m_maxButton->setStyleSheet(buttonStyle(QStringLiteral("player_restore")));
        return;
    }
    m_maxButton->setToolTip(trId("ID_max"));
    m_maxButton->setStyleSheet(buttonStyle(QStringLiteral("player_max")));
    // Drops the hover flag, so the redraw shows the normal icon and not the hover one when the
    // button has moved away from under the pointer.
    m_maxButton->setAttribute(Qt::WA_UnderMouse, false);
    m_maxButton->update();
}

// For the player, the first close only sets m_isClosing and asks the page; the next one, from the
// page or the user, is accepted and deletes the window (WA_DeleteOnClose). Other types are
// accepted at once.
void MicrolectureSubWidget::closeEvent(QCloseEvent *event)
{
    if (m_type == PlayerType && !m_isClosing) {
        // The page closes its player first, then calls closeWidget.
        m_isClosing = true;
        if (m_webBridge)
            m_webBridge->callJs(QStringLiteral("closePlayerWidget"), QString());
        event->ignore();
        return;
    }
    m_isClosing = false;
    event->accept();
}

void MicrolectureSubWidget::closeWidget(bool isClose)
{
    if (m_type != PlayerType) {
        emit signalClose();
        return;
    }
    // True marks the page as done, so close() is accepted even if no close was pending; with false
    // and none pending, closeEvent() asks the page first.
    if (isClose)
        m_isClosing = true;
    close();
}

void MicrolectureSubWidget::reloadMainWidget()
{
    emit ImSignalObject::instance()->refreshMicrolecture();
}

void MicrolectureSubWidget::setSelectedCollection(QString requestData, QString)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    // Id 0 passes; a missing, unreadable or too large one is refused.
    const std::optional<quint64> id = request.id("id");
    // The host carries the collection as an int: a larger id would name another collection.
    if (!id || *id > quint64(std::numeric_limits<int>::max())) {
        qWarning() << "micro-lecture window: a chosen collection whose id is not an int - not reported";
        return;
    }
    emit ImSignalObject::instance()->setCollectionInfo(int(*id), request.text("name"));
}

void MicrolectureSubWidget::onMaxClicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MicrolectureSubWidget::loadFinishedSlot(bool)
{
    // The load result is ignored, so a failed load shows the window as well. With this as context
    // the timer does nothing once the window is destroyed.
    QTimer::singleShot(ShowDelayMs, this, [this]() { show(); });
}
