#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterInfo.h>
#include <KivUtils/ResponsePod.h>

#include <QJsonObject>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

class ChatMessageItem;
class ChatSendWidget;
class ChatPageContext;

// What the page does for the members of a class through their avatars: the avatar menu of a
// row's sender (mention, card, remove from class, share card, mute or unmute, by the user's
// role), the person and assistant cards of a click and of the message menu's Details entry,
// and the "ClassManagement" event of each menu action. The menu's row is kept as a persistent
// index, so an action finds its row however the rows moved while the menu was open; it does
// nothing once the row holds another message. Removal and mute check the user's right again
// when they run, and removal once more after its confirmation. GUI thread only.
class KIVCHAT_EXPORT MemberActions : public QObject
{
    Q_OBJECT
public:
    MemberActions(ChatPageContext *page, ChatSendWidget *composer);

    // The avatar menu of the row's sender at pos (the page's coordinates); none for a row
    // without a message, an unusable conversation, or a sender who is no longer a member.
    void showHeadMenu(const QModelIndex &index, const QPoint &pos);
    // A click on the row's avatar, or on a contact card's look-info area (isCardItem).
    void lookInfo(const QModelIndex &index, bool isCardItem);
    // The message menu's Details entry on its row's item: a class card asks for its course and
    // pops up the course's information (a failure is told over the page), a contact card shows
    // the person it names, any other row its sender's card.
    void showDetails(ChatMessageItem *item);

    // ---- The rules, for the menu and the actions alike ----
    // Only the owner removes, never themselves nor a privileged member.
    static bool mayRemove(const KivEngine::ClusterInfo &info, quint64 me, const KivEngine::ClusterMemberInfo &sender);
    // A privileged member or a teacher mutes others on the student side (lesson identity 1, 2,
    // 129, 130).
    static bool mayMute(const KivEngine::ClusterInfo &info, quint64 me, const KivEngine::ClusterMemberInfo &sender);
    // The content of a contact-card message of the user.
    static QJsonObject contactCard(const KivEngine::UserInfo &user);
    // The "uid" of a contact card's content; 0 when it is not a JSON object with a uid.
    static quint64 cardUid(const QString &content);
    // What a removal's reply tells the user: empty for a success, else its converted error.
    static QString removalFailure(const HandlerParam &reply);

public slots:
    // The entries of the avatar menu.
    void onMention();
    void onMenuLookCard();
    void onMenuOutGrade();
    void onMenuShareCard();
    void onMenuMute();
    void onMenuUnMute();

private:
    // The menu's row while it still holds the message the menu opened on, else null.
    ChatMessageItem *headMenuItem() const;
    // The sender's name for a mention: the nickname in the class, else the name the message
    // carries.
    QString mentionName(const ChatMessageItem *item) const;
    void setMute(bool unmute, const QString &label);
    // The removal request for the member's lesson role; false when the role has none.
    bool requestRemoval(const KivEngine::ClusterInfo &info, const KivEngine::ClusterMemberInfo &member,
                        const KivEngine::UserInfo &user);
    void showPersonInfo(quint64 uid) const;
    void showAssistantInfo() const;
    void trackClassManagement(const QString &operation) const;
    void tellNoRight() const;

    ChatPageContext *m_page;
    ChatSendWidget *m_composer;
    QPersistentModelIndex m_headMenuIndex;
    quint64 m_headMenuMsgId = 0;
};
