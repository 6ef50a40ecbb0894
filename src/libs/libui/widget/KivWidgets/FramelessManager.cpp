#include "FramelessManager.h"

#include <KivCommonEngine/StandIn.h>

#include <QtDebug>

#include <algorithm>

FramelessManager *FramelessManager::instance()
{
    static FramelessManager *manager = new FramelessManager;
    return manager;
}

FramelessManager::FramelessManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { m_entries.clear(); });
}

void FramelessManager::addFramelessWidget(QWidget *window, int titleHeight)
{
    if (!window) {
        qWarning() << "frameless manager: no window to register";
        return;
    }
    // Windows gone meanwhile are forgotten.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [window](const Entry &entry) { return !entry.window || entry.window == window; }),
                    m_entries.end());
    m_entries.append(Entry{window, titleHeight});
}

bool FramelessManager::isRegistered(const QWidget *window) const
{
    return titleHeight(window) >= 0;
}

int FramelessManager::titleHeight(const QWidget *window) const
{
    for (const Entry &entry : m_entries) {
        if (entry.window && entry.window == window)
            return entry.titleHeight;
    }
    return -1;
}
