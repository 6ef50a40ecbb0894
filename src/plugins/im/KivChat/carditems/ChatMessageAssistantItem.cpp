#include "ChatMessageAssistantItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivTrack.h>

#include <QJsonObject>
#include <QTextDocumentFragment>

using namespace KivEngine;

ChatMessageAssistantItem::ChatMessageAssistantItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageAssistantItem::analyzeMessage()
{
    if (!m_chatMessage) {
        m_text.clear();
        return;
    }
    checkJsonContent();
    m_text = m_chatMessage->decodeFromContent(QStringLiteral("title"), QString()).toString();
    if (m_text.isEmpty()) {
        const QString rich = m_chatMessage->decodeFromContent(QStringLiteral("richContent"), QString()).toString();
        m_text = QTextDocumentFragment::fromHtml(rich).toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
}

ChatMessageItem::ItemType ChatMessageAssistantItem::type() const
{
    return ItemType::Assistant;
}

bool ChatMessageAssistantItem::clearSelection()
{
    return false;
}

void ChatMessageAssistantItem::clearSelectingState() {}

QString ChatMessageAssistantItem::officialAccountName() const
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false);
    if (!info || info->name.isEmpty())
        return tr("ID_Assistant_DefaultName");
    return info->name;
}

QString ChatMessageAssistantItem::messageTypeLabel() const
{
    const bool card = !m_chatMessage->decodeFromContent(QStringLiteral("linkUrl"), QString()).toString().isEmpty();
    return card ? QStringLiteral("图文") : QStringLiteral("文字");
}

void ChatMessageAssistantItem::onShown(const ClusterID &conversation)
{
    if (conversation.type() == ClusterType::Assistant)
        trackShowOfficialMessage();
    else if (conversation.type() == ClusterType::Course)
        trackShowNPCGuide();
}

void ChatMessageAssistantItem::trackShowOfficialMessage()
{
    if (!m_chatMessage || m_chatMessage->decodeFromExtra(QStringLiteral("hasTrackShowOfficialMsg"), false).toBool())
        return;
    m_chatMessage->encodeToExtra(QStringLiteral("hasTrackShowOfficialMsg"), true);
    ChatEngine::instance()->saveChatMsg(m_chatMessage);
    const quint64 contentId = m_chatMessage->decodeFromExtra(QStringLiteral("contentID"), 0).toULongLong();
    KivTrack::instance()->track(QStringLiteral("ShowOfficialMessage"),
                                {{QStringLiteral("content_id"), QString::number(contentId)},
                                 {QStringLiteral("message_type"), messageTypeLabel()},
                                 {QStringLiteral("official_account_name"), officialAccountName()}});
}

void ChatMessageAssistantItem::trackShowNPCGuide()
{
    if (!m_chatMessage || m_chatMessage->decodeFromExtra(QStringLiteral("hasTrackShowNPCGuideMsg"), false).toBool())
        return;
    m_chatMessage->encodeToExtra(QStringLiteral("hasTrackShowNPCGuideMsg"), true);
    ChatEngine::instance()->saveChatMsg(m_chatMessage);
    const int step = m_chatMessage->contentObject()
                         .value(QStringLiteral("userGuidanceInfo"))
                         .toObject()
                         .value(QStringLiteral("step"))
                         .toInt();
    QMap<QString, QVariant> properties{{QStringLiteral("trigger_action"), QStringLiteral("曝光")}};
    if (step == 1)
        properties.insert(QStringLiteral("trigger_nodes"), QStringLiteral("作业引导"));
    else if (step == 2)
        properties.insert(QStringLiteral("trigger_nodes"), QStringLiteral("通知引导"));
    else if (step == 3)
        properties.insert(QStringLiteral("trigger_nodes"), QStringLiteral("建班引导"));
    KivTrack::instance()->track(QStringLiteral("NPCguide"), properties);
}
