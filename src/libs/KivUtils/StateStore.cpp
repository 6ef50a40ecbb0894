#include "StateStore.h"

#include <KivCommonEngine/StandIn.h>

#include <QTimer>

StateStore *StateStore::instance()
{
    static auto *store = new StateStore;
    return store;
}

StateStore::StateStore(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QSharedPointer<CommonRecordPod>>();
    StandIn::adopt(this, [this]() { reset(); });
}

void StateStore::reset()
{
    for (const Buffered &buffered : qAsConst(m_buffered))
        delete buffered.timer;
    m_buffered.clear();
    m_courseSchools.clear();
    m_lastTabRequest.reset();
    m_createActivityRequests = 0;
    m_recorder.clear();
}

void StateStore::bufferActionById(const QString &key, std::function<void()> action, int delayMs, QObject *context)
{
    m_recorder.record(QStringLiteral("bufferActionById"), {key, delayMs});
    Buffered &buffered = m_buffered[key];
    buffered.action = std::move(action);
    buffered.context = context;
    buffered.hasContext = context != nullptr;
    if (buffered.timer)
        return;
    buffered.timer = new QTimer(this);
    buffered.timer->setSingleShot(true);
    connect(buffered.timer, &QTimer::timeout, this, [this, key]() {
        const Buffered due = m_buffered.take(key);
        due.timer->deleteLater();
        if (due.hasContext && !due.context)
            return;
        if (due.action)
            due.action();
    });
    buffered.timer->start(delayMs);
}

void StateStore::setCourseSchoolId(const QString &courseId, const QString &schoolId)
{
    m_courseSchools.insert(courseId, schoolId);
}

void StateStore::requestNativeTab(const QVariant &name, const QVariant &callbackName, const QVariant &callbackValue)
{
    m_lastTabRequest = CommonRecordPodPtr::create(CommonRecordPod{name, callbackName, callbackValue});
    emit signalWebSwitchNativeTab(m_lastTabRequest);
}

void StateStore::requestCreateActivity()
{
    ++m_createActivityRequests;
    emit signalSwitchCourseListAndCreateActivity();
}
