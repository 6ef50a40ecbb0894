#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QMap>
#include <QString>
#include <QVariant>

class QWidget;

// Forwarding one message through the host's share tool, by the message's kind, and its usage
// event "MessageForwarding". GUI thread only.
class KIVCHAT_EXPORT MessageForwarder
{
public:
    // Whether a message of this kind can be forwarded.
    static bool isForwarded(KivEngine::ChatMsgType type);
    // Hands the message to the share tool over page, and reports it; false when nothing was
    // forwarded (no message, a kind that is not, a picture whose thumbnail cannot be read).
    static bool forward(const KivEngine::ChatMsgPtr &msg, QWidget *page);
    // The event's properties for msg in the conversation of info (null when unknown).
    static QMap<QString, QVariant> eventProperties(const KivEngine::ChatMsg &msg,
                                                   const KivEngine::ClusterInfoPtr &info, quint64 me);
};
