#pragma once

#include "kivchatengine_export.h"

#include <QHash>
#include <QObject>
#include <QPair>

// Which course navigation items (0 the teaching plan) the school lets the user see.
class KIVCHATENGINE_EXPORT NavigationViewPermisionManager : public QObject
{
    Q_OBJECT
public:
    static NavigationViewPermisionManager *instance();

    // Non-zero when the item may be seen in the course.
    int getNavigationItemViewPermision(quint64 courseId, int item) const
    {
        return m_permissions.value(qMakePair(courseId, item), 0);
    }

    // Feeding the stand-in.
    void setNavigationItemViewPermision(quint64 courseId, int item, int permission)
    {
        m_permissions.insert(qMakePair(courseId, item), permission);
    }
    void reset() { m_permissions.clear(); }

private:
    explicit NavigationViewPermisionManager(QObject *parent = nullptr);

    QHash<QPair<quint64, int>, int> m_permissions;
};
