/*
 * Answers a web page's question about its cluster with compact JSON, looked up afresh on each call
 * from the id last given to reset().
 */
#include "GroupBridge.h"

#include <KivContactsEngine/ContactsEngine.h>

#include <QJsonDocument>
#include <QJsonObject>

GroupBridge::GroupBridge(KivWebView *view, QObject *parent)
    : KivWebBridge(view, parent)
{
}

void GroupBridge::reset(const KivEngine::ClusterID &id)
{
    m_clusterId = id;
}

QString GroupBridge::getGroupInfo() const
{
    const KivEngine::ClusterInfoPtr info = KivEngine::ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    // The id goes out as text because a JavaScript number is exact only up to 2^53.
    const QJsonObject group{{QStringLiteral("clusterId"), QString::number(m_clusterId.id())},
                            {QStringLiteral("type"), int(m_clusterId.type())},
                            {QStringLiteral("name"), info ? info->name : QString()}};
    return QString::fromUtf8(QJsonDocument(group).toJson(QJsonDocument::Compact));
}
