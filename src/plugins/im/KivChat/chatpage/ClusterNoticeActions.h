#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class ChatMessageItem;
class ChatPageContext;
class QWidget;

// What a teacher does with a class notice in the chat, and what any row of one offers: share it
// as a poster, open the editor on it, open its details window, remind the students who have not
// read or confirmed it. Share, edit and remind are a teacher's of the class (the owner, a
// teacher or a head teacher); a check that fails does nothing and shows nothing. The windows
// are the messages page's (over the host bus); reminding asks the service for the notice's
// unconfirmed students first. GUI thread only.
class KIVCHAT_EXPORT ClusterNoticeActions : public QObject
{
    Q_OBJECT
public:

    // The texts of the share poster.
    struct Poster
    {
        quint64 contentId = 0;
        QString teacherName;
        QString content;
        uint sendTime = 0;
        QString className;
    };
    // Makes the poster widget (it fetches the share link itself); null when there is none to
    // show. The seam lets tests see the request.
    using PosterFactory = std::function<QWidget *(const Poster &)>;
    static void setPosterFactory(PosterFactory factory);

    explicit ClusterNoticeActions(ChatPageContext *page);

    // The user is a teacher of the class: its member, and its owner, teacher or head teacher.
    static bool isTeacherOf(const KivEngine::ClusterID &id);
    // The students of the details reply's "unconfim_list" who may be reminded: valid members
    // of the class, not removed (member status 255) or logged out, students or auditors; as
    // their decimal ids joined with ",". errorNo gets the reply's "errno" (0 when it has none).
    static QString studentsToRemind(const QByteArray &detailsReply, const KivEngine::ClusterInfoPtr &info,
                                    int *errorNo);

    void share(const KivEngine::ChatMsgPtr &msg);
    void edit(const KivEngine::ChatMsgPtr &msg);
    // What becomes of a notice's message once the service deleted the notice.
    enum class Withdrawal { Recall, Block };
    // Asks the service to delete the notice, and recalls or blocks its message only once the
    // notice is gone: a refused deletion is told for 3000 ms and the message stays, as the
    // students still see the notice.
    void withdraw(const KivEngine::ChatMsgPtr &notice, Withdrawal how);
    void viewDetails(ChatMessageItem *item);
    void remind(ChatMessageItem *item);

private:
    void onDetailsReply(const KivEngine::ChatMsgPtr &notice, const QString &contentId, int networkError,
                        const QByteArray &body, const QString &errorText);
    void onRemindReply(int networkError, const QByteArray &body, const QString &url, const QString &errorText);

    ChatPageContext *m_page;
};
