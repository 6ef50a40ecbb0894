#pragma once

class LoopbackHttpServer;
class QWidget;

// The micro-lecture page of the messages page as a user meets it: asked for on the host bus,
// its tabs clicked, a player window the page asks for (the host makes it, as the real host
// does), and a collection's invitation panel.
namespace DemoMicrolecture {

// The service's answers: a collection's details, its cover (behind one redirection) and
// joining it.
void serve(LoopbackHttpServer &service);
// The host's side: makes the micro-lecture windows the plug-in asks for.
void answerHost(QWidget *window);

// The page opened from the host bus with no tab: on the tab the user chose last.
void openPage(QWidget *page, int savedTab);
// A click on a tab button ("myAdminBtn", "myFavorites", "localDrafts").
void clickTab(QWidget *page, const char *button);
// The management page asks for a micro-lecture's player.
void askForPlayer(QWidget *page);
// The player's page closes it.
void closePlayer();
// The invitation to a collection, its panel in the dialog the invitation card would open.
void showInvitation(QWidget *window);
// A click on the panel's button: the user joins, and the dialog closes.
void joinCollection();

} // namespace DemoMicrolecture
