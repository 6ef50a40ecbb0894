#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class KivWebView;
class LMSBridge;

// Opens the teaching-plan sub-windows of the host's LMS for a course: importing a teaching plan
// from the teaching-plan service Quorvelin, or exporting the course's activities to it. One per
// process, made on first use, holding one LMS bridge (over a web view of its own) that each
// call points at the course before opening. It goes when the application goes, before the
// application object, taking its view with it.
class KIVCHAT_EXPORT TeachPlanOperateManager : public QObject
{
    Q_OBJECT
public:
    enum OperateType : int {
        ImportFromQuorvelin = 0,
        ExportToQuorvelin = 1
    };

    static TeachPlanOperateManager *instance();
    ~TeachPlanOperateManager() override;

    // Opens the import (type 0) or export (any other type) window of the course; nothing
    // without the course's cluster information.
    void openTeachPlanWindow(const KivEngine::ClusterID &id, int type);

    // The sub-windows' addresses and options, built whole (the class name is a query value of
    // its own, the address a JSON text of its own, whatever they hold).
    static QString exportAddress(quint64 courseId, const QString &className);
    static QString importAddress(quint64 courseId, quint64 schoolId, const QString &className);
    static QJsonObject exportOptions(const QString &address);
    static QJsonObject importOptions(const QString &address);

    LMSBridge *bridge() const { return m_bridge; }

private:
    TeachPlanOperateManager();

    QPointer<KivWebView> m_view;
    LMSBridge *m_bridge = nullptr;
};
