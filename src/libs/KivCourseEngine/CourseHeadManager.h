#pragma once

#include "kivcourseengine_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

// The host's preset head images of courses, in named groups. request() asks the service; the
// answer comes on a later turn with signalOver. Flags mark the records offered to the user.
class KIVCOURSEENGINE_EXPORT CourseHeadManager : public QObject
{
    Q_OBJECT
public:
    struct ImageInfo
    {
        bool flag = true;
        QImage image;
        // The host's two texts of an image (its key and its address); passed on as they are.
        QString firstText;
        QString secondText;
    };
    struct CourseHeadInfo
    {
        bool flag = true;
        QString name;
        QList<ImageInfo> images;
    };

    static CourseHeadManager *instance();

    void request();
    bool isOver() const { return m_over; }
    QList<CourseHeadInfo> getDataInfoList() const { return m_over ? m_list : QList<CourseHeadInfo>(); }

    // Feeding: what the next requests answer; failed: the answer comes without the list.
    void setDataInfoList(const QList<CourseHeadInfo> &list, bool failed = false);
    CallRecorder &recorder() { return m_recorder; }

signals:
    void signalOver();

private:
    explicit CourseHeadManager(QObject *parent = nullptr);

    QList<CourseHeadInfo> m_list;
    bool m_failed = false;
    bool m_over = false;
    CallRecorder m_recorder;
};
