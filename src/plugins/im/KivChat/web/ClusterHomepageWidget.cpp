#include "web/ClusterHomepageWidget.h"

#include "common/ScriptString.h"
#include "common/ServicePageView.h"
#include "common/WindowButtonStyle.h"
#include "web/ClusterHomepageWebBridge.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/FramelessManager.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QDir>
#include <algorithm>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int TitleHeight = 48;
constexpr int LoadTimeoutMs = 300000;
constexpr int TipMs = 3000;
constexpr int OpenLinkPolicy = 2;
constexpr int BrowserType = 1;
constexpr int PopupNonClientHeight = 100;

// A JSON argument of the page: the object it holds, or an empty one.
QJsonObject jsonArgument(const QString &paramJson)
{
    return QJsonDocument::fromJson(paramJson.toUtf8()).object();
}

// A value of the page's argument as text (a number becomes its decimal text).
QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString();
}

QString nameJson(const ClusterInfoPtr &info)
{
    const QJsonObject name{{QStringLiteral("name"), info ? info->name : QString()}};
    return QString::fromUtf8(QJsonDocument(name).toJson(QJsonDocument::Compact));
}

// The last part of the page's file name only: the page never picks the folder.
QString downloadName(const QUrl &url)
{
    QString name = url.fileName(QUrl::FullyDecoded);
    name = name.mid(name.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\]"))) + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.clear();
    return name;
}

QPushButton *toolButton(const QString &name, const QString &tip, const QString &images, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFixedSize(30, 24);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(KivChat::windowButtonStyle(images));
    return button;
}

} // namespace

ClusterHomepageWidget::ClusterHomepageWidget(HomepageDisplayType type, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(createWebPage());
    m_stack->addWidget(createLoadFailedPage());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);

    if (m_type == Popup) {
        createToolbar();
        resize(826, 565);
        setMinimumSize(450, 300);
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        FramelessManager::instance()->addFramelessWidget(this, TitleHeight);
        setObjectName(QStringLiteral("MainWindowWindow"));
        m_webView->captureNonClientArea(PopupNonClientHeight, QString());
    }
    connect(ContactsEngine::instance(), &ContactsEngine::updateClusterInfo, this,
            &ClusterHomepageWidget::onUpdateClusterInfo);
}

QWidget *ClusterHomepageWidget::createWebPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_type == Popup) {
        auto *titleBar = new QWidget(page);
        titleBar->setObjectName(QStringLiteral("titleWidget"));
        titleBar->setFixedHeight(TitleHeight);
        titleBar->setStyleSheet(QStringLiteral("QWidget#titleWidget{background: #FFFFFF;}"));
        auto *titleLayout = new QHBoxLayout(titleBar);
        titleLayout->setSpacing(0);
        titleLayout->setContentsMargins(24, 10, 0, 10);
        m_titleLabel = new QLabel(titleBar);
        m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
        m_titleLabel->setStyleSheet(
            QStringLiteral("QLabel#titleLabel{background:transparent; border: none; font-size: 16px; "
                           "color: #242B37; text-align: left; font-weight:500;}"));
        titleLayout->addWidget(m_titleLabel);
        titleLayout->addStretch();
        auto *line = new QFrame(page);
        line->setObjectName(QStringLiteral("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("border: 1px solid #F2F2F2;"));
        layout->addWidget(titleBar);
        layout->addWidget(line);
    }
    m_webView = new KivWebView(this);
    KivChat::setUpServicePageView(m_webView, OpenLinkPolicy, BrowserType);
    connect(m_webView->webPage(), &QCefWebPage::loadFinished, this, &ClusterHomepageWidget::onLoadFinished);
    connect(m_webView->webPage(), &QCefWebPage::triggerDownload, this, &ClusterHomepageWidget::onTriggerDownload);
    m_bridge = new ClusterHomepageWebBridge(m_webView, this);
    m_webView->registerObject(m_bridge, QStringLiteral("creation"));
    layout->addWidget(m_webView);
    return page;
}

QWidget *ClusterHomepageWidget::createLoadFailedPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("emptyWidget"));
    page->setStyleSheet(QStringLiteral("QWidget#emptyWidget{background:#FFFFFF;}"));
    m_loadFailedContent = new QWidget(page);
    auto *content = new QVBoxLayout(m_loadFailedContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    auto *icon = new QLabel(m_loadFailedContent);
    icon->setObjectName(QStringLiteral("loadFailIconLabel"));
    icon->setFixedSize(150, 150);
    icon->setStyleSheet(QStringLiteral("QLabel#loadFailIconLabel{background: transparent;padding:0px;margin:0px;"
                                       "border-image:url(':/chat/images/chat/notice_empty@2x.png');}"));
    auto *failed = new QLabel(tr("ID_Assistant_LoadFailed"), m_loadFailedContent);
    failed->setObjectName(QStringLiteral("loadFaileLabel"));
    failed->setFixedHeight(22);
    failed->setStyleSheet(QStringLiteral("QLabel#loadFaileLabel{background:transparent;font-size: 15px;"
                                         "color: #252B36; text-align: center; font-weight:500;}"));
    auto *check = new QLabel(tr("ID_Notice_CheckNetwork"), m_loadFailedContent);
    check->setObjectName(QStringLiteral("checkNetworkLabel"));
    check->setFixedHeight(22);
    check->setStyleSheet(QStringLiteral("QLabel#checkNetworkLabel{background:transparent;font-size: 13px;"
                                        "color: #7A7D82; text-align: center; font-weight:400;}"));
    auto *refresh = new QPushButton(tr("ID_Refresh"), m_loadFailedContent);
    refresh->setObjectName(QStringLiteral("refreshBtn"));
    refresh->setFixedHeight(30);
    refresh->setMinimumWidth(78);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setStyleSheet(QStringLiteral(
        "QPushButton#refreshBtn{background:#009265;border-radius:4px;font-size:14px;color:#FFFFFF;}"
        "QPushButton#refreshBtn:hover{background:#0C8962;}QPushButton#refreshBtn:pressed{background:#00835A;}"
        "QPushButton#refreshBtn:disabled{background:#98CBBB;}"));
    connect(refresh, &QPushButton::clicked, this, &ClusterHomepageWidget::onClickedReloadBtn);
    content->addWidget(icon, 0, Qt::AlignHCenter);
    content->addWidget(failed, 0, Qt::AlignHCenter);
    content->addWidget(check, 0, Qt::AlignHCenter);
    content->addSpacing(10);
    content->addWidget(refresh, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(2);
    layout->addWidget(m_loadFailedContent);
    layout->addStretch(3);
    m_loadFailedContent->hide();
    return page;
}

void ClusterHomepageWidget::createToolbar()
{
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("toolbarWidget"));
    m_toolbar->setAttribute(Qt::WA_TranslucentBackground);
    m_toolbar->setFixedSize(168, 24);
    auto *layout = new QHBoxLayout(m_toolbar);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *minButton = toolButton(QStringLiteral("minButton"), tr("ID_min"), QStringLiteral("min"), m_toolbar);
    m_maxButton = toolButton(QStringLiteral("maxButton"), tr("ID_max"), QStringLiteral("max1"), m_toolbar);
    auto *closeButton = toolButton(QStringLiteral("closeButton"), tr("ID_Close"), QStringLiteral("close"), m_toolbar);
    connect(minButton, &QPushButton::clicked, this, &ClusterHomepageWidget::onShowMinimized);
    connect(m_maxButton, &QPushButton::clicked, this, &ClusterHomepageWidget::onShowMaximized);
    connect(closeButton, &QPushButton::clicked, this, &ClusterHomepageWidget::onCloseWidget);
    layout->addStretch();
    layout->addWidget(minButton);
    layout->addWidget(m_maxButton);
    layout->addWidget(closeButton);
    layout->addSpacing(14);
    m_toolbar->raise();
}

void ClusterHomepageWidget::reset(const ClusterID &id, const QString &url)
{
    const ClusterInfoPtr info = id.id() == 0 ? nullptr : ContactsEngine::instance()->clusterInfo(id, false);
    if (!info) {
        qWarning() << "homepage for a class the engine does not know:" << id.toString();
        return;
    }
    m_clusterId = id;
    startLoading();
    const QString address = m_type == Embedded
        ? KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(),
                                QStringLiteral("/client/basic/creation/doc/%1/%2/classgroup")
                                    .arg(info->schoolId)
                                    .arg(id.id()))
        : url;
    m_webView->resetLoadedFinishedFlag();
    m_webView->load(QUrl(address, QUrl::TolerantMode), QString());
}

void ClusterHomepageWidget::setTitle(const QString &title)
{
    m_title = title;
    showTitle();
}

int ClusterHomepageWidget::currentPage() const
{
    return m_stack->currentIndex();
}

bool ClusterHomepageWidget::isLoading() const
{
    return m_loadingTimer && m_loadingTimer->isActive();
}

void ClusterHomepageWidget::shareToIm(QString paramJson)
{
    const QJsonObject param = jsonArgument(paramJson);
    const QJsonObject card{
        {QStringLiteral("title"), textOf(param, "title")},
        {QStringLiteral("des"), QString()},
        {QStringLiteral("url"), textOf(param, "url")},
        {QStringLiteral("classId"), textOf(param, "classId")},
        {QStringLiteral("schoolId"), textOf(param, "schoolId")},
        {QStringLiteral("collectionId"), textOf(param, "collectionId")},
    };
    ChatEngine::instance()->sendCustomMsg(int(ChatMsgType::ClusterHomepage), m_clusterId,
                                          QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact)),
                                          QString(), {}, 0);
    SimpleMessagePopup::popupSimpleMessage(tr("ID_CloudSpace_TransmitSuccessTip"), this, TipMs);
}

void ClusterHomepageWidget::popupWindow(QString paramJson)
{
    const QString url = textOf(jsonArgument(paramJson), "url");
    // The pop-up gets this page's bridge: only the service's own pages may have one.
    if (!KivWebView::isServiceAddress(QUrl(url, QUrl::TolerantMode))) {
        qWarning() << "homepage pop-up refused: not a page of the service, address length" << url.size();
        return;
    }
    auto *bus = ImSignalObject::instance();
    emit bus->signalPopupClusterHomepage(m_clusterId, url);
}

QString ClusterHomepageWidget::getCourseName()
{
    return nameJson(ContactsEngine::instance()->clusterInfo(m_clusterId, false));
}

void ClusterHomepageWidget::changeTitle(QString title)
{
    auto *bus = ImSignalObject::instance();
    emit bus->signalClusterHomepageTitleChanged(m_clusterId, textOf(jsonArgument(title), "title"));
}

void ClusterHomepageWidget::notifyDocCreated(bool isCreate)
{
    if (isCreate)
        emit clusterHomepageCreated();
}

void ClusterHomepageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_type != Popup)
        return;
    showTitle();
    m_toolbar->move(width() - m_toolbar->width(), (TitleHeight - m_toolbar->height()) / 2);
    m_toolbar->raise();
}

void ClusterHomepageWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_type != Popup || event->type() != QEvent::WindowStateChange)
        return;
    const bool maximized = windowState() == Qt::WindowMaximized;
    const QString images = maximized ? QStringLiteral("max2") : QStringLiteral("max1");
    m_maxButton->setToolTip(maximized ? tr("ID_Restore") : tr("ID_max"));
    m_maxButton->setStyleSheet(KivChat::windowButtonStyle(images));
    m_maxButton->setProperty("maximizedLook", maximized);
    m_maxButton->update();
}

void ClusterHomepageWidget::onShowMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void ClusterHomepageWidget::onShowMinimized()
{
    showMinimized();
}

void ClusterHomepageWidget::onCloseWidget()
{
    close();
}

void ClusterHomepageWidget::onClickedReloadBtn()
{
    startLoading();
    m_loadFailedContent->hide();
    m_webView->reload();
}

void ClusterHomepageWidget::onLoadFinished(bool ok)
{
    stopLoading();
    m_stack->setCurrentIndex(ok ? 0 : 1);
    m_loadFailedContent->setVisible(!ok);
}

void ClusterHomepageWidget::onUpdateClusterInfo(const std::vector<ClusterID> &clusters)
{
    if (std::find(clusters.begin(), clusters.end(), m_clusterId) == clusters.end())
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    if (!info)
        return;
    m_webView->webPage()->runJavaScript(QStringLiteral("window.kivClientAPI.callback('changeCourseName', %1)")
                                            .arg(KivChat::scriptString(nameJson(info))));
}

void ClusterHomepageWidget::onTriggerDownload(QString url)
{
    const QUrl address(url, QUrl::TolerantMode);
    qInfo() << "Save File: " << address.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    KivSettings *settings = KivSettings::instance(QString());
    const QString folder = settings->getSaveAsFilesPath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    const QString fileName = downloadName(address);
    const QString proposed = KivUtils::handleSameFileName(folder + QLatin1Char('/') + fileName, false);
    const QString suffix = QFileInfo(fileName).suffix();
    const QString extension = !suffix.isEmpty() && !KivUtils::isNumber(suffix) ? suffix : QString();
    const QString filter = tr("ID_XFiles").arg(extension)
        + (extension.isEmpty() ? QStringLiteral(" (*)") : QStringLiteral(" (*.%1)").arg(extension))
        + QStringLiteral(";;") + tr("ID_AllFiles").arg(extension) + QStringLiteral(" (*)");
    QString path = KivModal::getSaveFileName(this, tr("ID_SaveFile"), proposed, filter);
    if (path.isEmpty())
        return;
    settings->setSaveAsFilesPath(path);
    if (!extension.isEmpty() && QFileInfo(path).suffix() != extension)
        path += QLatin1Char('.') + extension;
    emit FileTransferState::instance()->signalAddDownloadFile(url, path, QString(), 0, QString(), QString());
}

void ClusterHomepageWidget::startLoading()
{
    stopLoading();
    m_spinner = new WaitingSpinnerWidget(this, true, false);
    m_spinner->setInnerRadius(4);
    m_spinner->setLineLength(15);
    m_spinner->setLineWidth(6);
    m_spinner->setBorderRaius(4.0);
    m_spinner->setOpacity(0.5);
    m_loadingTimer = new QTimer(this);
    m_loadingTimer->setSingleShot(true);
    m_loadingTimer->setInterval(LoadTimeoutMs);
    connect(m_loadingTimer, &QTimer::timeout, this, &ClusterHomepageWidget::stopLoading);
    m_spinner->setText(tr("ID_Requesting"), true);
    m_spinner->start();
    m_loadingTimer->start();
}

void ClusterHomepageWidget::stopLoading()
{
    if (m_loadingTimer && m_loadingTimer->isActive())
        m_loadingTimer->stop();
    if (m_spinner) {
        m_spinner->stop();
        m_spinner->update();
    }
    delete m_spinner;
    m_spinner = nullptr;
    if (m_loadingTimer)
        m_loadingTimer->deleteLater();
    m_loadingTimer = nullptr;
}

void ClusterHomepageWidget::showTitle()
{
    if (!m_titleLabel)
        return;
    const int width = this->width() - (m_toolbar ? m_toolbar->width() : 0) - 40;
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, qMax(0, width)));
}
