/*
 * Turns the shortcut signal into a capture and a finished capture into one signal; the messages
 * module must be active both when the capture starts and when the picture arrives.
 */
#include "ChatScreenShotsProxy.h"

#include <KivCommon/PrScrnHelper.h>
#include <KivPluginPool/Extension.h>
#include <KivUtils/IClassRoomMgr.h>
#include <KivUtils/IImMgr.h>
#include <KivUtils/KivSettings.h>

#include <QCoreApplication>

#include <limits>

ChatScreenShotsProxy *ChatScreenShotsProxy::instance()
{
    // The first call must come after the application object exists, or the proxy is created
    // without a parent.
    static ChatScreenShotsProxy *proxy = new ChatScreenShotsProxy(QCoreApplication::instance());
    return proxy;
}

ChatScreenShotsProxy::ChatScreenShotsProxy(QObject *parent)
    : QObject(parent)
{
    connect(KivSettings::instance(), &KivSettings::screenShotShortcutSignal, this,
            &ChatScreenShotsProxy::onScreenShotShortcut);
    m_imMgr = findPoolObject<IImMgr>();
    m_classRoomMgr = findPoolObject<IClassRoomMgr>();
}

void ChatScreenShotsProxy::onScreenShotShortcut()
{
    // A QPointer turns null when its object is destroyed, so this also covers a manager that went
    // after the constructor's lookup.
    if (!m_imMgr || !m_classRoomMgr)
        return;
    PrScrnHelper *tool = PrScrnHelper::instance();
    if (tool->isCapturing() || m_classRoomMgr->isClassroomBusy() || !m_imMgr->isImActive())
        return;
    constexpr int NoLimit = std::numeric_limits<int>::max();
    tool->start(QSize(NoLimit, NoLimit), false, false, this, SLOT(onGrabFinished(const QPixmap &)), false);
}

void ChatScreenShotsProxy::onGrabFinished(const QPixmap &grabPixmap)
{
    // A null picture counts as a cancelled capture and is never emitted.
    if (grabPixmap.isNull()) {
        onGrabCanceled();
        return;
    }
    // The user may have left the messages module while capturing.
    if (m_imMgr && m_imMgr->isImActive())
        emit chatScreenShot(grabPixmap);
}

void ChatScreenShotsProxy::onGrabCanceled() {}
