#pragma once

#include "kivutils_export.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// One usage-tracking event as the host's tracker received it.
struct KIVUTILS_EXPORT TrackEvent
{
    QString name;
    QMap<QString, QVariant> properties;
};

// The host's usage tracker. The stand-in keeps every event so that tests can read them.
class KIVUTILS_EXPORT KivTrack : public QObject
{
    Q_OBJECT
public:
    static KivTrack *instance();

    void track(const QString &event, const QMap<QString, QVariant> &properties = {});

    // The page from which a classroom is entered (sent with the next classroom events).
    void setEnterClassForwardPage(const QString &page) { m_enterClassForwardPage = page; }
    QString enterClassForwardPage() const { return m_enterClassForwardPage; }
    // The page from which a conversation is opened (sent with the next chat page events).
    void setEnterChatForwardPage(const QString &page) { m_enterChatForwardPage = page; }
    QString enterChatForwardPage() const { return m_enterChatForwardPage; }
    // The page of a course the user went to last (sent with the next course events).
    void setEnterCoursePageForwardPage(const QString &page) { m_enterCoursePageForwardPage = page; }
    QString enterCoursePageForwardPage() const { return m_enterCoursePageForwardPage; }
    // The page from which the class's contacts are opened (sent with the next contacts events).
    void setClassContactsForwardPage(const QString &page) { m_classContactsForwardPage = page; }
    QString classContactsForwardPage() const { return m_classContactsForwardPage; }
    // The conversation the user is in, sent with the tracker's later events: its school, its
    // class and the user's role there.
    void setCurrentChatInfo(const QString &schoolId, const QString &classId, const QString &role)
    {
        m_currentChatInfo = QStringList{schoolId, classId, role};
    }
    // School, class and role as last set; empty until then.
    QStringList currentChatInfo() const { return m_currentChatInfo; }

    QList<TrackEvent> events(const QString &name = QString()) const;
    void clear();

private:
    explicit KivTrack(QObject *parent = nullptr);

    QList<TrackEvent> m_events;
    QString m_enterClassForwardPage;
    QString m_enterChatForwardPage;
    QStringList m_currentChatInfo;
    QString m_enterCoursePageForwardPage;
    QString m_classContactsForwardPage;
};
