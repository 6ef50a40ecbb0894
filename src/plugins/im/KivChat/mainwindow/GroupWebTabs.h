#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivUtils/StateStore.h>

#include <QObject>
#include <QString>

#include <utility>

class GroupChatWidget;

// The web tabs of a group page (LMS, score, class files): the user's course role and the
// school they are loaded with, loading only when something changed (or when forced), the
// retry once the cluster's information arrives, the reload button and the requests that switch
// tabs from outside the tab bar: by number from the host bus, by name from a web page (with the
// script that answers the page), to create an activity, and by swipe. Lives as long as its page.
class KIVCHAT_EXPORT GroupWebTabs : public QObject
{
    Q_OBJECT
public:
    explicit GroupWebTabs(GroupChatWidget *page);

    QString courseRole() const;
    std::pair<quint64, bool> schoolId() const;
    void loadUrlForLms(bool forceLoad, const QString &extraQuery);
    void loadUrlForScore(bool forceLoad, const QString &extraQuery);
    void reload();
    // Set while an LMS load waits for the cluster's information.
    bool isLmsLoadPending() const { return m_pendingLmsLoad; }

    // The script that hands a web page its callback: name and value each one string literal,
    // whatever they hold.
    static QString callbackScript(const QString &name, const QString &value);

private:
    void switchByItem(const KivEngine::ClusterID &id, int item, bool forceReload);
    void switchByName(const CommonRecordPodPtr &record);
    void createActivity();
    void swipe(QObject *target, Qt::Orientation orientation, int delta);
    void connectRequests();

    GroupChatWidget *m_page = nullptr;
    bool m_pendingLmsLoad = false;
};
