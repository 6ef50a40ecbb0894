/*
 * A plain value that ChatEngine files under conversation and message id. It is copied in and out
 * of that store, so changing one that was handed out leaves the stored rating as it was.
 */
#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QString>

#include <memory>

namespace KivEngine {

// The rating the user gave an answer of the assistant, with the server's conclusion.
class AssistantEvaluateInfo
{
public:
    const ClusterID &clusterId() const { return m_clusterId; }
    void setClusterId(const ClusterID &id) { m_clusterId = id; }
    quint64 msgId() const { return m_msgId; }
    void setMsgId(quint64 id) { m_msgId = id; }
    const QString &getConclusion() const { return m_conclusion; }
    void setConclusion(const QString &conclusion) { m_conclusion = conclusion; }
    bool hasEvaluated() const { return m_haveEvaluated; }
    void setHaveEvaluated(bool evaluated) { m_haveEvaluated = evaluated; }
    // 1 helpful, 0 not helpful.
    int getUseful() const { return m_useful; }
    void setUseful(int useful) { m_useful = useful; }

private:
    ClusterID m_clusterId;
    quint64 m_msgId = 0;
    QString m_conclusion;
    bool m_haveEvaluated = false;
    // Also the value of "not helpful", so it means something only with m_haveEvaluated, which
    // setUseful does not set.
    int m_useful = 0;
};

using AssistantEvaluateInfoPtr = std::shared_ptr<AssistantEvaluateInfo>;

} // namespace KivEngine
