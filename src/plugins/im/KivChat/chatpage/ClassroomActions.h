#pragma once

#include "kivchat_export.h"

#include <QModelIndex>
#include <QObject>

class ChatMessageItem;
class ChatPageContext;

// The actions of the chat page that lead out of the conversation: entering a temporary
// classroom or a trial meeting from the message menu, meetings from their cards, a text's first
// link opened in the running classroom, and the event lines' links (edit the class information,
// invite into the class, send a friend verification). The menu actions get the menu's row as
// the page found it again (null once it holds another message). GUI thread only.
class KIVCHAT_EXPORT ClassroomActions : public QObject
{
    Q_OBJECT
public:
    explicit ClassroomActions(ChatPageContext *page);

    // ---- The message menu ----
    // "进入教室" is reported for any row; a temporary-classroom card is entered.
    void enterClassroom(ChatMessageItem *menuItem);
    // A trial-meeting card is entered.
    void enterTrialMeeting(ChatMessageItem *menuItem);
    // A text's first link in the running classroom ("在教室内打开链接" for every text); a refusal
    // is told for 3000 ms.
    void openLinkInClassroom(ChatMessageItem *menuItem);

    // ---- Clicks on rows, while the conversation is usable ----
    void enterFreeMeeting(const QModelIndex &index);
    void enterMeeting(const QModelIndex &index);
    // The owner of a group or class asks the hosting page for its information drawer.
    void editInfo();
    // The host's join window of the class, at once or once the course engine told whether
    // everyone may join; course types 7 and 8 are refused with a warning.
    void invitation(int index);
    // The host's add-friend window for the peer of a one-to-one conversation; refused in the
    // youth mode.
    void verify();

    // Course types that cannot be joined from an invitation.
    static bool isInvitationRefused(int courseType);

private:
    ChatPageContext *m_page;
};
