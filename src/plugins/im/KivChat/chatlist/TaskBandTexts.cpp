/*
 * Builds the five texts of a course's task band from a homework record, an exam record or both.
 * taskBandTexts() picks the path: both records are added up by sumTasks(), an exam alone goes to
 * examTasks(), and homework alone goes to homeworkTasks(), which can refuse it. A lone item shows
 * its own title and deadline, while several are shown as counts. The role in the records decides
 * whether the figures are about reviewing or about handing in.
 */
#include "TaskBandTexts.h"

#include "common/Translate.h"

#include <KivUtils/KivUtils.h>

#include <memory>

namespace KivChat {

namespace {

QString numberArg(const QString &format, int a)
{
    return format.arg(QString::number(a));
}

// "%1(%2)", "%1: %2", "%1 %2" with a label and a number; "%1 %2/%3" with a label and two.
QString labelled(const char *format, const QString &label, int a)
{
    // Label and number go into one arg() call, so a label that itself contains a marker such as %2
    // is not filled a second time.
    return QString::fromLatin1(format).arg(label, QString::number(a));
}

QString labelled(const char *format, const QString &label, int a, int b)
{
    return QString::fromLatin1(format).arg(label, QString::number(a), QString::number(b));
}

// Homework and exam together: what is left over both.
TaskBandTexts sumTasks(const HomeworkInfoPtr &homework, const ExamInfo &exam)
{
    int toDo = 0; // unsubmitted, or to review
    int homeworks = 0;
    int unreadReviews = 0;
    int students = 0;
    int submitted = 0;
    int exams = 0;
    // Homework figures are read by the homework's own role, exam figures and the final wording by
    // the exam's.
    const bool teacher = homework->role == HomeworkInfo::TeacherRole;
    if (homework->infoType == HomeworkInfo::Entity) {
        // A record that fails its cast adds nothing here and the exam's figures still show,
        // whereas homeworkTasks() gives up on such a record.
        if (const auto entity = std::dynamic_pointer_cast<HomeworkEntity>(homework)) {
            // A single homework counts towards the title in any state. For a student only an
            // unread review or a missing submission adds to another figure.
            homeworks += 1;
            if (teacher) {
                toDo += entity->unreviewedCount;
                students += entity->studentCount;
                submitted += entity->submittedCount;
            } else if (entity->studentState == HomeworkEntity::ReviewUnread) {
                unreadReviews += 1;
            } else if (entity->studentState == HomeworkEntity::NotSubmitted) {
                toDo += 1;
            }
        }
    } else if (const auto summary = std::dynamic_pointer_cast<HomeworkSummary>(homework)) {
        // The meaning of the summary's counts depends on the role. For a teacher count1 is
        // students, count2 homeworks, count3 submitted and count4 to review. For a student count1
        // is homeworks, count3 to do and count4 unread reviews. homeworkTasks() reads them the
        // same way, so both places must change together.
        if (teacher) {
            homeworks += summary->count2;
            toDo += summary->count4;
            students += summary->count1;
            submitted += summary->count3;
        } else {
            homeworks += summary->count1;
            toDo += summary->count3;
            unreadReviews += summary->count4;
        }
    }
    if (exam.role == ExamInfo::StudentRole) {
        // For a student only exams that still need attention count: 2 unsubmitted and 1 unread
        // review make 3.
        exams += exam.unsubmittedCount + exam.unreadReviewCount;
        toDo += exam.unsubmittedCount;
        unreadReviews += exam.unreadReviewCount;
    } else {
        exams += exam.teacherExamCount;
        students += exam.studentCount;
        toDo += exam.unreviewedCount;
        submitted += exam.submittedCount;
    }
    TaskBandTexts texts;
    if (exam.role == ExamInfo::TeacherRole) {
        // Example for a teacher: 3 homeworks with 5 to review and 30 of 40 submitted, plus 2 exams
        // with 4 to review and 10 of 20 submitted, give 5 in the title, 9 in the badge and 40/60
        // in the counts.
        texts.title = numberArg(trId("ID_ChatList_OnGoing"), homeworks + exams);
        texts.badge = labelled("%1(%2)", trId("ID_ChatList_Unreviewed"), toDo);
        texts.counts = labelled("%1 %2/%3", trId("ID_ChatList_Submitted"), submitted, students);
    } else {
        texts.title = numberArg(trId("ID_ChatList_ToDo"), homeworks + exams);
        texts.badge = labelled("%1(%2)", trId("ID_ChatList_Unsubmitted"), toDo);
        texts.counts = labelled("%1 %2", trId("ID_ChatList_UnreadReview"), unreadReviews);
    }
    // The title's total is split again here: homeworks in the subtitle, exams in the extra text.
    texts.subtitle = labelled("%1: %2", trId("ID_ClusterInfoDisplay_Task"), homeworks);
    texts.extra = labelled("%1: %2", trId("ID_Test"), exams);
    return texts;
}

QString deadlineText(qint64 deadline)
{
    return QStringLiteral("%1: %2").arg(trId("ID_ChatList_Deadline"), KivUtils::formatTime(deadline, true));
}

// Homework alone; false when the record is not of the kind it says.
bool homeworkTasks(const HomeworkInfoPtr &homework, TaskBandTexts &texts)
{
    const bool teacher = homework->role == HomeworkInfo::TeacherRole;
    if (homework->infoType == HomeworkInfo::Entity) {
        const auto entity = std::dynamic_pointer_cast<HomeworkEntity>(homework);
        // The cast is checked before any text is written, and on false taskBandTexts() drops the
        // texts altogether.
        if (!entity)
            return false;
        texts.title = entity->title;
        texts.subtitle = deadlineText(entity->deadline);
        // Only the teacher gets counts for a single homework; for a student that text stays empty.
        if (teacher) {
            texts.badge = labelled("%1(%2)", trId("ID_ChatList_Unreviewed"), entity->unreviewedCount);
            texts.counts =
                labelled("%1 %2/%3", trId("ID_ChatList_Submitted"), entity->submittedCount, entity->studentCount);
        } else if (entity->studentState == HomeworkEntity::Reviewed
                   || entity->studentState == HomeworkEntity::ReviewUnread) {
            // Read or unread, a reviewed homework shows the same badge; only a needed revision
            // changes it.
            texts.badge = entity->needsRevision ? trId("ID_ChatList_GoRevise") : trId("ID_ChatList_Reviewed");
        } else {
            // Any remaining state lands here, not just NotSubmitted.
            texts.badge = trId("ID_ChatList_DoTask");
        }
        return true;
    }
    const auto summary = std::dynamic_pointer_cast<HomeworkSummary>(homework);
    if (!summary)
        return false;
    if (teacher) {
        texts.title = numberArg(trId("ID_ChatList_OnGoing"), summary->count2);
        texts.badge = labelled("%1(%2)", trId("ID_ChatList_Unreviewed"), summary->count4);
        texts.subtitle = labelled("%1: %2", trId("ID_ClusterInfoDisplay_Task"), summary->count2);
        texts.counts = labelled("%1 %2/%3", trId("ID_ChatList_Submitted"), summary->count3, summary->count1);
    } else {
        texts.title = numberArg(trId("ID_ChatList_ToDo"), summary->count1);
        texts.subtitle = labelled("%1: %2", trId("ID_ClusterInfoDisplay_Task"), summary->count1);
        texts.badge = labelled("%1(%2)", trId("ID_ChatList_Unsubmitted"), summary->count3);
        texts.counts = labelled("%1 %2", trId("ID_ChatList_UnreadReview"), summary->count4);
    }
    return true;
}

TaskBandTexts examTasks(const ExamInfo &exam)
{
    TaskBandTexts texts;
    if (exam.role == ExamInfo::StudentRole) {
        // Exactly one exam shows its title and deadline; zero takes the counting branch like
        // several do.
        if (exam.studentExamCount == 1) {
            texts.title = exam.title;
            texts.subtitle = deadlineText(exam.deadline);
            // With a single exam an unread review wins; without one the badge invites the student
            // to take the test.
            texts.badge = exam.unreadReviewCount > 0 ? trId("ID_ChatList_Reviewed") : trId("ID_ChatList_DoTest");
        } else {
            // Title and subtitle may differ: of 5 exams with 2 unsubmitted and 1 unread review,
            // the title says 3 and the subtitle 5.
            texts.title = numberArg(trId("ID_ChatList_ToDo"), exam.unsubmittedCount + exam.unreadReviewCount);
            texts.badge = labelled("%1(%2)", trId("ID_ChatList_Unsubmitted"), exam.unsubmittedCount);
            texts.subtitle = labelled("%1: %2", trId("ID_Test"), exam.studentExamCount);
            texts.counts = labelled("%1 %2", trId("ID_ChatList_UnreadReview"), exam.unreadReviewCount);
        }
        return texts;
    }
    if (exam.teacherExamCount == 1) {
        texts.title = exam.title;
        texts.subtitle = deadlineText(exam.deadline);
    } else {
        texts.title = numberArg(trId("ID_ChatList_OnGoing"), exam.teacherExamCount);
        texts.subtitle = labelled("%1: %2", trId("ID_Test"), exam.teacherExamCount);
    }
    texts.counts = labelled("%1 %2/%3", trId("ID_ChatList_Submitted"), exam.submittedCount, exam.studentCount);
    // With nothing left to review the badge becomes a prompt without a number, not a count of 0.
    texts.badge = exam.unreviewedCount > 0 ? labelled("%1(%2)", trId("ID_ChatList_Unreviewed"), exam.unreviewedCount)
                                           : trId("ID_ChatList_GoCheck");
    return texts;
}

} // namespace

std::optional<TaskBandTexts> taskBandTexts(const HomeworkInfoPtr &homework, const ExamInfoPtr &exam)
{
    // The case of both records must be tested first, as the branches below each handle one record
    // alone.
    if (homework && exam)
        return sumTasks(homework, *exam);
    if (exam)
        return examTasks(*exam);
    TaskBandTexts texts;
    // The null test comes first because homeworkTasks() dereferences the record. It fills texts
    // only when it returns true.
    if (!homework || !homeworkTasks(homework, texts))
        return std::nullopt;
    return texts;
}

} // namespace KivChat
