/*
 * Turns one lesson into the texts and flags of its band, reading what the engines hold at that
 * moment. Name, teacher and length are filled only if the lesson's details are ready.
 * canEnterClassroom() then splits the work: an open classroom returns early with the lesson count
 * and countdown, a closed one goes on to the length, the start time and either a countdown or a
 * date. key() joins the result into one string, so two bands can be compared by it.
 */
#include "LessonBandTexts.h"

#include "common/MemberNames.h"

#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/UserDeviceManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/KivUtils.h>

#include <QDateTime>
#include <QFuture>

using namespace KivEngine;

namespace KivChat {

namespace {

constexpr int LessonListedAhead = 86400; // a lesson this close shows its countdown

// Lesson details only when the engine has them: painting never waits.
LessonInfoPtr readyDetails(const SnapshotLessonPtr &lesson)
{
    const QFuture<LessonInfoPtr> details = CourseEngine::instance()->singleLessons(lesson);
    // The readiness check has to come first, since resultAt() blocks on an unfinished future. The
    // caller takes a null result as "not known yet" and leaves the name and teacher empty.
    return details.isResultReadyAt(0) ? details.resultAt(0) : LessonInfoPtr();
}

} // namespace

QString LessonBandTexts::key() const
{
    const QChar gap(0x1f);
    // The separator keeps neighbouring texts apart: "ab" before "c" gives another key than "a"
    // before "bc". A flag is one character wide, so the text after it needs no separator.
    return deviceIcon + gap + name + gap + teacher + gap + suffix + gap + QChar(canEnter ? '1' : '0') + tick + gap
        + startTime + gap + QChar(listedSoon ? '1' : '0') + startDate;
}

LessonBandTexts lessonBandTexts(const SnapshotLessonPtr &lesson, bool courseRow)
{
    LessonBandTexts texts;
    auto *courses = CourseEngine::instance();
    auto *devices = UserDeviceManager::instance();
    texts.deviceIcon =
        devices->getDeviceIconPathString(devices->findInClassRoomDeviceInfoByClassroomID(lesson->classId), !courseRow);
    QString length;
    if (const LessonInfoPtr details = readyDetails(lesson)) {
        texts.name = details->name;
        texts.teacher = details->teacherName;
        length = details->lengthText();
        MemberNameOptions options;
        options.useRemark = !courseRow || (details->kind != 1 && details->kind != 7 && details->kind != 8);
        if (const std::optional<QString> named =
                memberName(ClusterID(lesson->courseId, ClusterType::Course), details->teacherUid, options))
            texts.teacher = *named;
    }
    texts.canEnter = courses->canEnterClassroom(lesson->classId);
    if (texts.canEnter) {
        const QPair<int, int> count = courses->courseLessonCount(lesson->classId);
        // A total of zero shows no count. A course row also needs the school's setting to allow
        // it; the single-lesson row does not ask. A pair of 3 and 12 gives " (3/12)".
        if (count.second != 0
            && (!courseRow
                || Org::SchoolSettingManager::getInstance()->canShowClassCount(lesson->schoolId, lesson->courseId)))
            texts.suffix = QStringLiteral(" (%1/%2)").arg(QString::number(count.first), QString::number(count.second));
        texts.tick = lesson->tickText();
        return texts;
    }
    texts.suffix = QStringLiteral(" (%1)").arg(length);
    texts.startTime = lesson->startTimeText(8 | 16);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(CoreEngine::instance()->serverTime());
    const QDateTime start = QDateTime::fromSecsSinceEpoch(lesson->startTime);
    // Measured by the server's clock. A start 86399 seconds away is listed soon, one exactly 86400
    // away shows its date, and a start already past gives a negative distance and so counts as
    // soon.
    texts.listedSoon = now.secsTo(start) < LessonListedAhead;
    if (texts.listedSoon)
        texts.tick = lesson->tickText();
    else
        texts.startDate = KivUtils::formatTime(lesson->startTime, false);
    return texts;
}

} // namespace KivChat
