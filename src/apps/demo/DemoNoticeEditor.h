#pragma once

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

class QWidget;
class LoopbackHttpServer;

// The class-notice editor in the demo, reached as a teacher reaches it: the composer's notice
// button of a class, and the Edit entry of a notice card's menu.
namespace DemoNoticeEditor {

// The service's class notices on the demo's loopback service, with the notices of the sample
// school that may be edited.
void serveNotices(LoopbackHttpServer &service);
// A new notice: a text, a cloud file and a link, and three classes picked.
void writeNewNotice(QWidget *page);
// Publishes the notice of the open editor.
void publish();
// The class-notice message of that notice in the conversation, or null.
KivEngine::ChatMsgPtr noticeMessage(const KivEngine::ClusterID &id, quint64 contentId);

} // namespace DemoNoticeEditor
