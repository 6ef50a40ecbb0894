#include "ChatMessageItemFactory.h"

#include "carditems/ChatMessageAssistantItem.h"
#include "carditems/ChatMessageCardItem.h"
#include "carditems/ChatMessageClusterCardItem.h"
#include "carditems/ChatMessageClusterHomepageItem.h"
#include "carditems/ChatMessageClusterNoticeItem.h"
#include "carditems/ChatMessageLmsActivityCardItem.h"
#include "carditems/ChatMessageMeetingItem.h"
#include "carditems/ChatMessageTempClassroomItem.h"
#include "carditems/ChatMessageTrialClassroomItem.h"
#include "mediaitems/ChatMessageAudioItem.h"
#include "mediaitems/ChatMessageEmotionItem.h"
#include "mediaitems/ChatMessageExamItem.h"
#include "mediaitems/ChatMessageFileItem.h"
#include "mediaitems/ChatMessageHomeworkItem.h"
#include "mediaitems/ChatMessageImageItem.h"
#include "textitems/ChatMessageBlockItem.h"
#include "textitems/ChatMessageEventItem.h"
#include "textitems/ChatMessageMessageTopItem.h"
#include "textitems/ChatMessageMicrolectureInviteItem.h"
#include "textitems/ChatMessageMicrolectureShareItem.h"
#include "textitems/ChatMessageMoreItem.h"
#include "textitems/ChatMessageMuteItem.h"
#include "textitems/ChatMessageSensitiveItem.h"
#include "textitems/ChatMessageSeparatorItem.h"
#include "textitems/ChatMessageShieldingItem.h"
#include "textitems/ChatMessageSurveyItem.h"
#include "mediaitems/ChatMessageTestPaperItem.h"
#include "textitems/ChatMessageTextItem.h"
#include "textitems/ChatMessageTimeItem.h"
#include "textitems/ChatMessageUndoneItem.h"
#include "textitems/ChatMessageUnsupportedItem.h"

#include <QAbstractListModel>
#include <QWidget>
#include <QtDebug>

using namespace KivEngine;

ChatMessageItem *ChatMessageItemFactory::messageRow(const ChatMsgPtr &msg, QAbstractListModel *model,
                                                    QWidget *dialogParent)
{
    if (!msg) {
        qWarning() << "CreateChatMessageItem without a message";
        return new ChatMessageUnsupportedItem(msg, model);
    }
    // Ids, states and the content's length: never what was written.
    qInfo() << "CreateChatMessageItem, msgID:" << msg->msgID() << ", isUndone:" << msg->isUndone()
            << ",isDeleted:" << msg->isDeleted() << ",isIgnore:" << msg->isIgnore()
            << ",content length:" << msg->content().size();
    if (msg->isUndone())
        return new ChatMessageUndoneItem(msg, model);

    ChatMessageItem *item = nullptr;
    switch (msg->type()) {
    case ChatMsgType::Text:
        item = new ChatMessageTextItem(msg, model);
        break;
    case ChatMsgType::Image:
        item = new ChatMessageImageItem(msg, model);
        break;
    case ChatMsgType::TempClassroom:
        item = new ChatMessageTempClassroomItem(msg, model);
        break;
    case ChatMsgType::Card:
        item = new ChatMessageCardItem(msg, model);
        break;
    case ChatMsgType::Audio:
        item = new ChatMessageAudioItem(msg, model);
        break;
    case ChatMsgType::File:
        item = new ChatMessageFileItem(msg, model);
        break;
    case ChatMsgType::Event:
        item = new ChatMessageEventItem(msg, model);
        break;
    case ChatMsgType::Emotion:
        item = new ChatMessageEmotionItem(msg, model);
        break;
    case ChatMsgType::Homework:
        item = new ChatMessageHomeworkItem(msg, model);
        break;
    case ChatMsgType::TrialClassroom:
        item = new ChatMessageTrialClassroomItem(msg, model);
        break;
    case ChatMsgType::Mute:
        item = new ChatMessageMuteItem(msg, model);
        break;
    case ChatMsgType::Meeting:
        item = new ChatMessageMeetingItem(msg, model);
        break;
    case ChatMsgType::ClusterCard:
        item = new ChatMessageClusterCardItem(msg, model);
        break;
    case ChatMsgType::Exam:
        item = new ChatMessageExamItem(msg, model);
        break;
    case ChatMsgType::TestPaper:
        item = new ChatMessageTestPaperItem(msg, model);
        break;
    case ChatMsgType::MicrolectureShare:
        item = new ChatMessageMicrolectureShareItem(msg, model);
        break;
    case ChatMsgType::MicrolectureInvite:
        item = new ChatMessageMicrolectureInviteItem(msg, model);
        break;
    case ChatMsgType::ClusterNotice:
        item = new ChatMessageClusterNoticeItem(msg, dialogParent, model);
        break;
    case ChatMsgType::Assistant:
        item = new ChatMessageAssistantItem(msg, model);
        break;
    case ChatMsgType::LmsActivityCard:
        item = new ChatMessageLmsActivityCardItem(msg, model);
        break;
    case ChatMsgType::ClusterHomepage:
        item = new ChatMessageClusterHomepageItem(msg, model);
        break;
    case ChatMsgType::Shielded:
        item = new ChatMessageShieldingItem(msg, model);
        break;
    case ChatMsgType::Sensitive:
        item = new ChatMessageSensitiveItem(msg, model);
        break;
    case ChatMsgType::MessageTop:
        item = new ChatMessageMessageTopItem(msg, model);
        break;
    case ChatMsgType::Survey:
        item = new ChatMessageSurveyItem(msg, model);
        break;
    default:
        item = new ChatMessageUnsupportedItem(msg, model);
        break;
    }
    return item;
}

ChatMessageItem *ChatMessageItemFactory::timeRow(uint time, QAbstractListModel *model)
{
    return new ChatMessageTimeItem(qint64(time), model);
}

ChatMessageItem *ChatMessageItemFactory::moreRow(QAbstractListModel *model)
{
    return new ChatMessageMoreItem(model);
}

ChatMessageItem *ChatMessageItemFactory::separatorRow(QAbstractListModel *model)
{
    return new ChatMessageSeparatorItem(model);
}

ChatMessageItem *ChatMessageItemFactory::blockRow(uint errorCode, QAbstractListModel *model)
{
    return new ChatMessageBlockItem(int(errorCode), model);
}
