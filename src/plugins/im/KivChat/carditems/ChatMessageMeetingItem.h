#pragma once

#include "InvitationCardItem.h"

#include <QString>
#include <QVariant>

#include <vector>

// A meeting invitation as a white card: the teacher, the start time and day, the length and the
// class. Invited users get one button: Enter while the meeting is open, Note once it has ended
// when the lesson has notes. Whether it has ended is read on the core engine's clock, every 5 s
// until it has.
class KIVCHAT_EXPORT ChatMessageMeetingItem : public InvitationCardItem
{
    Q_OBJECT
public:
    ChatMessageMeetingItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageMeetingItem() override;

    void analyzeMessage() override;
    ItemType type() const override;

    // What the button does: opens the notes of an ended meeting, enters a lesson that can be
    // entered, or adds the user to the lesson first and enters once that succeeded.
    void enter();
    // The user is among the invited (everyone is when the invitation names nobody).
    bool isForMe() const { return m_isForMe; }
    bool hasNote() const { return m_hasNote; }
    // The request adding the user to the lesson is under way.
    bool isJoining() const { return m_isJoining; }
    // The day of the start against the engine's today: today, tomorrow, "MM-dd" or "yyyy-MM-dd".
    QString dayText() const;

protected:
    void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;
    // The button is active, and the hand shows over it, for an invited user who is not joining,
    // while the meeting is open or once it has ended with notes.
    bool buttonTakesClick() const override;
    bool showsHand() const override;
    QRect calcButtonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void sendButtonRequest(QAbstractItemModel *model, const QModelIndex &index) const override;

private slots:
    void onCheckFreeMeetingMsg();
    void onAddClassStudentFinished(QVariant extra, int networkError, int errorNo, QString errorJsonString);

private:
    bool m_isForMe = true;
    quint64 m_teacherUid = 0;
    QString m_teacherName;
    QString m_className;
    std::vector<quint64> m_mentions;
    bool m_hasNote = false;
    bool m_isJoining = false;
};
