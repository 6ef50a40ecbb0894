/*
 * Turns a click on an invitation card into a join-status request, a modal panel and finally a
 * page-opening signal. analyzeMessage fills the fields that painting reads, and the cover and
 * two-line text are drawn by static helpers of the share card. The click path runs from
 * mouseReleaseEvent through requestJoinStatus, onJoinStatus and showJoinDialog to openCollection.
 * m_clickable is cleared at its start and set again only after the dialog has closed, so one row
 * runs one such round at a time. Both the reply and the dialog can outlive the row, hence the
 * guarded pointers along the way.
 */
#include "ChatMessageMicrolectureInviteItem.h"

#include "ChatMessageMicrolectureShareItem.h"
#include "MicrolectureJoinPanel.h"
#include "common/RowStyle.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivHttpManager.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QCursor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtDebug>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::Microlecture;

const QString ChatMessageMicrolectureInviteItem::JoinStatusPath =
    QStringLiteral("/api/microlecture.api.php?action=getJoinStatus");

namespace {

// Values of errno in the reply's error_info. Any other value, or a missing one read as -1, is only
// logged.
constexpr int SuccessErrorNo = 1;
constexpr int PermissionCancelledErrorNo = 4005;

// The panel's accept() closes the dialog accepted, on a later turn, as the panel finishes its
// own click first.
bool connectAccept(QWidget *panel, QDialog *dialog)
{
    // The panel is known here only as a QWidget, so its signal is looked up by name at run time. A
    // panel without accept() gives false and no connection.
    const QMetaObject *meta = panel->metaObject();
    const int signal = meta->indexOfSignal("accept()");
    if (signal < 0)
        return false;
    const QMetaMethod accept = dialog->metaObject()->method(dialog->metaObject()->indexOfSlot("accept()"));
    return bool(QObject::connect(panel, meta->method(signal), dialog, accept, Qt::QueuedConnection));
}

} // namespace

ChatMessageMicrolectureInviteItem::ChatMessageMicrolectureInviteItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

// Without a message the fields keep what they held, but the cached size is dropped all the same.
void ChatMessageMicrolectureInviteItem::analyzeMessage()
{
    invalidateSize();
    if (!m_chatMessage)
        return;
    checkJsonContent();
    const ChatMsg &msg = *m_chatMessage;
    m_collectionId = msg.decodeFromContent(QStringLiteral("collectionId"), 0).toULongLong();
    m_title = msg.decodeFromContent(QStringLiteral("title"), QString()).toString();
    m_cover = ChatMessageMicrolectureShareItem::loadCover(msg);
    // The contacts' display name comes first; the talker string carried by the message fills in
    // when that is empty.
    m_senderName = ContactsEngine::instance()->userDisplayName(msg.talkerUID(), true);
    if (m_senderName.isEmpty())
        m_senderName = msg.strTalker();
}

ChatMessageItem::ItemType ChatMessageMicrolectureInviteItem::type() const
{
    return ItemType::MicrolectureInvite;
}

QSize ChatMessageMicrolectureInviteItem::contentSize() const
{
    // A fixed size: the sentence is held to two lines, so a long title never makes the card
    // taller.
    return QSize(Style::CardWidth, Style::CoverHeight + Style::TextBand);
}

QString ChatMessageMicrolectureInviteItem::invitationText() const
{
    QString name = m_senderName;
    if (name.size() > Style::InviteNameChars) {
        // The limit counts UTF-16 units. With a limit of ten and a high surrogate at index 9, cut
        // drops to 9 and the whole pair goes; a name of exactly ten units is left alone.
        int cut = Style::InviteNameChars;
        // Never half a character.
        if (name.at(cut - 1).isHighSurrogate())
            --cut;
        name = name.left(cut) + QStringLiteral("...");
    }
    // Both at once: a name holding "%2" stays a name.
    return tr("ID_ChatMessageMicrolectureInvite_InvitesYouToCreateMicrolecture").arg(name, m_title);
}

void ChatMessageMicrolectureInviteItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
    const QRect rect = shapeRect(option, index);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip rounds the corners of cover and text alike, and lasts until restore.
    QPainterPath clip;
    clip.addRoundedRect(rect, Style::Radius, Style::Radius);
    painter->setClipPath(clip);

    // The cover takes all but the lowest TextBand pixels. The tag is always on, since an
    // invitation is for a collection.
    ChatMessageMicrolectureShareItem::drawCover(painter, rect.adjusted(0, 0, 0, -Style::TextBand), m_cover, true);

    painter->setPen(Style::Title);
    painter->setFont(pixelFont(painter->font(), Style::TitlePixelSize));
    ChatMessageMicrolectureShareItem::drawTwoLines(
        painter, rect.adjusted(Style::TextInset, rect.height() - Style::TextBand, -Style::TextInset, 0),
        invitationText());
    painter->restore();
}

bool ChatMessageMicrolectureInviteItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The flag is cleared before the request goes out, so a second click while the reply or dialog
    // is pending finds it false and does nothing. onJoinStatus sets it again.
    return releaseInArea(event, model, option, index, shapeRect(option, index), [&]() {
        if (!m_clickable)
            return;
        m_clickable = false;
        requestJoinStatus(const_cast<QWidget *>(option.widget));
    });
}

bool ChatMessageMicrolectureInviteItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The same rectangle as in mouseReleaseEvent, so hovering and clicking agree on the area.
    return moveOverArea(event, model, option, index, shapeRect(option, index));
}

void ChatMessageMicrolectureInviteItem::requestJoinStatus(QWidget *widget)
{
    // The inviter, that is the message's sender, is sent as the author; 0 when there is no
    // message.
    const quint64 author = m_chatMessage ? m_chatMessage->talkerUID() : 0;
    const QMap<QString, QVariant> form{{QStringLiteral("UID"), QString::number(CoreEngine::instance()->myUid())},
                                       {QStringLiteral("collectionId"), QString::number(m_collectionId)},
                                       {QStringLiteral("authorUid"), QString::number(author)}};
    qInfo() << "micro-lecture invitation asks the join status, collection:" << m_collectionId;
    // The reply may come after the row or the view is gone.
    QPointer<ChatMessageMicrolectureInviteItem> self(this);
    QPointer<QWidget> view(widget);
    KivHttpManager::noSetHeaderCommonPost(
        form,
        [self, view](HandlerParam reply) {
            if (self)
                self->onJoinStatus(reply, view);
        },
        JoinStatusPath, QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ChatMessageMicrolectureInviteItem::onJoinStatus(const HandlerParam &reply, QPointer<QWidget> widget)
{
    // showJoinDialog runs an event loop in which this row may be destroyed. The guard is checked
    // before m_clickable is written.
    QPointer<ChatMessageMicrolectureInviteItem> self(this);
    // A null reply counts as network error -1, so it skips the parsing and ends in the log.
    const int networkError = reply ? reply->networkError() : -1;
    int errorNo = -1;
    QString errorText = reply ? reply->errorString() : QString();
    if (networkError == 0) {
        // A body that is not a JSON object parses to an empty one, which leaves errorNo at -1 and
        // shows nothing to the reader.
        const QJsonObject body = QJsonDocument::fromJson(reply->responseData()).object();
        const QJsonObject info = body.value(QStringLiteral("error_info")).toObject();
        errorNo = info.value(QStringLiteral("errno")).toInt(-1);
        errorText = info.value(QStringLiteral("error")).toString();
        if (errorNo == PermissionCancelledErrorNo) {
            SimpleMessagePopup::popupSimpleMessage(MicrolectureJoinPanel::permissionCancelledText(), widget, 0);
        } else if (errorNo == SuccessErrorNo) {
            int status = body.value(QStringLiteral("data")).toObject().value(QStringLiteral("status")).toInt();
            qInfo() << "join status:" << status;
            // One's own invitation always enters.
            if (!isAlignLeft())
                status = MicrolectureJoinPanel::MayEnter;
            showJoinDialog(widget, status);
            if (!self)
                return;
        }
    }
    // Also reached after the permission-cancelled pop-up, so that case is logged too.
    if (networkError != 0 || errorNo != SuccessErrorNo) {
        qInfo() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                       .arg(networkError)
                       .arg(errorNo)
                       .arg(errorText);
    }
    // Reached on success and failure alike while the row lives, so a failed request can be retried
    // with another click.
    m_clickable = true;
}

void ChatMessageMicrolectureInviteItem::showJoinDialog(QPointer<QWidget> widget, int status)
{
    // Copied once, so the panel and the page opened later name the same collection even if
    // analyzeMessage runs again while the dialog is open.
    const quint64 collection = m_collectionId;
    QWidget *panel = MicrolectureJoinPanel::make(collection, m_chatMessage ? m_chatMessage->talkerUID() : 0, status);
    if (!panel)
        return;
    // On the heap: the view, its parent, may go while the dialog runs.
    QPointer<KivCustomNormalDialog> dialog = new KivCustomNormalDialog(widget, Qt::WindowFlags());
    dialog->setTitleTextFontSize(Style::InviteDialogTitlePixelSize);
    dialog->setCenterWidget(panel, true);
    dialog->setTitleText(tr("ID_ChatMessageMicrolectureInvite_Microlecture"));
    // Connected before exec, which does not return until the dialog closes. A missing signal is
    // logged and the dialog still runs.
    if (!connectAccept(panel, dialog))
        qWarning() << "the collection invitation panel has no accept signal, collection:" << collection;

    QPointer<ChatMessageMicrolectureInviteItem> self(this);
    const int result = dialog->exec();
    // If the view was destroyed meanwhile it took the dialog with it; the guarded pointer is then
    // null and the delete does nothing.
    delete dialog.data();
    if (!self || result != QDialog::Accepted)
        return;
    if (status == MicrolectureJoinPanel::MayJoin) {
        // Over the view when it is still there, else over the screen.
        SimpleMessagePopup::popupSimpleMessage(tr("ID_ChatMessageMicrolectureInvite_JoinSucc"), widget, 0);
        // The row is the timer's context: if it is destroyed within the delay, the page does not
        // open. The collection id is captured by value.
        QTimer::singleShot(Style::JoinedPageDelayMs, this, [collection]() { openCollection(collection); });
    } else {
        openCollection(collection);
    }
}

// Needs no row, hence static. Only a signal is emitted, with a path that has no base address;
// collection 7 gives "cid=7&isInvite=1" at its end.
void ChatMessageMicrolectureInviteItem::openCollection(quint64 collectionId)
{
    qInfo() << "open the micro-lecture collection:" << collectionId;
    emit ImSignalObject::instance()->showMicrolecture(
        QStringLiteral("/client/pages/microlecture/im/#/failarmy?cid=%1&isInvite=1").arg(collectionId), 0);
}
