#pragma once

#include "kivchatengine_export.h"

#include <QMetaType>
#include <QString>

#include <memory>

// What the conversation list shows of a course's homework for the signed-in user: one homework
// (HomeworkEntity) or a summary of several (HomeworkSummary), chosen by infoType.
class KIVCHATENGINE_EXPORT HomeworkInfo
{
public:
    enum InfoType : int {
        Entity = 0,
        Summary = 1
    };
    enum Role : int {
        TeacherRole = 0,
        StudentRole = 1
    };

    virtual ~HomeworkInfo() = default;

    quint64 id = 0; // the course conversation's cluster id
    int infoType = Entity;
    int role = TeacherRole; // 0: seen as the homework's teacher; other values: as a student

protected:
    HomeworkInfo() = default;
    HomeworkInfo(const HomeworkInfo &) = default;
    HomeworkInfo &operator=(const HomeworkInfo &) = default;
};
using HomeworkInfoPtr = std::shared_ptr<HomeworkInfo>;

class KIVCHATENGINE_EXPORT HomeworkEntity : public HomeworkInfo
{
public:
    // A student's state of the homework.
    enum StudentState : int {
        NotSubmitted = 0,
        Submitted = 1,
        Reviewed = 2,
        ReviewUnread = 3
    };

    HomeworkEntity() { infoType = Entity; }

    quint64 homeworkId = 0;
    quint64 lessonId = 0; // the lesson it was set in, 0 for none
    QString title;
    qint64 deadline = 0; // seconds since the epoch
    int studentCount = 0;
    int submittedCount = 0;
    int unreviewedCount = 0;
    int studentState = NotSubmitted;
    bool needsRevision = false;
};

class KIVCHATENGINE_EXPORT HomeworkSummary : public HomeworkInfo
{
public:
    HomeworkSummary() { infoType = Summary; }

    // Teacher: students who must submit, homework in progress, students who submitted,
    // submissions to review. Student: homework to do, (unused), not submitted, unread reviews.
    int count1 = 0;
    int count2 = 0;
    int count3 = 0;
    int count4 = 0;
};

Q_DECLARE_METATYPE(HomeworkInfoPtr)
