// The micro-lecture store's lists, which write their whole text again on every change: one
// progress step of an upload among 20 listed ones with 640 x 360 covers, against the 16.7 ms of
// a frame (target: under a quarter); and the load of 50 and of 200 drafts with covers, each row
// announcing the whole list (its text grows by the row's entry, not written whole again).
#include <KivChat/microlecture/MicrolectureManager.h>
#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivSqlCipherEngine/Database.h>
#include <KivSqlCipherEngine/KivSqlQuery.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using KivBench::FrameMs;
// Each progress step picks its upload by the remainder of this number. The label "one progress
// step, 20 uploads listed" spells it out, so change both together.
constexpr int ListedUploads = 20;
// The same bytes go into the store's key setting in setUp and into db.key in userWithDrafts. If
// the two differed, the store could not read the rows written behind its back.
const QByteArray BenchKey("YmVuY2htYXJrIGtleSBvZiB0aGUgc3RvcmUgMjAyNiE=");

// Holds the databases of all the benchmarks. It is made in setUp before any store and reset in
// summarize, which deletes the folder.
std::unique_ptr<QTemporaryDir> g_dir;
using KivBench::check;
using KivBench::record;

// A recorded lesson's first frame: shades and lines, so its JPEG is of a real size.
QPixmap cover(int seed)
{
    QImage picture(640, 360, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 640, 360);
    // The remainder keeps the hue within the 0 to 359 that fromHsv accepts. Seed 19 gives 703 %
    // 360 = 343 here and 1349 % 360 = 269 for the other end.
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 71 % 360, 200, 90));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    // Fifteen lines of text, at y = 20, 44 and so on up to 356.
    for (int y = 20; y < 360; y += 24)
        painter.drawText(24, y, QStringLiteral("Lesson %1: fractions, line %2").arg(seed).arg(y));
    // The painter has to let go of the picture before it is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(picture);
}

QByteArray png(const QPixmap &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    return bytes;
}

// A store of the benchmark's own, its load run where the benchmark stands.
class BenchStore : public MicrolectureManager
{
public:
    using MicrolectureManager::createTable;
    using MicrolectureManager::onLoadMicrolecture;
};

// The user's file, as the store names it.
QString databaseOf(quint64 uid)
{
    // For uid 5050 the file name is Microlecture_5050S.db. It must match the name the store itself
    // uses, since userWithDrafts opens the file without asking for it to be created.
    return QStringLiteral("%1/history/Microlecture_%2S.db").arg(KivUtils::getServer2path()).arg(uid);
}

// count drafts with covers in the file of a user of their own.
quint64 userWithDrafts(int count)
{
    // The uid follows from the count, so 50 drafts belong to user 5050 and 200 to user 5200. The
    // two loads thus never share a file, nor use that of user 1000.
    const quint64 uid = 5000 + quint64(count);
    KivEngine::CoreEngine::instance()->setMe(uid, QStringLiteral("Me"));
    {
        // The store lives only for this block: it makes the table and is gone before the direct
        // connection opens the same file.
        BenchStore store;
        store.createTable();
    }
    SQLite::Database db(databaseOf(uid), SQLite::OPEN_READWRITE);
    // SQLCipher needs the key before the first statement that touches the file.
    db.key(BenchKey);
    // One transaction around all the inserts; otherwise every row would be a commit of its own.
    db.exec("BEGIN;");
    for (int i = 0; i < count; ++i) {
        KivSQLite::KivSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO MicrolectureDrafts(name,brief,duration,create_time,is_public,"
                                      "cover_img) VALUES(:name,:brief,:duration,:createTime,1,:coverImg)"));
        insert.bindValue(QStringLiteral(":name"), QStringLiteral("Draft %1").arg(i));
        insert.bindValue(QStringLiteral(":brief"), QStringLiteral("Recorded in class"));
        insert.bindValue(QStringLiteral(":duration"), 300 + i);
        insert.bindValue(QStringLiteral(":createTime"), 1772440000 + i);
        // Seven different covers, repeated through the rows. Drawing and encoding them happens
        // before any timing starts.
        insert.bindValue(QStringLiteral(":coverImg"), png(cover(i % 7)));
        check(insert.exec(), "a draft row written");
    }
    db.exec("COMMIT;");
    return uid;
}

void setUp()
{
    StandIn::resetAll();
    g_dir = std::make_unique<QTemporaryDir>();
    // From here on the store's path leads into the temporary folder, so no database lands in a
    // real user's history.
    KivUtils::setServer2path(g_dir->path());
    KivSettings::instance()->setSetting(MicrolectureManager::DbKeySetting, QString::fromLatin1(BenchKey));
    KivEngine::CoreEngine::instance()->setMe(1000, QStringLiteral("Me"));
}

void BM_UploadProgressStep(benchmark::State &state)
{
    // The load benchmarks leave their own user set, so this one does not rely on what setUp chose.
    KivEngine::CoreEngine::instance()->setMe(1000, QStringLiteral("Me"));
    BenchStore store;
    store.createTable();
    auto *uploads = FileUploadManager::instance();
    std::vector<MicrolectureManager::Record> records;
    for (int i = 0; i < ListedUploads; ++i) {
        // Inside the loop this name hides the record() function; the call at the end of the
        // benchmark means the function again.
        auto record = std::make_shared<MicrolectureInfo>();
        record->id = i + 1;
        record->collectionId = quint64(i % 4);
        record->name = QStringLiteral("Upload %1").arg(i);
        record->cover = cover(i);
        record->isNewRecord = 1;
        // The task id comes from this call, so it goes before newUploadTask. The same id later
        // tells reportProgress which upload has moved.
        uploads->uploadMicrolectureVideo(record->taskId, QStringLiteral("/videos/%1.mp4").arg(i));
        store.newUploadTask(record);
        records.push_back(record);
    }
    int announced = 0;
    // Connected only after the uploads are listed, so that adding them is not counted. qOverload
    // picks one of the signal's overloads.
    QObject::connect(&store, qOverload<int, QString, bool, qulonglong>(&MicrolectureManager::updateUploadInfo),
                     [&announced](int, const QString &, bool, qulonglong) { ++announced; });
    // Round the uploads, each a step of 1.5 % further on.
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const size_t which = size_t(step % ListedUploads);
        // Integer division counts the finished rounds: steps 0 to 19 send 15 of 1000, steps 20 to
        // 39 send 30. The value grows by 15 for each upload every round and would pass 1000 at
        // step 1320, which limits the iterations.
        const qint64 sent = 15 * qint64(step / ListedUploads + 1);
        ++step;
        QElapsedTimer timer;
        timer.start();
        uploads->reportProgress(records[which]->taskId, sent, 1000);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // No event loop runs in between, so this holds only if the signal arrives within
    // reportProgress, which is also what puts the list's rewriting inside the measured time.
    check(announced == step, "every step of a percent or more was listed");
    // More than 100000 characters for 20 uploads. A list without its pictures would make the time
    // meaningless.
    check(store.uploadListText().size() > ListedUploads * 5000, "the list carries its covers");
    record("one progress step, 20 uploads listed", times);
}

void loadDrafts(benchmark::State &state, int count, const std::string &name)
{
    // The rows are written once, and every iteration then reads the same file.
    const quint64 uid = userWithDrafts(count);
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        KivEngine::CoreEngine::instance()->setMe(uid, QStringLiteral("Me"));
        // A new store for each pass, so that the load never starts from a list already filled. It
        // is destroyed after timing resumes, which the benchmark's own clock includes but the
        // times recorded here do not.
        BenchStore store;
        int stored = 0;
        store.queryDraftsNumber(stored); // the connection's key is derived outside the timing
        int announced = 0;
        QObject::connect(&store, &MicrolectureManager::updateDraftList, [&announced](const QString &) { ++announced; });
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        // Called directly, so the load runs in this thread and is finished when the check below
        // compares the counts.
        store.onLoadMicrolecture();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        check(stored == count && announced == count, "every draft loaded and announced");
    }
    record(name, times);
}

// Starting values only: the program's setUp replaces them before the benchmarks run. The labels
// keep saying 50 and 200 even when smaller counts are used, because summarize looks the means up
// by them.
int g_fewDrafts = 50;
int g_manyDrafts = 200;

void BM_LoadFewDrafts(benchmark::State &state)
{
    loadDrafts(state, g_fewDrafts, "load 50 drafts");
}

void BM_LoadManyDrafts(benchmark::State &state)
{
    loadDrafts(state, g_manyDrafts, "load 200 drafts");
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    // Qt logging rules that silence the default category's info and warning messages, whose output
    // would otherwise add to the times.
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = [] {
        setUp();
        g_fewDrafts = KivBench::count(50, 5);
        g_manyDrafts = KivBench::count(200, 20);
    };
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_UploadProgressStep", BM_UploadProgressStep)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_LoadFewDrafts", BM_LoadFewDrafts)
            ->Iterations(KivBench::iterations(5))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_LoadManyDrafts", BM_LoadManyDrafts)
            ->Iterations(KivBench::iterations(3))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms.\n", FrameMs, FrameMs / 4);
        const std::string step = "one progress step, 20 uploads listed";
        KivBench::printMean(step, FrameMs / 4, "a quarter frame");
        const double few = KivBench::meanOf("load 50 drafts");
        const double many = KivBench::meanOf("load 200 drafts");
        // Four times the drafts should take about four times as long if the load grows evenly; a
        // list written whole for each row would tend towards sixteen. The test on few avoids a
        // division by zero.
        std::printf("  load %d drafts: mean %.1f ms; load %d drafts: mean %.1f ms (%.1f times for %d times the "
                    "drafts)\n",
                    g_fewDrafts, few, g_manyDrafts, many, few > 0 ? many / few : 0.0, g_manyDrafts / g_fewDrafts);
        // Removes the folder now rather than when the globals are destroyed. The stores were local
        // to the benchmarks and are already gone.
        g_dir.reset();
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
