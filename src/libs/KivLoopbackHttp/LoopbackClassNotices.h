#pragma once

#include "kivloopbackhttp_export.h"

#include <QList>
#include <QMap>
#include <QString>

class LoopbackHttpServer;
struct LoopbackHttpRequest;

// The service's class notices on the loopback service: it creates a notice in each class of a
// "/kivbase/api/class/notice/multiCreate" request (answering each class's new content id under
// the class id in "data") and answers "/kivbase/api/class/notice/detail" with a notice it
// holds, its read or confirmed students among it. A confirmation moves its user from the
// unconfirmed to the confirmed list (a second one answers AlreadyConfirmed), a reminder is
// recorded, a delete removes the notice (its details then answer Deleted). A request whose
// "sub_form" is not a JSON array of classes, or any request about an unknown notice, gets an
// error and changes nothing.
class KIVLOOPBACKHTTP_EXPORT LoopbackClassNotices
{
public:
    enum Error : int {
        Done = 1,
        BadRequest = 400,
        NoSuchNotice = 404,
        Deleted = 400000,
        Muted = 400102,
        AlreadyConfirmed = 400200,
        RemindedRecently = 400201
    };

    struct Notice
    {
        quint64 contentId = 0;
        quint64 classId = 0;
        QString content;
        int isConfirm = 1; // 0: confirmation required
        int isTop = 1;     // 0: pinned
        QString files;
        QString toUids; // the students it went to, comma-joined
        QString title;
        quint64 creatorUid = 0;
        quint32 createTime = 0; // seconds since the epoch
        QList<quint64> confirmedUids;   // "confim_list": read or confirmed
        QList<quint64> unconfirmedUids; // "unconfim_list"
    };

    // A reminder the service was asked to send: the notice, the class and the students.
    struct Remind
    {
        quint64 contentId = 0;
        quint64 classId = 0;
        QString className;
        QList<quint64> uids;
    };

    // Answers the two paths on server from now on; it must outlive its use there.
    explicit LoopbackClassNotices(LoopbackHttpServer *server);

    // A notice the service holds already (its content id is its key).
    void addNotice(const Notice &notice);
    QList<Notice> notices() const { return m_notices.values(); }
    // Every later create is refused with this errno (Done: accepted again).
    void setCreateAnswer(int errorNo) { m_createAnswer = errorNo; }
    // Classes whose notice the service leaves out of the create's answer.
    void dropFromAnswer(quint64 classId) { m_dropped.append(classId); }
    // Every later request on the path (ConfirmPath, RemindPath, DeletePath, DetailPath) is
    // refused with this errno and changes nothing (Done: answered as the service would again).
    void setAnswer(const QString &path, int errorNo) { m_answers.insert(path, errorNo); }
    // The reminders asked for, oldest first.
    QList<Remind> reminds() const { return m_reminds; }
    // The fields of every confirmation asked for, oldest first.
    QList<QMap<QString, QString>> confirmations() const { return m_confirmations; }
    bool isDeleted(quint64 contentId) const { return m_deleted.contains(contentId); }

    static const QString CreatePath;
    static const QString DetailPath;
    static const QString ConfirmPath;
    static const QString RemindPath;
    static const QString DeletePath;

private:
    QByteArray create(const LoopbackHttpRequest &request);
    QByteArray detail(const LoopbackHttpRequest &request) const;
    QByteArray confirm(const LoopbackHttpRequest &request);
    QByteArray remind(const LoopbackHttpRequest &request);
    QByteArray remove(const LoopbackHttpRequest &request);
    // The refusal set for the path, else Done.
    int answerFor(const QString &path) const { return m_answers.value(path, Done); }

    QMap<quint64, Notice> m_notices;
    QList<quint64> m_dropped;
    quint64 m_nextId = 90001;
    int m_createAnswer = Done;
    QMap<QString, int> m_answers;
    QList<Remind> m_reminds;
    QList<QMap<QString, QString>> m_confirmations;
    QList<quint64> m_deleted;
};
