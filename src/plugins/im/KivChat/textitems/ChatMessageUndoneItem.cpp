/*
 * Shows the line that stands in for a recalled message and, while it may still be edited, a link
 * after it. analyzeMessage() builds the text, hands NoticeDocument a writer for it and keeps the
 * measured size, which layout, painting and hit testing share. A repeating timer asks isEnd() and
 * has the line written once more when the window closes. A click on the link does no editing here:
 * it goes to the model as a setData() call with its own role.
 */
#include "ChatMessageUndoneItem.h"

#include "common/MessageTexts.h"
#include "common/RowStyle.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace KivEngine;
using namespace KivChat::RowStyle;

namespace {

const QString StyleSheet = QStringLiteral("a{color:%1;text-decoration:none} p{color:rgba(0, 0, 0, 0.2);white-space:pre-wrap;}")
                               .arg(Notice::LinkColour.name());

} // namespace

ChatMessageUndoneItem::ChatMessageUndoneItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_notice(this, Qt::AlignLeft, QTextOption::WrapAtWordBoundaryOrAnywhere, StyleSheet)
{
    // Only a row whose message may still be edited gets the timer; m_checkTimer stays null for the
    // others. onCheckTimer() can use it unchecked because that timer is what calls it.
    if (mayEdit()) {
        m_checkTimer = new QTimer(this);
        m_checkTimer->setInterval(Notice::RecallCheckMs);
        connect(m_checkTimer, &QTimer::timeout, this, &ChatMessageUndoneItem::onCheckTimer);
        m_checkTimer->start();
    }
    analyzeMessage();
}

void ChatMessageUndoneItem::analyzeMessage()
{
    QString line;
    QString edit;
    if (m_chatMessage) {
        const bool own = m_chatMessage->talkerUID() == CoreEngine::instance()->myUid();
        line = MessageTexts::recalledLine(MessageTexts::Place::Row, MessageTexts::Message::of(*m_chatMessage));
        // The space sets the link apart from the line. mayEdit() holds only for the user's own
        // messages, so a link always finds it there.
        if (own)
            line += QLatin1Char(' ');
        if (mayEdit())
            edit = tr("ID_reedit").toHtmlEscaped();
    }
    const bool written = m_chatMessage != nullptr;
    // The captures are copies because the writer is kept and runs again when the row's own
    // document is made. The size it returns is not used here: the row takes m_notice.size() below.
    m_notice.write([written, line, edit](QTextDocument *document) {
        if (!written)
            return QSize();
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        QTextCharFormat format = cursor.charFormat();
        format.setForeground(FlatText);
        // The line goes in as plain text, so markup characters in it show as they are; only the
        // link, escaped above, goes in as HTML.
        cursor.insertText(line, format);
        if (!edit.isEmpty())
            cursor.insertHtml(QStringLiteral("<a href=''>%1</a>").arg(edit));
        cursor.endEditBlock();
        return QSize();
    });
    // One line: no width is set, the text never wraps.
    m_size = m_notice.size();
    invalidateSize();
}

bool ChatMessageUndoneItem::hasHeavyPart() const
{
    return m_notice.isMade();
}

void ChatMessageUndoneItem::unloadHeavyPart()
{
    m_notice.release();
}

ChatMessageItem::ItemType ChatMessageUndoneItem::type() const
{
    return ItemType::Undone;
}

QMargins ChatMessageUndoneItem::margins() const
{
    return NoticeMargins;
}

QRect ChatMessageUndoneItem::getLinkRect(const QRect &rowRect, QModelIndex index)
{
    Q_UNUSED(index)
    if (m_notice.links().isEmpty())
        return QRect();
    QStyleOptionViewItem option;
    option.rect = rowRect;
    const QRect r = contentRect(option);
    // Rebuilds the pill as drawPill() does, then measures back from its right edge, since the link
    // ends the line. With a growth of 12 the inset is 6: a pill whose right() is 311 and a link 40
    // pixels wide give x from 265 to 305.
    const int dx = (r.width() - m_size.width() - Notice::PillGrowth.width()) / 2;
    const int dy = (r.height() - m_size.height() - Notice::PillGrowth.height()) / 2;
    const QRect pill = r.adjusted(dx, dy, -dx, -dy);
    const LinkInfo &link = m_notice.links().first();
    const QString linkText = m_notice.document()->toPlainText().mid(link.start, link.end - link.start);
    const int w = QFontMetrics(m_notice.document()->defaultFont()).horizontalAdvance(linkText);
    const int inset = Notice::PillGrowth.width() / 2;
    return QRect(QPoint(pill.right() - w - inset, pill.top()), QPoint(pill.right() - inset, pill.bottom()));
}

QString ChatMessageUndoneItem::text() const
{
    return m_notice.document()->toPlainText();
}

void ChatMessageUndoneItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    Q_UNUSED(index)
    const QRect r = contentRect(option);
    NoticeDocument::drawPill(painter, r, m_size);
    m_notice.draw(painter, r, option.rect.isValid());
}

bool ChatMessageUndoneItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const auto *mouse = dynamic_cast<const QMouseEvent *>(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    if (model && onLink(mouse->pos(), option))
        model->setData(index, QVariant(), ChatItemModelRole::UndoneEditRole);
    return true;
}

bool ChatMessageUndoneItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model)
    Q_UNUSED(index)
    const auto *mouse = dynamic_cast<const QMouseEvent *>(event);
    if (!mouse)
        return false;
    updateHandCursor(option.widget, onLink(mouse->pos(), option));
    return true;
}

QSize ChatMessageUndoneItem::contentSize() const
{
    return m_size;
}

void ChatMessageUndoneItem::onCheckTimer()
{
    if (!isEnd())
        return;
    // The link goes at the first tick after the window closes, so up to one interval late.
    // mayEdit() is false by now, which makes analyzeMessage() write the line without it.
    m_checkTimer->stop();
    analyzeMessage();
    update();
}

QRect ChatMessageUndoneItem::contentRect(const QStyleOptionViewItem &option) const
{
    const QRect r = flatLineRect(option);
    const int d = (r.width() - m_size.width()) / 2;
    return r.adjusted(d, 0, -d, 0);
}

bool ChatMessageUndoneItem::isEnd() const
{
    // No message, another user's message or an empty one counts as over at once, whatever its age.
    if (!m_chatMessage || m_chatMessage->talkerUID() != CoreEngine::instance()->myUid()
        || m_chatMessage->content().isEmpty())
        return true;
    // With a window of one day, an age of 86,399 seconds still allows the edit and 86,400 does
    // not.
    const QDateTime sent = QDateTime::fromSecsSinceEpoch(m_chatMessage->time());
    // A time ahead of the clock is still inside the window.
    return sent.secsTo(CoreEngine::instance()->currentDateTime()) >= Notice::RecallWindowSecs;
}

bool ChatMessageUndoneItem::mayEdit() const
{
    return m_chatMessage && m_chatMessage->type() == ChatMsgType::Text && !isEnd();
}

bool ChatMessageUndoneItem::onLink(const QPoint &pos, const QStyleOptionViewItem &option) const
{
    // This has to be the rectangle that drawContent() paints at, or the point would not match the
    // text. Testing it first spares making the document for a point beside the line.
    const QRect r = contentRect(option);
    return r.contains(pos) && m_notice.linkAt(m_notice.hitTest(QPointF(pos - r.topLeft())));
}
