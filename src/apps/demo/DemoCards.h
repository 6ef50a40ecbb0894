#pragma once

class LoopbackHttpServer;
class QWidget;

// The micro-lecture invitation and the questionnaire as the demo shows them: the service's
// answer to the join-status question, the questionnaire conversation with its card, and the
// user's click on an invitation card.
namespace DemoCards {

void serveJoinStatus(LoopbackHttpServer &service);
void fillQuestionnaire();
// The first invitation card of the shown conversation scrolled to, then clicked.
void showInvitation(QWidget *page);
void clickInvitation(QWidget *page);

} // namespace DemoCards
