#include "ChatMessageUnsupportedItem.h"

#include "common/Translate.h"

using namespace KivEngine;

ChatMessageUnsupportedItem::ChatMessageUnsupportedItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageUnsupportedItem::analyzeMessage()
{
    m_text = unsupportedText();
}

ChatMessageItem::ItemType ChatMessageUnsupportedItem::type() const
{
    return ItemType::Unsupported;
}

namespace {

// Built once, as the library loads.
const QString s_unsupportedText =
    QStringLiteral("[%1]").arg(KivChat::trId("ID_ChatMessageUnsupported_MessageNoSupported"));

} // namespace

QString ChatMessageUnsupportedItem::unsupportedText()
{
    return s_unsupportedText;
}
