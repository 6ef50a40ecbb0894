#pragma once

#include "kivchatengine_export.h"

#include <QMetaType>
#include <QString>

#include <memory>

// What the conversation list shows of a course's exams for the signed-in user.
class KIVCHATENGINE_EXPORT ExamInfo
{
public:
    enum Role : int {
        TeacherRole = 1,
        StudentRole = 2
    };

    quint64 clusterId = 0; // the course conversation's
    quint64 examId = 0;
    quint64 paperId = 0;
    int role = StudentRole;
    // Student's side.
    int studentExamCount = 0; // 1: one exam, described by title and deadline
    int unsubmittedCount = 0;
    int unreadReviewCount = 0;
    // Teacher's side.
    int teacherExamCount = 0; // 1: one exam, described by title and deadline
    int studentCount = 0;
    int submittedCount = 0;
    int unreviewedCount = 0;
    // The one exam.
    QString title;
    qint64 deadline = 0; // seconds since the epoch
};
using ExamInfoPtr = std::shared_ptr<ExamInfo>;

Q_DECLARE_METATYPE(ExamInfoPtr)
