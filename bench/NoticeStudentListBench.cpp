// A notice's student list against the 16.7 ms of one frame at 60 Hz: painting a viewport of eight
// student rows with their avatars (target: under a quarter of a frame), and building the list of
// a class of 500 students, sorted by name (target: inside one frame).
#include <KivChat/notices/NoticeStudentListModel.h>
#include <KivChat/notices/NoticeStudentListViewItem.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include "BenchMain.h"

#include <cstdio>
#include <vector>

using namespace KivEngine;

namespace {

const ClusterID Class(901, ClusterType::Group);
constexpr quint64 Me = 1000;
// The students take the ids from here upwards, 5001 to 5500 for a class of 500, well away from Me.
constexpr quint64 FirstStudent = 5001;
constexpr int ViewportRows = 8;
constexpr int Width = 320;
// One constant for both record() and printMean(), so that the label cannot differ between them.
const std::string PaintStep = "paint a viewport of 8 student rows (320 wide)";
const std::string SortStep = "build and sort a class of 500 students";
using KivBench::check;
using KivBench::FrameMs;
using KivBench::record;

int classSize()
{
    // Must stay at or above ViewportRows, as the paint benchmark asks for eight rows. The label of
    // the sort names 500 whichever size is used.
    return KivBench::count(500, 60);
}

std::vector<quint64> students()
{
    std::vector<quint64> uids;
    // setUp and both benchmarks call this separately and rely on getting the same ids each time; a
    // student missing from setUp would have no name to sort by.
    for (int i = 0; i < classSize(); ++i)
        uids.push_back(FirstStudent + quint64(i));
    return uids;
}

void setUp()
{
    StandIn::resetAll();
    KivResources::load();
    CoreEngine::instance()->setMe(Me, QStringLiteral("Me"));
    // Mixed case and accented letters, so that sorting has more to do than compare plain ASCII.
    const QStringList given{"Zoë", "anna", "Bert", "Émile", "Li", "Åsa", "Noah", "mia"};
    // A fixed seed gives the same names and colours on every run, so the times of two runs are for
    // the same data. An extra draw inside the loop would change all that follow.
    QRandomGenerator random(51);
    ClusterInfo info;
    info.id = Class;
    info.name = QStringLiteral("Class 7B");
    auto *contacts = ContactsEngine::instance();
    QImage photo(96, 96, QImage::Format_RGB32);
    for (quint64 uid : students()) {
        UserInfo user;
        user.uid = uid;
        // Names in no order, some long enough to be elided.
        user.displayName = QStringLiteral("%1 %2 of the class with a longer family name")
                               .arg(given.at(random.bounded(given.size())))
                               .arg(random.bounded(1000));
        contacts->addUser(user);
        info.members[uid] = std::make_shared<ClusterMemberInfo>(uid);
        // One image is refilled for each student, and the pixmap made from it keeps its colour
        // when the next fill comes.
        photo.fill(QColor::fromRgb(random.generate()));
        AvatarManager::instance()->setUserAvatar(uid, QPixmap::fromImage(photo));
    }
    contacts->addCluster(info);
}

void BM_PaintStudentViewport(benchmark::State &state)
{
    NoticeStudentListModel model;
    model.setClusterID(Class);
    model.setStudents(students());
    // Declared before the item that holds its address, so it outlives it.
    AbstractItemViewTooltiper tooltiper;
    NoticeStudentListViewItem item(&tooltiper, nullptr);
    QImage canvas(Width, ViewportRows * NoticeStudentListViewItem::RowHeight, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&]() {
        QPainter painter(&canvas);
        for (int row = 0; row < ViewportRows; ++row) {
            // A new option for each row, so nothing set while painting one carries over to the
            // next.
            QStyleOptionViewItem option;
            option.rect = QRect(0, row * NoticeStudentListViewItem::RowHeight, Width, NoticeStudentListViewItem::RowHeight);
            item.paint(&painter, option, model.index(row, 0));
        }
    };
    // An untimed first pass, so that work done only on the first paint stays out of the times.
    paint();
    const std::vector<double> times = KivBench::timeEach(state, paint);
    // Read after painting, which is when a row can tell that its name did not fit. Any student may
    // be sorted first, but every name carries the same long ending, so row 0 will do.
    check(!tooltiper.tooltips(model.index(0, 0)).isEmpty(), "a long name is elided with its tooltip");
    record(PaintStep, times);
}

void BM_SortClass(benchmark::State &state)
{
    NoticeStudentListModel model;
    model.setClusterID(Class);
    const std::vector<quint64> uids = students();
    // The ids are const and go in unsorted each time, so every pass sorts the same input instead
    // of a list already in order.
    const std::vector<double> times = KivBench::timeEach(state, [&]() { model.setStudents(uids); });
    // After many passes the count still equals one class, so each call replaces the list and does
    // not add to it.
    check(model.rowCount() == int(uids.size()), "every student has a row");
    record(SortStep, times);
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_PaintStudentViewport", BM_PaintStudentViewport)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SortClass", BM_SortClass)
            ->Iterations(KivBench::iterations(100))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms.\n", FrameMs, FrameMs / 4);
        KivBench::printMean(PaintStep, FrameMs / 4, "a quarter frame");
        KivBench::printMean(SortStep, FrameMs, "one frame");
        // The exit code reports the checks: 1 if one of them failed, otherwise 0.
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
