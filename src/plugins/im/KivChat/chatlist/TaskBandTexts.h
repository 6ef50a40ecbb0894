#pragma once

#include "kivchat_export.h"

#include <KivChatEngine/ExamInfo.h>
#include <KivChatEngine/HomeworkInfo.h>

#include <QString>

#include <optional>

namespace KivChat {

// The texts of a course's homework and exam band in the conversation list, seen from the
// teacher's side (what was submitted, what is left to review) or the student's (what is left to
// do, which reviews are unread).
struct TaskBandTexts
{
    QString title;    // first line
    QString subtitle; // second line
    QString extra;    // second line, after the subtitle
    QString badge;    // green, at the right
    QString counts;   // grey, at the right
};

// The band of a course with this homework and exam record (either may be null). Nothing when
// both are null, or when the homework alone is not of the kind its infoType says.
KIVCHAT_EXPORT std::optional<TaskBandTexts> taskBandTexts(const HomeworkInfoPtr &homework, const ExamInfoPtr &exam);

} // namespace KivChat
