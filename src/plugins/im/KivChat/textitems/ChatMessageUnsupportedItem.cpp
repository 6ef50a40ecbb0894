#include "ChatMessageUnsupportedItem.h"

#include <QCoreApplication>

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

void ChatMessageUnsupportedItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageUnsupportedItem::contentSize() const
{
    return placeholderSize(m_text);
}

namespace {

// Built once, as the library loads.
const QString s_unsupportedText = QStringLiteral("[%1]").arg(
    QCoreApplication::translate("ChatMessageUnsupportedItem", "ID_ChatMessageUnsupported_MessageNoSupported"));

} // namespace

QString ChatMessageUnsupportedItem::unsupportedText()
{
    return s_unsupportedText;
}
