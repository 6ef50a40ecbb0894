#pragma once

#include "kivchat_export.h"
#include "microlecture/MicrolectureBaseWidget.h"

#include <QSize>
#include <QString>

// One tab of the micro-lecture page: the service's management, favourites or local-drafts
// page. It keeps the store's upload list (management and favourites) or draft list (drafts)
// where the web page reads them and tells the page when they change. The page loads when it is
// first refreshed.
class KIVCHAT_EXPORT MicrolectureWidget : public MicrolectureBaseWidget
{
    Q_OBJECT
public:
    enum LectureTabType : int {
        Management = 1,
        Favorites = 2,
        LocalDraft = 3,
    };
    Q_ENUM(LectureTabType)

    // What an empty or unreadable size text of a window request asks for.
    static constexpr QSize DefaultSubWidgetSize = QSize(740, 600);

    explicit MicrolectureWidget(LectureTabType type, QWidget *parent = nullptr);
    ~MicrolectureWidget() override;

    LectureTabType tabType() const { return m_tabType; }
    // The tab's page of the service, as loaded.
    QString tabAddress() const;

    // Empty: loads the tab's page when it never finished loading, else runs its refresh script.
    // An address: loads it under the web base address (refused, and logged, when it leads
    // elsewhere).
    void refreshWebpage(const QString &url);
    void reloadMicrolecture();
    QString webUrl() const;
    void reload();

public slots:
    // The page asks for a window of its own ("<width>*<height>"; empty: 740 x 600): the host
    // makes it. Only an address under the web base address is handed on.
    void openSubWidget(int widgetType, QString url, QString size);
    void refreshMicrolecture();
    void onReloadBtnClick();
    void onUpdateDraftList(QString draftList);
    void onUpdateUploadInfo(int uploadStatus, QString uploadList, bool newRecord, qulonglong collectionId);

signals:
    // The management page finished a load.
    void pageLoadFinished();

private:
    void initUrl();
    void callPage(const QString &function, const QString &argument = QString());

    LectureTabType m_tabType;
};
