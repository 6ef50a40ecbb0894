#pragma once

#include "kivchat_export.h"

#include <KivCommon/ImSignalObject.h>

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class AssistantHelpSharedWidget;
class AssistantHelpWebBridge;
class KivClustomNormalWidget;
class KivWebView;
class PageSpinner;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// The assistant's help centre: a frameless window with a title bar, a back button, a share
// button and the service's help pages. It keeps a history of the documents opened in it, each
// with its title and the addresses visited under it, which drives the back button and the title;
// it shows a load-failed page with refresh, saves the files a page offers, and opens the share
// pop-up. It deletes itself when closed. Only the service's own pages are loaded into it;
// other web addresses open in the system's browser, anything else is refused.
class KIVCHAT_EXPORT AssistantHelpWidget : public QWidget
{
    Q_OBJECT
public:
    struct HistoryEntry
    {
        QString title;
        QStringList urls;
    };

    explicit AssistantHelpWidget(HelpWidgetType widgetType, QWidget *parent = nullptr);

    // The help document of that number on the web base.
    void openHelpDoc(uint docId, const QString &title);
    // Any page of the service as a new history entry, with its title.
    void openUrl(const QString &url, const QString &title);

    HelpWidgetType widgetType() const { return m_widgetType; }
    KivWebView *webView() const { return m_webView; }
    QVector<HistoryEntry> history() const { return m_history; }
    // The titles of the history's entries, oldest first.
    QStringList titles() const;
    QString title() const { return m_title; }
    // 0 the document page, 1 the load-failed page.
    int currentPage() const;
    bool isSpinnerShown() const;
    KivClustomNormalWidget *sharePopup() const { return m_sharePopup; }
    AssistantHelpSharedWidget *shareWidget() const { return m_shareWidget; }

public slots:
    // The page's link to another document: asked for again through the host bus.
    void openHelpDocDetails(QString id, QString title);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onShowMaximized();
    void onShowMinimized();
    void onCloseWidget();
    void onClickedSharedButton();
    void onLoadFinished(bool ok);
    void onClickedReloadBtn();
    void onTriggerDownload(QString url);

private:
    QWidget *createDocumentPage();
    void createToolbar();
    void createSharePopup();
    void load(const QUrl &address);
    void setTitle(const QString &title);
    void showTitle();
    void backToDocumentPageSoon();
    void onUrlChanged(const QUrl &url);
    void onBackClicked();
    void updateBackButton();
    void onLoadResults();
    void followSharePopupHover();

    bool m_loadSucceeded = true;
    QVector<HistoryEntry> m_history;
    KivWebView *m_webView = nullptr;
    AssistantHelpWebBridge *m_bridge = nullptr;
    HelpWidgetType m_widgetType;
    QPushButton *m_backButton = nullptr;
    QTimer *m_backTimer = nullptr;
    QTimer *m_loadFinishedTimer = nullptr;
    QTimer *m_addressTimer = nullptr;
    QWidget *m_loadFailedContent = nullptr;
    QLabel *m_titleLabel = nullptr;
    QString m_title;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_toolbar = nullptr;
    QPushButton *m_maxButton = nullptr;
    QPushButton *m_shareButton = nullptr;
    PageSpinner *m_spinner = nullptr;
    KivClustomNormalWidget *m_sharePopup = nullptr;
    AssistantHelpSharedWidget *m_shareWidget = nullptr;
};
