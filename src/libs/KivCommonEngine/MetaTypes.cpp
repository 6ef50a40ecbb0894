/*
 * Registers the engine's record types with Qt once, at load time, so that queued connections can
 * copy them as arguments and QVariant can hold them.
 */
#include "ChatMsg.h"
#include "ClusterID.h"
#include "ClusterInfo.h"
#include "Session.h"

#include <QMetaType>

namespace {

// Engine records travel in queued signals: register them as the library loads.
void registerEngineMetaTypes()
{
    qRegisterMetaType<KivEngine::ClusterID>("KivEngine::ClusterID");
    // Queued connections look types up by the name written in the signal, so the short spelling
    // needs its own entry.
    qRegisterMetaType<KivEngine::ClusterID>("ClusterID");
    qRegisterMetaType<QList<KivEngine::ClusterID>>("QList<KivEngine::ClusterID>");
    qRegisterMetaType<std::vector<KivEngine::ClusterID>>("std::vector<KivEngine::ClusterID>");
    qRegisterMetaType<KivEngine::ChatMsgPtr>("KivEngine::ChatMsgPtr");
    qRegisterMetaType<KivEngine::ChatMsgPtr>("ChatMsgPtr");
    qRegisterMetaType<KivEngine::ChatMsgs>("KivEngine::ChatMsgs");
    qRegisterMetaType<KivEngine::ChatMsgs>("std::vector<KivEngine::ChatMsgPtr>");
    qRegisterMetaType<KivEngine::SessionPtr>("KivEngine::SessionPtr");
    qRegisterMetaType<KivEngine::Sessions>("KivEngine::Sessions");
    qRegisterMetaType<KivEngine::ClusterInfoPtr>("KivEngine::ClusterInfoPtr");
    qRegisterMetaType<KivEngine::UserInfoPtr>("KivEngine::UserInfoPtr");
    qRegisterMetaType<KivEngine::TranslateState>("KivEngine::TranslateState");
    qRegisterMetaType<std::vector<quint64>>("std::vector<quint64>");
    // Lets a QVariant that holds a ClusterID convert to QString through toString().
    QMetaType::registerConverter<KivEngine::ClusterID, QString>(&KivEngine::ClusterID::toString);
}

} // namespace

// Runs during static initialisation, so no start-up code has to call it.
Q_CONSTRUCTOR_FUNCTION(registerEngineMetaTypes)
