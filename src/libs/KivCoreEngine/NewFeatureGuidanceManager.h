#pragma once

#include "kivcoreengine_export.h"

#include <QObject>
#include <QSet>

// Which new-feature guidances the user has still to see, by the host's index (0 the class
// homepage tab, 1 its rights guidance, 3 the member entry, ...). Each shows until hidden.
class KIVCOREENGINE_EXPORT NewFeatureGuidanceManager : public QObject
{
    Q_OBJECT
public:
    static NewFeatureGuidanceManager *instance();

    bool isShowNewFeatureGuidance(int index) const { return m_pending.contains(index); }
    // The user has seen it: hideNewFeatureGuidanceSignal when it was still pending.
    void hideNewFeatureGuidance(int index);

    // Feeding the stand-in: the guidance is (again) to be shown.
    void setShowNewFeatureGuidance(int index);
    void reset() { m_pending.clear(); }

signals:
    void hideNewFeatureGuidanceSignal(int index);

private:
    explicit NewFeatureGuidanceManager(QObject *parent = nullptr);

    QSet<int> m_pending;
};
