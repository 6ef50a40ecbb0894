#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

#include <vector>

class ClusterHomepageWebBridge;
class KivWebView;
class PageSpinner;
class QLabel;
class QPushButton;
class QStackedWidget;

// A class's homepage, the service's page with the bridge "creation": embedded in the group page
// (its address made from school and class) or as a frameless pop-up at an address the page
// gave. Through the bridge the page shares itself as a card, asks for pop-ups, reads the course
// name, renames its window and reports its document created; it may download files.
class KIVCHAT_EXPORT ClusterHomepageWidget : public QWidget
{
    Q_OBJECT
public:
    enum HomepageDisplayType : int {
        Popup = 0,
        Embedded = 1
    };

    explicit ClusterHomepageWidget(HomepageDisplayType type = Embedded, QWidget *parent = nullptr);

    // Binds the page to the class and loads it: the class's own homepage when embedded, url
    // as a pop-up. Nothing for an id of 0 or a class the engine does not know.
    void reset(const KivEngine::ClusterID &id, const QString &url);
    void setTitle(const QString &title);
    KivEngine::ClusterID getClusterId() const { return m_clusterId; }

    HomepageDisplayType displayType() const { return m_type; }
    KivWebView *webView() const { return m_webView; }
    // 0 the page, 1 the load-failed page.
    int currentPage() const;
    bool isLoading() const;
    QString title() const { return m_title; }

signals:
    void clusterHomepageCreated();

public slots:
    void shareToIm(QString paramJson);
    void popupWindow(QString paramJson);
    QString getCourseName();
    void changeTitle(QString title);
    void notifyDocCreated(bool isCreate);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onShowMaximized();
    void onShowMinimized();
    void onCloseWidget();
    void onClickedReloadBtn();
    void onLoadFinished(bool ok);
    void onUpdateClusterInfo(const std::vector<KivEngine::ClusterID> &clusters);
    void onTriggerDownload(QString url);

private:
    QWidget *createWebPage();
    void createToolbar();
    void startLoading();
    void stopLoading();
    void showTitle();

    HomepageDisplayType m_type;
    KivEngine::ClusterID m_clusterId;
    KivWebView *m_webView = nullptr;
    ClusterHomepageWebBridge *m_bridge = nullptr;
    QStackedWidget *m_stack = nullptr;
    QString m_title;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_loadFailedContent = nullptr;
    QWidget *m_toolbar = nullptr;
    QPushButton *m_maxButton = nullptr;
    PageSpinner *m_spinner = nullptr;
};
