#include "ChatMessageEmotionItem.h"

#include <KivUtils/KivSettings.h>

#include <QMovie>

using namespace KivEngine;

ChatMessageEmotionItem::ChatMessageEmotionItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageEmotionItem::analyzeMessage()
{
    if (!m_chatMessage) {
        m_text.clear();
        return;
    }
    checkJsonContent();
    const bool chinese = KivSettings::instance()->getUiLocaleLang().language() == QLocale::Chinese;
    const QString key = chinese ? QStringLiteral("name_zh") : QStringLiteral("name_en");
    const QString name = m_chatMessage->decodeFromContent(key, QString()).toString();
    m_text = QStringLiteral("[%1]").arg(name);
}

ChatMessageItem::ItemType ChatMessageEmotionItem::type() const
{
    return ItemType::Emotion;
}

void ChatMessageEmotionItem::setMoviePlaying(bool playing)
{
    if (!m_movie || !m_movie->isValid() || m_movie->frameCount() <= 1)
        return;
    m_movie->setPaused(!playing);
}
