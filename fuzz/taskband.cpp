// The homework and exam band of a course row over the records the service sends:
// "@homework kind=<0 one homework, 1 a summary> type=<its infoType> role= id= homework= lesson=
// deadline= students= submitted= unreviewed= state= revision= c1= c2= c3= c4=", its title the
// body; "@exam role= exams= teacherexams= unsubmitted= unread= students= submitted= unreviewed=
// deadline=", its title the body. Either may be missing.
//
// Beyond "no crash": no band without a record, none for a homework alone whose infoType names
// the other of the two kinds, and a band's texts stay within a bound of the titles they show.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatlist/TaskBandTexts.h>

#include <memory>

using FuzzInput::Section;

namespace {

int field(const Section &section, const char *key)
{
    return int(section.number(key, 0));
}

HomeworkInfoPtr homeworkOf(const Section &section, bool *mismatched)
{
    *mismatched = false;
    if (!section.present)
        return nullptr;
    HomeworkInfoPtr info;
    if (section.number("kind", 0) == 1) {
        auto summary = std::make_shared<HomeworkSummary>();
        summary->count1 = field(section, "c1");
        summary->count2 = field(section, "c2");
        summary->count3 = field(section, "c3");
        summary->count4 = field(section, "c4");
        info = summary;
    } else {
        auto entity = std::make_shared<HomeworkEntity>();
        entity->homeworkId = section.unsignedNumber("homework", 0);
        entity->lessonId = section.unsignedNumber("lesson", 0);
        entity->title = section.text();
        entity->deadline = section.number("deadline", 0);
        entity->studentCount = field(section, "students");
        entity->submittedCount = field(section, "submitted");
        entity->unreviewedCount = field(section, "unreviewed");
        entity->studentState = field(section, "state");
        entity->needsRevision = section.number("revision", 0) != 0;
        info = entity;
    }
    const int kind = info->infoType;
    info->infoType = int(section.number("type", kind));
    // Only the two kinds are named; a record of one marked as the other is refused.
    *mismatched = (info->infoType == HomeworkInfo::Entity || info->infoType == HomeworkInfo::Summary)
        && info->infoType != kind;
    info->id = section.unsignedNumber("id", 801);
    info->role = field(section, "role");
    return info;
}

ExamInfoPtr examOf(const Section &section)
{
    if (!section.present)
        return nullptr;
    auto exam = std::make_shared<ExamInfo>();
    exam->clusterId = 801;
    exam->role = int(section.number("role", ExamInfo::StudentRole));
    exam->studentExamCount = field(section, "exams");
    exam->teacherExamCount = field(section, "teacherexams");
    exam->unsubmittedCount = field(section, "unsubmitted");
    exam->unreadReviewCount = field(section, "unread");
    exam->studentCount = field(section, "students");
    exam->submittedCount = field(section, "submitted");
    exam->unreviewedCount = field(section, "unreviewed");
    exam->title = section.text();
    exam->deadline = section.number("deadline", 0);
    return exam;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"homework", "exam"});
    bool mismatched = false;
    const HomeworkInfoPtr homework = homeworkOf(input.section("homework"), &mismatched);
    const ExamInfoPtr exam = examOf(input.section("exam"));
    const std::optional<KivChat::TaskBandTexts> band = KivChat::taskBandTexts(homework, exam);
    if (!homework && !exam)
        KIV_FUZZ_CHECK(!band);
    if (homework && !exam && mismatched)
        KIV_FUZZ_CHECK(!band);
    if (band) {
        const int bound = input.section("homework").text().size() + input.section("exam").text().size() + 400;
        for (const QString *text : {&band->title, &band->subtitle, &band->extra, &band->badge, &band->counts})
            KIV_FUZZ_CHECK(text->size() <= bound);
    }
    return 0;
}
