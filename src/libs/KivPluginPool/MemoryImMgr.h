#pragma once

#include "kivpluginpool_export.h"

#include <KivUtils/IImMgr.h>

// An instant-messaging module manager that keeps its state in memory, for the demo host and tests.
class KIVPLUGINPOOL_EXPORT MemoryImMgr : public IImMgr
{
    Q_OBJECT
public:
    using IImMgr::IImMgr;

    bool isImActive() const override { return m_active; }
    // The user switched to the messages module (true) or to another one (false).
    void setImActive(bool active) { m_active = active; }

private:
    bool m_active = true;
};
