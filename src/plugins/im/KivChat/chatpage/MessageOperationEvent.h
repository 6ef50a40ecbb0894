#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QMap>
#include <QString>
#include <QVariant>

// The usage event "MessageOperation" that message actions send: its fixed labels and its
// properties, worked out from the records alone.
namespace MessageOperationEvent {

// The label of a message's kind ("msg_type"); a text names its mentions, a link card its link.
KIVCHAT_EXPORT QString kindLabel(const KivEngine::ChatMsg &reported, const KivEngine::ChatMsg &passed);

// The event's properties for the operation label on passed (reported: the message whose kind
// is named), in the conversation page of info.
KIVCHAT_EXPORT QMap<QString, QVariant> properties(const KivEngine::ChatMsg &reported, const KivEngine::ChatMsg &passed,
                                                  const QString &operation, const QString &multiSelectId,
                                                  const KivEngine::ClusterInfo &info, quint64 me,
                                                  const KivEngine::ClusterID &page);

// Sends the event for message in the conversation page, unless the user is no member there;
// looking at a quoted message ("查看原消息") reports the kind of what was quoted.
KIVCHAT_EXPORT void track(const KivEngine::ChatMsgPtr &message, const QString &operation, const QString &multiSelectId,
                          const KivEngine::ClusterID &page);

} // namespace MessageOperationEvent
