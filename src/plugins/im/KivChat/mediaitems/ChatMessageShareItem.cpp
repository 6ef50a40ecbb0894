/*
 * Reads a shared exam or homework message into the fields of its card, paints the card and turns
 * clicks on it into requests to the model. The analysis has to come first: it settles the transfer
 * bits, the card size and the button list that painting and both mouse handlers rely on. Button
 * positions are not kept; painting, click and hover compute them afresh from the same card
 * rectangle and font, so what is hit matches what was drawn. The laid-out name is cached between
 * paints, and an analysis drops it.
 */
#include "ChatMessageShareItem.h"

#include "ContentValues.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivChatEngine/ChatEngine.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QtDebug>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
using KivChat::contentUnsigned;
using ButtonType = ChatMessageFileItem::OperateButtonType;
namespace Style = KivChat::RowStyle::File;

// Leaves the analysis to the constructor of the concrete class; until it runs the ids are 0 and
// the card size is invalid.
ChatMessageShareItem::ChatMessageShareItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
}

bool ChatMessageShareItem::hasHeavyPart() const
{
    return m_nameDocument.isMade();
}

void ChatMessageShareItem::unloadHeavyPart()
{
    m_nameDocument.reset();
}

void ChatMessageShareItem::analyzeMessage()
{
    readTransferState();
    invalidateSize();
    m_nameDocument.reset();
    if (!m_chatMessage)
        return;
    checkJsonContent();
    ChatMsg &msg = *m_chatMessage;
    m_shareId = contentUnsigned(msg.decodeFromContent(QStringLiteral("shareId"), QStringLiteral("0")));
    m_resourceId = contentUnsigned(msg.decodeFromContent(QStringLiteral("resourceId"), QString()));
    // Read as signed, so a negative type survives where contentUnsigned would make it 0.
    m_resourceType = int(KivChat::contentSigned(msg.decodeFromContent(QStringLiteral("resourceType"), QString())));
    m_fileName = msg.decodeFromContent(QStringLiteral("fileName"), QString()).toString();
    m_shareUid = contentUnsigned(msg.decodeFromContent(QStringLiteral("shareUid"), QStringLiteral("0")));

    // Once sent, the share is there for everyone: a click then opens its preview. Stored once.
    if (msg.sentStatus() == ChatMsg::Sent && !hasTransferBit(FileTransferStatus::Shared)) {
        const QString key = QStringLiteral("transferState");
        msg.encodeToExtra(key, FileTransferStatusOp::mergeTransferStatus(fileTransferStatus(), FileTransferStatus::Shared));
        // The bit alone goes into the store: the model may hold stale bits in memory (a transfer
        // that no longer runs shown as failed) that the store must not take.
        ChatEngine *engine = ChatEngine::instance();
        // When the store gives no copy of the message, the state in memory is all there is to
        // build on. The read goes by msgID, the write by localID.
        ChatMsgPtr stored;
        const int storedState = engine->getChatMsg(msg.clusterID(), msg.msgID(), stored) && stored
            ? stored->decodeFromExtra(key, 0).toInt()
            : fileTransferStatus();
        engine->saveChatMsgExtra(msg.clusterID(), msg.localID(), key,
                                 FileTransferStatusOp::mergeTransferStatus(storedState, FileTransferStatus::Shared));
        // Read again so that the buttons computed below and later clicks see the bit just added.
        readTransferState();
    }
    m_localPath = msg.decodeFromExtra(QStringLiteral("localPath"), QString()).toString();
    m_isSavedToCloud = msg.decodeFromExtra(QStringLiteral("isSavedToCloud"), false).toBool();

    QFont nameFont;
    nameFont.setPixelSize(Style::NamePixelSize);
    // The height is settled here from the width of the full name, before any painting lays it out;
    // a width of exactly TwoLineAdvance already takes the taller card.
    const bool twoLines = QFontMetrics(nameFont).horizontalAdvance(m_fileName) >= Style::TwoLineAdvance;
    m_cardSize = QSize(Style::CardWidth, twoLines ? Style::TwoLineHeight : Style::OneLineHeight);
    calcButtons();
}

// Offers Upload only for a share that failed and is not running again: with both Sharing and
// ShareFailed set, the list stays empty. The click handling depends on that too, as it answers the
// menu button only while the list is empty.
void ChatMessageShareItem::calcButtons()
{
    m_buttons.clear();
    if (fileTransferType() == FileTransferStatus::Share && !hasTransferBit(FileTransferStatus::Sharing)
        && hasTransferBit(FileTransferStatus::ShareFailed))
        m_buttons.append(ChatMessageFileItem::OperateButton(ButtonType::Upload));
}

QList<ChatMessageFileItem::OperateButtonType> ChatMessageShareItem::buttonTypes() const
{
    QList<ButtonType> types;
    for (const ChatMessageFileItem::OperateButton &button : m_buttons)
        types.append(button.type);
    return types;
}

QMimeData *ChatMessageShareItem::createMimeDataFromSelection() const
{
    if (!m_chatMessage)
        return new QMimeData;
    return ChatMessageFileItem::fileMimeData(m_chatMessage, iconPath(), m_fileName, 0, templateText(), m_localPath);
}

// ---- Geometry ----

QRect ChatMessageShareItem::innerRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return shapeRect(option, index).adjusted(Style::Inset, Style::Inset, -Style::Inset, -Style::Inset);
}

QList<ChatMessageFileItem::OperateButton> ChatMessageShareItem::laidOutButtons(const QStyleOptionViewItem &option,
                                                                              const QModelIndex &index) const
{
    // A copy is laid out, so the entries of m_buttons do not get these rectangles; hit tests have
    // to use the returned list.
    QList<ChatMessageFileItem::OperateButton> buttons = m_buttons;
    ChatMessageFileItem::layOutButtons(buttons, pixelFont(option.font, Style::ButtonPixelSize),
                                       innerRect(option, index));
    return buttons;
}

// ---- Input ----

bool ChatMessageShareItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageFileTransferItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const QMouseEvent *mouse = leftRelease(event);
    if (!mouse)
        return false;
    const QPoint pos = mouse->pos();
    // The row carries out nothing itself: it writes the role into the model, with the value where
    // one is needed. The result of setData is ignored and the answer is true even without a model,
    // so a hit counts as handled.
    const auto ask = [&](int role, const QVariant &value = QVariant()) {
        if (model)
            model->setData(index, value, role);
        return true;
    };
    // Buttons are tried before the card because they lie within it; tested later, a click on one
    // could open the preview of a shared card as well.
    for (const ChatMessageFileItem::OperateButton &button : laidOutButtons(option, index)) {
        if (button.rect.contains(pos))
            return ask(ChatMessageFileItem::operateButtonRole(button.type));
    }
    if (m_buttons.isEmpty() && ChatMessageFileItem::menuButtonRect(innerRect(option, index)).contains(pos))
        return ask(ChatItemModelRole::ShowMenuRole, pos);
    if (shapeRect(option, index).contains(pos) && hasTransferBit(FileTransferStatus::Shared))
        ask(ChatItemModelRole::FilePreviewRole);
    // A left release that hit nothing is still reported as handled.
    return true;
}

bool ChatMessageShareItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageFileTransferItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseMove)
        return true;
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    // The area that opens the preview shows the hand only down to HoverFoot above the card's
    // bottom. Buttons are tested apart from it, so they bring the hand even below that edge or
    // before the share has its Shared bit.
    const QRect opens = shapeRect(option, index).adjusted(0, 0, 0, -Style::HoverFoot);
    bool hand = opens.contains(pos) && hasTransferBit(FileTransferStatus::Shared);
    for (const ChatMessageFileItem::OperateButton &button : laidOutButtons(option, index))
        hand = hand || button.rect.contains(pos);
    updateHandCursor(option.widget, hand);
    return true;
}

// ---- Painting ----

void ChatMessageShareItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    ChatMessageFileTransferItem::drawShape(painter, option, index);
}

void ChatMessageShareItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QRect card = shapeRect(option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect icon(card.left() + Style::IconLeft, card.top() + Style::IconTop, Style::IconSide, Style::IconSide);
    KivChat::drawCachedSvg(painter, iconPath(), icon);
    drawProcess(painter, icon);

    const QRect text = card.marginsRemoved(Style::TextMargins);
    QTextDocument &name = m_nameDocument.layout(text, pixelFont(painter->font(), Style::NamePixelSize), m_fileName);
    // This inner save confines the shift to the name: the document draws from its own origin,
    // while the lines below use row coordinates.
    painter->save();
    painter->translate(text.topLeft());
    name.drawContents(painter, QRectF(QPointF(0, 0), QSizeF(text.size())));
    painter->restore();

    // A failure takes the place of both the description line and the menu dots, so this path
    // returns early and must undo the outer save itself.
    const QString failure = transferStatusToString();
    if (!failure.isEmpty()) {
        ChatMessageFileItem::drawFailureLine(painter, text, failure, failurePen(), laidOutButtons(option, index),
                                             pixelFont(option.font, Style::ButtonPixelSize));
        painter->restore();
        return;
    }
    painter->setPen(Style::SizeLine);
    painter->setFont(pixelFont(painter->font(), Style::LinePixelSize));
    QRect line = text;
    if (name.size().height() > painter->fontMetrics().height())
        line.adjust(0, 0, 0, Style::TwoLineExtension);
    painter->drawText(line.adjusted(0, 0, 0, -Style::SizeLineRaise), Qt::AlignLeft | Qt::AlignBottom, templateText());
    ChatMessageFileItem::drawMenuDots(painter, text);
    painter->restore();
}

void ChatMessageShareItem::drawProcess(QPainter *painter, const QRect &rect) const
{
    // Draws nothing for a share at rest; drawContent calls this after the icon, so the pie lies on
    // top.
    if (isBusy())
        ChatMessageFileItem::drawIconPie(painter, rect, progress());
}
