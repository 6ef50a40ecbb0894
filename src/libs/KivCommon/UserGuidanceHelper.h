#pragma once

#include "kivcommon_export.h"

#include <QObject>

// The first-run guidance of a new user.
class KIVCOMMON_EXPORT UserGuidanceHelper : public QObject
{
    Q_OBJECT
public:
    static UserGuidanceHelper *getInstance();

    // Whether the guidance runs now.
    bool getNeedProcess() const { return m_needProcess; }

    // Feeding the stand-in.
    void setNeedProcess(bool need) { m_needProcess = need; }
    void reset() { m_needProcess = false; }

private:
    explicit UserGuidanceHelper(QObject *parent = nullptr);

    bool m_needProcess = false;
};
