/*
 * Shows a course card whose body and look-info label fetch and open the course's details, while
 * its transmit label raises TransmitRole on the model. The course id and name are parsed from the
 * message on construction, and painting and requests use these copies. During a fetch m_isBusy
 * blocks another one and changes the label's colour, until the reply callback clears it. The
 * release and move handlers share calcButtonsRect and bodyRect, so the hand cursor follows the
 * same areas as the clicks.
 */
#include "ChatMessageClusterCardItem.h"

#include "InvitationContent.h"

#include "common/RowStyle.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivCoreEngine/AvatarManager.h>
#include <KivProfileCards/OpenCourseInfoWidget.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/ImageOp.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <QAbstractItemModel>
#include <QCursor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtDebug>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::ClassCard;

ChatMessageClusterCardItem::ChatMessageClusterCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_transmitText(tr("ID_ChatMessageClusterCard_transmits"))
    , m_lookInfoText(tr("ID_ChatMessageClusterCard_LookInfo"))
{
    // Virtual calls in a constructor stay within the class under construction, so this runs the
    // version below even for a derived object.
    analyzeMessage();
}

void ChatMessageClusterCardItem::analyzeMessage()
{
    if (!m_chatMessage)
        return;
    if (!m_chatMessage->contentJson().isObject()) {
        // Only the id and the length are logged, not the content itself. The course id and name
        // keep their previous values.
        qWarning() << "class card without a content object, msgID" << m_chatMessage->msgID() << "length"
                   << m_chatMessage->content().size();
        return;
    }
    const QJsonObject &content = m_chatMessage->contentJson().object();
    m_courseId = InvitationContent::readUnsigned(content, QStringLiteral("courseId"));
    m_name = content.value(QStringLiteral("name")).toString();
}

ChatMessageItem::ItemType ChatMessageClusterCardItem::type() const
{
    return ItemType::ClusterCard;
}

QSize ChatMessageClusterCardItem::contentSize() const
{
    return Style::CardSize;
}

void ChatMessageClusterCardItem::requestOpenCourseInfo(QWidget *parent)
{
    // Set before the request goes out, so a callback that ran at once would still leave the flag
    // false at the end.
    m_isBusy = true;
    update();
    qInfo() << "class card asks for course" << m_courseId;
    // A copy, so that the popup and the log name the course that was asked for even if
    // analyzeMessage changes the member meanwhile.
    const quint64 courseId = m_courseId;
    // The widget may be gone when the reply comes; the guarded pointer then yields null and the
    // box gets no parent.
    QPointer<QWidget> boxParent(parent);
    OpenCourseInfoWidget::requestOpenCourse(this, courseId, [this, courseId, boxParent](int networkError, int errorNo) {
        // Success needs both values: 0 and 1 open the popup, while 0 and 0, or a network error,
        // lead to the warning.
        if (networkError == 0 && errorNo == 1) {
            OpenCourseInfoWidget::popup(courseId, QCursor::pos(), nullptr);
        } else {
            qInfo() << "class card: course" << courseId << "not fetched, network" << networkError << "errno" << errorNo;
            ThemeMessageBox<1>::warning(boxParent.data(), KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                        WebProxyError::convertGetOpenCourseInfoError(networkError, errorNo),
                                        KivMessageBox::Ok, KivMessageBox::NoButton);
        }
        // Both outcomes get here; without the reset the card would refuse to fetch again.
        m_isBusy = false;
        update();
    });
}

// ---- Input ----

void ChatMessageClusterCardItem::calcButtonsRect(const QStyleOptionViewItem &option, const QModelIndex &index,
                                                 QRect &lookInfoRect, QRect &transmitRect) const
{
    const QRect shape = shapeRect(option, index);
    QRect line = shape.adjusted(0, shape.height() - Style::FootHit, -Style::ButtonInset, 0);
    const QFontMetrics metrics(pixelFont(option.font, Style::FootPixelSize));
    const int fh = metrics.height();
    // Gives a right-aligned box of text height, centred vertically in the band. right() is
    // inclusive: with a right edge of 199 and a width of 40 the box starts at 199 + 1 - 40 = 160.
    const auto rightEnd = [fh](const QRect &band, int width) {
        return QRect(band.right() + 1 - width, band.top() + (band.height() - fh) / 2, width, fh);
    };
    const int transmitWidth = metrics.horizontalAdvance(m_transmitText);
    transmitRect = rightEnd(line, transmitWidth);
    // With the same numbers and a gap of 10 the right edge moves from 199 to 149, so a second
    // label 60 wide covers 90 to 149 and columns 150 to 159 stay free.
    line.setRight(line.right() - transmitWidth - Style::ButtonGap);
    lookInfoRect = rightEnd(line, metrics.horizontalAdvance(m_lookInfoText));
}

QRect ChatMessageClusterCardItem::bodyRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return shapeRect(option, index).adjusted(0, 0, 0, -Style::FootHit);
}

bool ChatMessageClusterCardItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const QMouseEvent *mouse = leftRelease(event);
    if (!mouse)
        return false;
    QRect lookInfo;
    QRect transmit;
    calcButtonsRect(option, index, lookInfo, transmit);
    const QPoint pos = mouse->pos();
    // The flag holds back only the course request; the transmit label still works during a fetch.
    // The cast is needed because the style option holds a const widget pointer.
    if (!m_isBusy && (bodyRect(option, index).contains(pos) || lookInfo.contains(pos))) {
        requestOpenCourseInfo(const_cast<QWidget *>(option.widget));
        return true;
    }
    if (transmit.contains(pos) && model)
        model->setData(index, QVariant(), ChatItemModelRole::TransmitRole);
    return true;
}

bool ChatMessageClusterCardItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseMove)
        return true;
    QRect lookInfo;
    QRect transmit;
    calcButtonsRect(option, index, lookInfo, transmit);
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    // These are the conditions of the release handler; change both together, or the hand would
    // promise a click that does nothing.
    const bool hand =
        transmit.contains(pos) || (!m_isBusy && (bodyRect(option, index).contains(pos) || lookInfo.contains(pos)));
    updateHandCursor(option.widget, hand);
    return true;
}

// ---- Painting ----

void ChatMessageClusterCardItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const QRect shape = shapeRect(option, index);
    painter->save();
    QRect area = shape.adjusted(Style::Margin, Style::Margin, -Style::Margin, -Style::ContentBottom);
    const QPixmap avatar = ImageOp::roundedRectCoursePixmap(
        AvatarManager::instance()->getClusterAvatar(ClusterID(m_courseId, ClusterType::Course), false),
        Style::AvatarSize, painter->device()->devicePixelRatioF());
    // The pixmap is scaled into this rectangle, so Margin and ContentBottom also decide the height
    // of the picture.
    painter->drawPixmap(QRect(area.left(), area.top(), Style::AvatarSize.width(), area.height()), avatar);
    area.setLeft(area.left() + Style::AvatarSize.width() + Style::AvatarGap);
    painter->setPen(Style::Name);
    painter->setFont(pixelFont(painter->font(), Style::NamePixelSize));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      KivUtilsHelper::limitString(painter->fontMetrics(), m_name, area.width(), Qt::ElideRight));

    QRect foot = shape.adjusted(Style::Margin, shape.height() - Style::FootHeight, -Style::Margin, 0);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Style::Line, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(foot.topLeft(), foot.topRight());
    painter->setFont(pixelFont(painter->font(), Style::FootPixelSize));
    painter->setPen(Style::Label);
    painter->drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, tr("ID_ChatMessageClusterCard_ClassCard"));

    // Taken after the foot font is set, since both label widths depend on it.
    const QFontMetrics metrics = painter->fontMetrics();
    painter->setPen(Style::Button);
    foot.setRight(foot.right() - Style::ButtonInset);
    const int transmitWidth = metrics.horizontalAdvance(m_transmitText);
    painter->drawText(QRect(foot.right() + 1 - transmitWidth, foot.top(), transmitWidth, foot.height()),
                      Qt::AlignCenter, m_transmitText);
    // The pen changes only after the transmit label is drawn, so the busy colour reaches the
    // look-info label alone.
    if (m_isBusy)
        painter->setPen(Style::Busy);
    foot.setRight(foot.right() - transmitWidth - Style::ButtonGap);
    const int lookWidth = metrics.horizontalAdvance(m_lookInfoText);
    painter->drawText(QRect(foot.right() + 1 - lookWidth, foot.top(), lookWidth, foot.height()), Qt::AlignCenter,
                      m_lookInfoText);
    painter->restore();
}
