#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QJsonArray>
#include <QString>

class QTimer;

// The invitation to a free trial lesson: an icon, the teacher and the invitation, the start with
// its length, the note on the free meeting's time limit, and a text button in the foot. The
// lesson is entered straight when the course engine knows it as open; otherwise the user is added
// to it first. Whether it has ended is read on the core engine's clock, every 5 s until it has.
class KIVCHAT_EXPORT ChatMessageTrialClassroomItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageTrialClassroomItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageTrialClassroomItem() override;

    void analyzeMessage() override;
    ItemType type() const override;

    bool isEnded() const { return m_isEnded; }
    // False while the request adding the user to the lesson runs.
    bool isEnabled() const { return m_isEnabled; }
    // Whether the status timer runs.
    bool isChecking() const;
    // Starts the lesson, or asks the service to add the user to it first.
    void enter();
    // The button's hit rectangle: as wide as the enter text, at the right of the foot.
    QRect calcButtonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The start as the card shows it: "yyyy-MM-dd hh:mm" in Chinese, else "MMM dd,yyyy hh:mm".
    QString startText() const;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private slots:
    void onCheckFreeMeetingMsg();
    void onAddMeetingClassStudentFinished(QJsonArray jsonDataObject, int networkError, int errorNo,
                                          QString errorString, QString serialNumber);

private:
    void startClassroom() const;

    QTimer *m_timer = nullptr;
    qint64 m_startTime = 0;
    qint64 m_duration = 0;
    bool m_isEnded = false;
    bool m_isEnabled = true;
    QString m_teacherName;
    quint64 m_schoolId = 0;
    quint64 m_courseId = 0;
    quint64 m_classId = 0;
    QString m_enterText;
    QString m_endText;
};
