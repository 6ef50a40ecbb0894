#pragma once

#include "messagelist/ChatMessageItem.h"

#include <KivCommon/RoomType.h>

#include <QJsonObject>
#include <QString>
#include <QTimer>

// What the meeting, temporary-classroom and trial-classroom invitations share: the lesson they
// name, their end read on the core engine's clock with the status timer that checks it every 5 s
// until the row has ended, the one button with its click and hand cursor, and the host's start of
// a classroom.
class KIVCHAT_EXPORT InvitationCardItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ~InvitationCardItem() override;

    bool isEnded() const { return m_isEnded; }
    // Whether the status timer runs.
    bool isChecking() const;

protected:
    InvitationCardItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    // The message's content object; a warning naming the kind (and null) when it is not one.
    const QJsonObject *contentObject(const char *kind) const;
    // Starts the status timer running check, unless the row has ended already; a row ended at
    // construction never has one.
    template<class Row>
    void startChecking(Row *row, void (Row::*check)())
    {
        if (m_isEnded)
            return;
        m_timer = new QTimer;
        m_timer->setInterval(CheckIntervalMs);
        QObject::connect(m_timer, &QTimer::timeout, row, check);
        m_timer->start();
    }
    // Marks the row ended once the engine's clock has passed the end and stops the timer; true
    // when it has just ended.
    bool reachEnd();
    // Seconds since the start on the engine's clock (negative before it).
    qint64 secondsSinceStart() const;

    // How a lesson the course engine knows may be entered.
    enum class LessonEntry { Direct, Cancelled, Join };
    LessonEntry lessonEntry() const;
    // Asks the host to start the row's lesson (a classroom of the given type and name).
    void startClassroom(RoomType type, const QString &name = QString()) const;
    // The current user as the one member of an add-student request, as compact JSON.
    static QString myselfAsMember();

    // The button: whether it takes a click now, whether the hand shows over it, where it is hit,
    // and the request a hit sends to the model.
    virtual bool buttonTakesClick() const = 0;
    virtual bool showsHand() const = 0;
    virtual QRect calcButtonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const = 0;
    virtual void sendButtonRequest(QAbstractItemModel *model, const QModelIndex &index) const = 0;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;

    qint64 m_startTime = 0;
    qint64 m_duration = 0;
    bool m_isEnded = false;
    quint64 m_schoolId = 0;
    quint64 m_courseId = 0;
    quint64 m_classId = 0;

private:
    static constexpr int CheckIntervalMs = 5000;

    QTimer *m_timer = nullptr; // no parent: handed to deleteLater with the row
};
