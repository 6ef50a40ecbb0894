#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QString>

// The usage event of a click on the composer's toolbar ("ClickToolsOnTheChatPage"): the tool,
// the conversation and the user's role in it. Nothing for a conversation without a record.
class ChatToolTracking
{
public:
    static void track(const KivEngine::ClusterID &id, const QString &tool);
};
