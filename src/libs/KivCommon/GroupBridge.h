#pragma once

#include "kivcommon_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivWebControl/KivWebBridge.h>

// The host's bridge "group": what a class's web pages learn of the class they show. The
// stand-in keeps the class it was given.
class KIVCOMMON_EXPORT GroupBridge : public KivWebBridge
{
    Q_OBJECT
public:
    GroupBridge(KivWebView *view, QObject *parent);

    void reset(const KivEngine::ClusterID &id);
    KivEngine::ClusterID clusterId() const { return m_clusterId; }

private:
    KivEngine::ClusterID m_clusterId;
};
