#pragma once

#include "messagelist/ChatMessageItem.h"

#include <KivUtils/ResponsePod.h>

#include <QPixmap>
#include <QPointer>
#include <QString>

// The invitation to become a collaborator of a micro-lecture collection: the cover with the
// collection tag and a play mark, the sender's invitation on at most two lines. A click asks the
// service for the reader's join status and shows the collection invitation panel in a dialog;
// once it is accepted, the collection's page opens in the host.
class KIVCHAT_EXPORT ChatMessageMicrolectureInviteItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMicrolectureInviteItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    quint64 collectionId() const { return m_collectionId; }
    QString title() const { return m_title; }
    QString senderName() const { return m_senderName; }
    bool hasCover() const { return !m_cover.isNull(); }
    // False while a join-status request or its dialog is pending: a click then does nothing.
    bool isClickable() const { return m_clickable; }
    // The sentence the card shows, with the sender's name cut to its first ten characters.
    QString invitationText() const;

    // Where the join status is asked, under the service's base address.
    static const QString JoinStatusPath;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private:
    // widget is the view: the parent of the dialog and of the pop-ups.
    void requestJoinStatus(QWidget *widget);
    void onJoinStatus(const HandlerParam &reply, QPointer<QWidget> widget);
    // The panel in its dialog, run modally; the row and the view may be gone when this returns.
    void showJoinDialog(QPointer<QWidget> widget, int status);
    static void openCollection(quint64 collectionId);

    quint64 m_collectionId = 0;
    QString m_title;
    QPixmap m_cover;
    QString m_senderName;
    bool m_clickable = true;
};
