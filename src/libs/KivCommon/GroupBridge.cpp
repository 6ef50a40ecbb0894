#include "GroupBridge.h"

GroupBridge::GroupBridge(KivWebView *view, QObject *parent)
    : KivWebBridge(view, parent)
{
}

void GroupBridge::reset(const KivEngine::ClusterID &id)
{
    m_clusterId = id;
}
