#pragma once

#include "kivutils_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QTimer;

// The host's common record of a request between its pages: three values whose meaning the
// request gives (a tab request from a web page: the tab's name, then the callback's name and
// value that the page wants back).
struct KIVUTILS_EXPORT CommonRecordPod
{
    QVariant value1;
    QVariant value2;
    QVariant value3;
};
using CommonRecordPodPtr = QSharedPointer<CommonRecordPod>;
Q_DECLARE_METATYPE(QSharedPointer<CommonRecordPod>)

// The host's store of state shared between its modules: which school each course belongs to,
// the requests web pages make of the native tabs, and actions buffered by key. GUI thread only.
class KIVUTILS_EXPORT StateStore : public QObject
{
    Q_OBJECT
public:
    static StateStore *instance();

    // Course id to school id, both as decimal texts.
    QMap<QString, QString> courseSchoolId() const { return m_courseSchools; }

    // Runs action once, delayMs after the first buffering of key; buffering the same key again
    // before then replaces the action and keeps the time. With a context, the action is dropped
    // when the context goes first. Recorded as "bufferActionById" (key, delay).
    void bufferActionById(const QString &key, std::function<void()> action, int delayMs, QObject *context);

    // ---- Feeding the stand-in (host, tests, demo) ----
    void setCourseSchoolId(const QString &courseId, const QString &schoolId);
    // A web page asks for a native tab: the request is kept (lastTabRequest), then
    // signalWebSwitchNativeTab carries it.
    void requestNativeTab(const QVariant &name, const QVariant &callbackName, const QVariant &callbackValue);
    // A web page asks for the course list and a new activity: counted, then
    // signalSwitchCourseListAndCreateActivity.
    void requestCreateActivity();
    CommonRecordPodPtr lastTabRequest() const { return m_lastTabRequest; }
    int createActivityRequests() const { return m_createActivityRequests; }
    CallRecorder &recorder() { return m_recorder; }

signals:
    void signalWebSwitchNativeTab(QSharedPointer<CommonRecordPod> record);
    void signalSwitchCourseListAndCreateActivity();
    // Emitted by the actions the pages buffer when a cluster's information changed.
    void signalClusterInfoChanged(quint64 clusterId);

private:
    explicit StateStore(QObject *parent = nullptr);
    void reset();

    struct Buffered
    {
        std::function<void()> action;
        QPointer<QObject> context;
        bool hasContext = false;
        QTimer *timer = nullptr;
    };

    QMap<QString, QString> m_courseSchools;
    QHash<QString, Buffered> m_buffered;
    CommonRecordPodPtr m_lastTabRequest;
    int m_createActivityRequests = 0;
    CallRecorder m_recorder;
};
