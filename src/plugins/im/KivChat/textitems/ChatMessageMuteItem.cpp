/*
 * Words a mute notice from the message's cluster and JSON content, measures it as one line, and
 * paints it on a pill centred in the flat row. Painting and contentSize read only the text and
 * size stored by analyzeMessage, so the two must be refreshed together.
 */
#include "ChatMessageMuteItem.h"

#include "common/MessageTexts.h"
#include "common/RowStyle.h"
#include "textitems/NoticeDocument.h"

#include <QFontMetrics>
#include <QPainter>

using namespace KivEngine;
using namespace KivChat::RowStyle;

ChatMessageMuteItem::ChatMessageMuteItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMuteItem::analyzeMessage()
{
    m_text = m_chatMessage ? generateDisplay(m_chatMessage->clusterID(), m_chatMessage->contentJson()) : QString();
    m_size = NoticeDocument::lineSize(m_text);
    invalidateSize();
}

ChatMessageItem::ItemType ChatMessageMuteItem::type() const
{
    return ItemType::Mute;
}

QMargins ChatMessageMuteItem::margins() const
{
    return LineMargins;
}

QString ChatMessageMuteItem::generateDisplay(const ClusterID &clusterId, const JsonText &content)
{
    return MessageTexts::muteLine(clusterId, content);
}

void ChatMessageMuteItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    Q_UNUSED(index)
    const QRect line = flatLineRect(option);
    const int dx = (line.width() - m_size.width()) / 2;
    const QRect rect = line.adjusted(dx, 0, -dx, 0);
    NoticeDocument::drawPill(painter, rect, m_size);
    NoticeDocument::drawLine(painter, rect, m_text, FlatText);
}

QSize ChatMessageMuteItem::contentSize() const
{
    return m_size;
}
