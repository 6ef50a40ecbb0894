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
// holds. A request whose "sub_form" is not a JSON array of classes, or a detail of an unknown
// notice, gets an error and changes nothing.
class KIVLOOPBACKHTTP_EXPORT LoopbackClassNotices
{
public:
    enum Error : int {
        Done = 1,
        BadRequest = 400,
        NoSuchNotice = 404,
        Muted = 400102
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

    static const QString CreatePath;
    static const QString DetailPath;

private:
    QByteArray create(const LoopbackHttpRequest &request);
    QByteArray detail(const LoopbackHttpRequest &request) const;

    QMap<quint64, Notice> m_notices;
    QList<quint64> m_dropped;
    quint64 m_nextId = 90001;
    int m_createAnswer = Done;
};
