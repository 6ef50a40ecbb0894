#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

class AbnormalInfoDisplayWidget;
class CloudDiskBridge;
class GroupBridge;
class KivWebView;

// The class-files page of a group: the service's course resource page with the host's bridges
// "group" and "cloudDisk", told how full the user's and the school's storage are, and above it
// the banner a teacher sees while the school's storage is nearly or wholly full.
class KIVCHAT_EXPORT ClusterCloudDiskWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ClusterCloudDiskWidget(QWidget *parent = nullptr);

    // Binds the page to the class and shows it; nothing for an id of 0 or a class without a
    // conversation.
    void reset(const KivEngine::ClusterID &id);
    // Loads the course resource page from scratch.
    void reloadCloudDisk();
    void reload();
    void setAbnormalWidgetVisible(bool visible);

    KivEngine::ClusterID clusterId() const { return m_clusterId; }
    bool isAbnormalWidgetVisible() const;
    KivWebView *webView() const { return m_webView; }
    AbnormalInfoDisplayWidget *banner() const { return m_banner; }

private:
    void onWebDataChanged(const QString &data);
    void onSchoolInfoChanged(quint64 schoolId);
    void updateStorageState(const QString &source, const QString &json, const QString &sid);
    void onShowAbnormal(quint64 schoolId, int abnormalType, int serviceType, const QString &text,
                        const QString &linkText, const QString &tipText, const QString &iconPath,
                        const QString &borderColor, const QString &backgroundColor, const QString &animationColor,
                        bool animate);
    void onHideAbnormal(quint64 schoolId);
    void onCloseBanner();
    void onUpgradeLink();

    KivEngine::ClusterID m_clusterId;
    AbnormalInfoDisplayWidget *m_banner = nullptr;
    KivWebView *m_webView = nullptr;
    GroupBridge *m_groupBridge = nullptr;
    CloudDiskBridge *m_cloudDiskBridge = nullptr;
};
