#pragma once

#include "InvitationCardItem.h"

#include <KivUtils/ResponsePod.h>

#include <QString>

// The invitation to a temporary classroom: its title, a countdown of the time left (its length
// once over), the people on stage and one button. Entering registers the user as a student of
// the classroom with the service first, then asks the host to open it. The end and the
// countdown are read on the core engine's clock, every 5 s until it has ended.
class KIVCHAT_EXPORT ChatMessageTempClassroomItem : public InvitationCardItem
{
    Q_OBJECT
public:
    ChatMessageTempClassroomItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageTempClassroomItem() override;

    void analyzeMessage() override;
    ItemType type() const override;

    // Joins the classroom; nothing while a join is under way or once the classroom has ended.
    void enter();
    // The title as shown (elided to 190 px).
    QString getTempClassRoomName() const { return m_tmpClassroomName; }
    // The bubble for a row rectangle, and the button's part of it.
    QRect getItemSize(const QRect &rect, QModelIndex index) const;
    QRect getButtonItemSize(const QRect &rect, QModelIndex index) const;
    // The button can be clicked: false while the join request runs.
    bool isEnabled() const { return m_isEnabled; }
    // The time line: the countdown ("mm:ss", never below 00:00) or the length once over.
    QString timeText() const;
    QString stageText() const;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;
    // The button takes clicks while the classroom is open and no join runs; the hand shows over
    // it until the end.
    bool buttonTakesClick() const override;
    bool showsHand() const override;
    QRect calcButtonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void sendButtonRequest(QAbstractItemModel *model, const QModelIndex &index) const override;

private slots:
    void onCheckTempClassRoomMsg();
    void onAddTemporaryClassStudentFinished(QString data, int networkError, int errorNo, QString errorString);

private:
    void onReply(const HandlerParam &reply);

    quint64 m_tmpClassroomMode = 0;
    quint64 m_onStageCount = 0;
    QString m_tmpClassroomName; // as shown
    QString m_fullName;         // as given, or made of the sender's name: what the classroom is started with
    bool m_isEnabled = true;
    QString m_enterText;
    QString m_endText;
};
