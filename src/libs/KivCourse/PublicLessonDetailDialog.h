#pragma once

#include "kivcourse_export.h"

#include <KivCourseEngine/PublicCourseSearchResult.h>

#include <QWidget>

class QLabel;

// The host's detail view of a public lesson that a search found, with its joining flow. The
// stand-in names the school, course and lesson it was given; while it searches again on its own
// (setResearching) the page that made it leaves new answers to it.
class KIVCOURSE_EXPORT PublicLessonDetailDialog : public QWidget
{
    Q_OBJECT
public:
    static QWidget *createDetailDialog(const KivEngine::PublicCourseSearchResult &result, QWidget *parent = nullptr);

    bool isResearching() const { return m_researching; }
    const KivEngine::PublicCourseSearchResult &result() const { return m_result; }

    // Feeding the stand-in: the view starts or ends a search of its own (as after joining).
    void setResearching(bool researching) { m_researching = researching; }

private:
    explicit PublicLessonDetailDialog(const KivEngine::PublicCourseSearchResult &result, QWidget *parent);

    KivEngine::PublicCourseSearchResult m_result;
    bool m_researching = false;
};
