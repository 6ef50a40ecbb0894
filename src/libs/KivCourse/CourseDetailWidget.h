#pragma once

#include "kivcourse_export.h"

#include <QWidget>

class QLabel;

// The host's course detail page (lessons, videos). The stand-in shows which course it was
// given and keeps it.
class KIVCOURSE_EXPORT CourseDetailWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CourseDetailWidget(QWidget *parent = nullptr);

    void setEmbedInGroup(bool embed) { m_embedded = embed; }
    void setCourse(quint64 courseId);
    void setCourse(quint64 courseId, quint64 schoolId);
    bool isPublicCourse() const;
    void updateCourseVideoPlaybackInfo() { ++m_playbackUpdates; }

    bool isEmbedded() const { return m_embedded; }
    quint64 courseId() const { return m_courseId; }
    quint64 schoolId() const { return m_schoolId; }
    int playbackUpdates() const { return m_playbackUpdates; }

    // Feeding the stand-in: the courses the host counts as public.
    static void setPublicCourse(quint64 courseId, bool isPublic);

private:
    QLabel *m_label = nullptr;
    bool m_embedded = false;
    quint64 m_courseId = 0;
    quint64 m_schoolId = 0;
    int m_playbackUpdates = 0;
};
