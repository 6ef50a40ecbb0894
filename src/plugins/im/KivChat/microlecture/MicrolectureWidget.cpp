/*
 * Drives one tab's web page in both directions. The constructor registers the bridge and connects
 * the signals that the tab's type needs, while the first refresh starts the load. News from the
 * store is first kept in a field and then announced to the page through callPage, which goes
 * through the bridge. Addresses coming in the other way, from callers or from the page, must pass
 * isServiceAddress before they are loaded or handed to ImSignalObject.
 */
#include "microlecture/MicrolectureWidget.h"

#include "microlecture/MicrolectureManager.h"
#include "microlecture/MicrolectureWebBridge.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>

#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtDebug>

namespace {

const QString BridgeName = QStringLiteral("myMicrolecture");
// The service's page links open as the host's browser policy 3 says.
constexpr int OpenLinkPolicy = 3;

// The three tabs are routes of one web page and differ only after the '#'. A value outside the
// enum gives an empty path.
QString tabPath(MicrolectureWidget::LectureTabType type)
{
    switch (type) {
    case MicrolectureWidget::Management:
        return QStringLiteral("/client/pages/microlecture/im/#/");
    case MicrolectureWidget::Favorites:
        return QStringLiteral("/client/pages/microlecture/im/#/collect");
    case MicrolectureWidget::LocalDraft:
        return QStringLiteral("/client/pages/microlecture/im/#/drafts");
    }
    return QString();
}

QString underWebBase(const QString &path)
{
    // The base address is asked for on every call, so a changed base takes effect with the next
    // load.
    return KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(), path);
}

// "<width>*<height>"; anything with fewer parts asks for the default size.
QSize subWidgetSize(const QString &size)
{
    if (size.isEmpty())
        return MicrolectureWidget::DefaultSubWidgetSize;
    // "800*600" gives 800 x 600; parts after the second are ignored, so "800*600*2" gives the
    // same.
    const QStringList parts = size.split(QLatin1Char('*'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2) {
        qInfo() << "micro-lecture page: a window size without '*', length" << size.size() << "- the default size";
        return MicrolectureWidget::DefaultSubWidgetSize;
    }
    return QSize(parts.at(0).toInt(), parts.at(1).toInt());
}

} // namespace

MicrolectureWidget::MicrolectureWidget(LectureTabType type, QWidget *parent)
    : MicrolectureBaseWidget(parent)
    , m_tabType(type)
{
    setObjectName(QStringLiteral("MicrolectureWidget"));
    // The parent matters twice: it owns the bridge, and openSubWidget casts it back to this class
    // to hand on a request.
    auto *bridge = new MicrolectureWebBridge(m_webView, this);
    m_webBridge = bridge;
    m_webView->registerObject(bridge, BridgeName);
    m_webView->webPage()->setOpenLinkPolicy(OpenLinkPolicy);
    m_webView->setTheme(KivWebView::Light);
    m_webView->page()->setBackgroundColor(QColor(243, 243, 243, 255));

    auto &store = MicrolectureManager::instance();
    if (type == Management)
        connect(m_webView, &KivWebView::signalPageLoadFinished, this, [this]() { emit pageLoadFinished(); });
    if (type == Management || type == Favorites) {
        connect(ImSignalObject::instance(), &ImSignalObject::refreshMicrolecture, this,
                &MicrolectureWidget::refreshMicrolecture);
        // The signal is picked by its full argument list, which must stay in step with
        // onUpdateUploadInfo.
        connect(&store,
                qOverload<int, QString, bool, qulonglong>(&MicrolectureManager::updateUploadInfo), this,
                &MicrolectureWidget::onUpdateUploadInfo);
        shareThroughHostTool();
    }
    if (type == LocalDraft) {
        connect(&store, &MicrolectureManager::reloadDraftList, this,
                [this]() { callPage(QStringLiteral("reloadDraftsList")); });
        connect(&store, &MicrolectureManager::updateDraftList, this, &MicrolectureWidget::onUpdateDraftList);
    }
}

MicrolectureWidget::~MicrolectureWidget() = default;

QString MicrolectureWidget::tabAddress() const
{
    return underWebBase(tabPath(m_tabType));
}

void MicrolectureWidget::refreshWebpage(const QString &url)
{
    if (url.isEmpty()) {
        // Without an address or a finished load there is no page in which refresh() could run, so
        // the tab's own page is loaded instead.
        if (m_webView->url().isEmpty() || !m_webView->isLoadedFinished())
            reloadMicrolecture();
        else
            runJs(QStringLiteral("refresh()"));
        return;
    }
    // The check below is made on the joined address, since that is what gets loaded, and not on
    // the text passed in.
    const QUrl address(underWebBase(url), QUrl::TolerantMode);
    // The address may come from a message: never a page off the service's site.
    if (!KivWebView::isServiceAddress(address)) {
        qWarning() << "micro-lecture page: an address off the service's site, length" << url.size() << "- not loaded";
        return;
    }
    m_webView->load(address, QString());
}

// Goes back to the tab's own address, leaving a collection opened through refreshWebpage, whereas
// reload() stays at the current address.
void MicrolectureWidget::reloadMicrolecture()
{
    m_webView->resetLoadedFinishedFlag();
    initUrl();
}

void MicrolectureWidget::initUrl()
{
    // Until the new load finishes, an empty refresh must load again and not run a script in a page
    // that is going away.
    m_webView->resetLoadedFinishedFlag();
    m_webView->load(QUrl(tabAddress(), QUrl::TolerantMode), QString());
}

QString MicrolectureWidget::webUrl() const
{
    return m_webView->url().toString();
}

void MicrolectureWidget::reload()
{
    m_webView->reload();
}

void MicrolectureWidget::openSubWidget(int widgetType, QString url, QString size)
{
    // The address is taken as the page gives it; the web base is not put in front as in
    // refreshWebpage.
    if (!KivWebView::isServiceAddress(QUrl(url, QUrl::TolerantMode))) {
        qWarning() << "micro-lecture page: a window for an address off the service's site refused, type"
                   << widgetType << "length" << url.size();
        return;
    }
    auto *bus = ImSignalObject::instance();
    emit bus->openMicrolectureSubWidget(widgetType, url, subWidgetSize(size), 0, nullptr);
}

void MicrolectureWidget::refreshMicrolecture()
{
    callPage(QStringLiteral("reloadMainWidget"));
}

void MicrolectureWidget::onReloadBtnClick()
{
    m_webView->reload();
}

void MicrolectureWidget::onUpdateDraftList(QString draftList)
{
    // Only keeps the text. The call into the page comes with the store's separate reloadDraftList
    // signal.
    m_draftList = draftList;
}

void MicrolectureWidget::onUpdateUploadInfo(int uploadStatus, QString uploadList, bool newRecord,
                                            qulonglong collectionId)
{
    // The list is stored before the page is called, so a page that reads it in answer finds the
    // new one.
    m_uploadList = uploadList;
    // A finished upload makes the page reload its list; any other status only reports progress. A
    // new record adds a second call after this one.
    callPage(uploadStatus == MicrolectureInfo::Uploaded ? QStringLiteral("reloadMicrolectureList")
                                                        : QStringLiteral("uploadProgress"));
    if (!newRecord)
        return;
    // The id travels as text because JavaScript numbers are exact only up to 2^53:
    // 9007199254740993 would arrive as 9007199254740992. Id 42 is sent as {"collectionId":"42"}.
    const QJsonObject record{{QStringLiteral("collectionId"), QString::number(collectionId)}};
    callPage(QStringLiteral("newRecord"), QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

void MicrolectureWidget::callPage(const QString &function, const QString &argument)
{
    // A page never loaded reads the lists when it loads.
    if (m_webView->url().isEmpty())
        return;
    if (m_webBridge)
        m_webBridge->callJs(function, argument);
}
