#pragma once

#include "kivcommon_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivWebControl/KivWebBridge.h>

// The host's bridge "group": what a class's web pages learn of the class they show. The
// stand-in keeps the class it was given and tells its page the class's id, kind and name.
class KIVCOMMON_EXPORT GroupBridge : public KivWebBridge
{
    Q_OBJECT
public:
    GroupBridge(KivWebView *view, QObject *parent);

    void reset(const KivEngine::ClusterID &id);
    KivEngine::ClusterID clusterId() const { return m_clusterId; }

public slots:
    // {"clusterId": the id as text, "type": the kind, "name": the class's name, or empty}.
    QString getGroupInfo() const;

private:
    KivEngine::ClusterID m_clusterId;
};
