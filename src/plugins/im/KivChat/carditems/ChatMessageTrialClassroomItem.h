#pragma once

#include "InvitationCardItem.h"

#include <QJsonArray>
#include <QString>

// The invitation to a free trial lesson: an icon, the teacher and the invitation, the start with
// its length, the note on the free meeting's time limit, and a text button in the foot. The
// lesson is entered straight when the course engine knows it as open; otherwise the user is added
// to it first. Whether it has ended is read on the core engine's clock, every 5 s until it has.
class KIVCHAT_EXPORT ChatMessageTrialClassroomItem : public InvitationCardItem
{
    Q_OBJECT
public:
    ChatMessageTrialClassroomItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageTrialClassroomItem() override;

    void analyzeMessage() override;
    ItemType type() const override;

    // False while the request adding the user to the lesson runs.
    bool isEnabled() const { return m_isEnabled; }
    // Starts the lesson, or asks the service to add the user to it first.
    void enter();
    // The button's hit rectangle: as wide as the enter text, at the right of the foot.
    QRect calcButtonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The start as the card shows it: "yyyy-MM-dd hh:mm" in Chinese, else "MMM dd,yyyy hh:mm".
    QString startText() const;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;
    // The button takes clicks while the lesson is open and no join runs; the hand shows over it
    // until the end, also while the join runs (the button is only waiting).
    bool buttonTakesClick() const override;
    bool showsHand() const override;
    void sendButtonRequest(QAbstractItemModel *model, const QModelIndex &index) const override;

private slots:
    void onCheckFreeMeetingMsg();
    void onAddMeetingClassStudentFinished(QJsonArray jsonDataObject, int networkError, int errorNo,
                                          QString errorString, QString serialNumber);

private:
    bool m_isEnabled = true;
    QString m_teacherName;
    QString m_enterText;
    QString m_endText;
};
