/*
 * Hands out a fed list of image groups only once a request has been answered without failure;
 * signalOver is emitted either way, so listeners check isOver.
 */
#include "CourseHeadManager.h"

#include <KivCommonEngine/StandIn.h>

#include <QTimer>

CourseHeadManager *CourseHeadManager::instance()
{
    static CourseHeadManager *manager = new CourseHeadManager;
    return manager;
}

CourseHeadManager::CourseHeadManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() {
        m_list.clear();
        m_failed = false;
        m_over = false;
        m_recorder.clear();
    });
}

void CourseHeadManager::request()
{
    m_recorder.record(QStringLiteral("request"));
    // The failure flag is read when this runs, so setDataInfoList called after request still
    // decides the answer.
    QTimer::singleShot(0, this, [this]() {
        m_over = !m_failed;
        emit signalOver();
    });
}

void CourseHeadManager::setDataInfoList(const QList<CourseHeadInfo> &list, bool failed)
{
    m_list = list;
    m_failed = failed;
}
