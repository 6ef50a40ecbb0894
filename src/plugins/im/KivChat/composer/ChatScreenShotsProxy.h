#pragma once

#include "kivchat_export.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>

class IClassRoomMgr;
class IImMgr;

// The plug-in's one listener of the host's global screenshot shortcut: pressed while the
// messages module is in front and no classroom is busy, it starts the host's screenshot tool and
// hands the picture to every composer. A process-wide singleton, child of the application.
class KIVCHAT_EXPORT ChatScreenShotsProxy : public QObject
{
    Q_OBJECT
public:
    static ChatScreenShotsProxy *instance();

    // Finds the host's messages and classroom managers in its object pool, once.
    explicit ChatScreenShotsProxy(QObject *parent = nullptr);

signals:
    void chatScreenShot(const QPixmap &grabPixmap);

private slots:
    void onGrabFinished(const QPixmap &grabPixmap);
    void onGrabCanceled();
    void onScreenShotShortcut();

private:
    // The pool's objects may go before the proxy does.
    QPointer<IImMgr> m_imMgr;
    QPointer<IClassRoomMgr> m_classRoomMgr;
};
