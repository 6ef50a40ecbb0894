#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>

class ChatMessageItem;
class ChatPageContext;

// Two row actions that open pages outside the conversation: a class-homepage card asks the
// user-centre service for access and, when granted, has the messages page pop up that
// homepage; the report link under a fraud warning opens the report page in a modal dialog.
// GUI thread only; a reply that comes after the page went is dropped.
class KIVCHAT_EXPORT OutsidePageActions : public QObject
{
    Q_OBJECT
public:
    // The service's word that the user's identity in the school is not in order.
    static constexpr int IdentityAbnormalErrorNo = 141406006;
    static const QString AccessTokenPath;

    explicit OutsidePageActions(ChatPageContext *page);

    // The access request's fields of a homepage card: "course_id" and "sid" as whole unsigned
    // decimals (0 when absent or not a number), "collection_id" the text as it is.
    static QMap<QString, QVariant> accessFields(const KivEngine::ChatMsgPtr &card);
    // The report page's channel and id of a message: its sender on channel 1 in a one-to-one
    // conversation, its cluster on channel 2 otherwise.
    static std::pair<int, quint64> complaintTarget(const KivEngine::ChatMsgPtr &message);

    void viewClusterHomepage(ChatMessageItem *item);
    void fraudComplaints(ChatMessageItem *item);

private:
    ChatPageContext *m_page = nullptr;
};
