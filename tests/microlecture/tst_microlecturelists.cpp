// The upload and draft lists the micro-lecture pages show: entries by collection, progress
// steps, removals, the load's announcements, and a seeded run of every operation on both.
#include "EngineFixture.h"
#include "StoreFixture.h"

#include <KivSqlCipherEngine/Database.h>
#include <KivTransferEngine/FileUploadManager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>

using Record = MicrolectureManager::Record;
using Records = MicrolectureManager::Records;

namespace {

using UploadInfo = void (MicrolectureManager::*)(int, QString, bool, qulonglong);
// Spelling out the full signature picks this one member should the name be overloaded. The spies
// and the connect call below share the constant, so a changed signature fails to compile here.
constexpr UploadInfo UpdateUploadInfo = &MicrolectureManager::updateUploadInfo;

} // namespace

// Each test drives a store through uploads or drafts, then reads the two lists back as JSON text
// and compares ids, fields and signal counts. Ids are written out in the tests as 1, 2, 3 in order
// of insertion, so they depend on each test starting from an empty store. The last test replays
// random operations against a small model of both lists.
class TestMicrolectureLists : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every test function and, for the data-driven ones,
    // around every row, so no row sees the lists or ids of the one before.
    void init();
    void cleanup();

    void newEntriesGoFirstWithoutACollectionLastWithOne();
    void progressUnderOnePercentIsNotListed_data();
    void progressUnderOnePercentIsNotListed();
    void theLastEntryGoneLeavesAnEmptyList();
    void anUnlistedUploadedRecordEmitsNothing_data();
    void anUnlistedUploadedRecordEmitsNothing();
    void entriesCarryTheirFields();
    void draftsFollowSavesAndDeletes();
    void theLoadListsRowsThenReloads();
    void aStoppedLoadDoesNotReload();
    void randomOperationsKeepBothLists_data();
    void randomOperationsKeepBothLists();

private:
    // A release row written and its upload started in the transfer stand-in and the store.
    Record startUpload(quint64 collectionId, const QString &name, double progress = 0.0);

    // Held by pointer so that a test can destroy the store and build a second one over the same
    // database, as a restart of the program would.
    std::unique_ptr<TestStore> m_store;
};

void TestMicrolectureLists::init()
{
    // The reset comes before the store is built, so that the new store and its table start from
    // nothing and the first id is 1.
    StoreFixture::reset();
    m_store = std::make_unique<TestStore>();
    m_store->createTable();
}

void TestMicrolectureLists::cleanup()
{
    m_store.reset();
}

// Tests take id and taskId from the returned record: the id finds the list entry, the taskId
// addresses the upload in FileUploadManager. The progress given here is the value first listed,
// from which later steps are measured.
Record TestMicrolectureLists::startUpload(quint64 collectionId, const QString &name, double progress)
{
    Record record = StoreFixture::upload(collectionId, name, progress);
    record->videoPath = QStringLiteral("/nowhere/%1.mp4").arg(name);
    return StoreFixture::start(*m_store, record);
}

void TestMicrolectureLists::newEntriesGoFirstWithoutACollectionLastWithOne()
{
    // The spy is in place before the first start, so each of the four starts is counted.
    QSignalSpy info(m_store.get(), UpdateUploadInfo);
    startUpload(0, QStringLiteral("a"));
    startUpload(7, QStringLiteral("b"));
    startUpload(0, QStringLiteral("c"));
    startUpload(7, QStringLiteral("d"));
    // Ids follow the order of starting: a=1, b=2, c=3, d=4. Collection 0 puts c before a, giving
    // 3,1, while collection 7 appends d after b, giving 2,4.
    QCOMPARE(StoreFixture::uploadIds(m_store->uploadListText()), QStringLiteral("0:3,1 7:2,4"));
    QCOMPARE(info.count(), 4);
    // Status, the list, a new entry and its collection.
    QCOMPARE(info.at(1).at(0).toInt(), 1);
    // The signal carries the whole list as text and not just the changed entry, so the last one
    // must equal the current list.
    QCOMPARE(info.at(3).at(1).toString(), m_store->uploadListText());
    QCOMPARE(info.at(1).at(2).toBool(), true);
    QCOMPARE(info.at(1).at(3).toULongLong(), 7ull);
    QCOMPARE(info.at(2).at(3).toULongLong(), 0ull);
}

// The step is measured from the listed value: 372 of 1000 is 37.2, only 0.7 above 36.5, so nothing
// changes, while 375 gives 37.5, exactly 1.0 more, which is enough. A third is shown with six
// significant digits, and a total of 0 must leave the entry at 0.
void TestMicrolectureLists::progressUnderOnePercentIsNotListed_data()
{
    QTest::addColumn<double>("listed");
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("emits");
    QTest::addColumn<QString>("shown");
    QTest::newRow("36.5 then 37.2") << 36.5 << qint64(372) << qint64(1000) << false << "36.5";
    QTest::newRow("36.5 then 37.6") << 36.5 << qint64(376) << qint64(1000) << true << "37.6";
    QTest::newRow("exactly one percent more") << 36.5 << qint64(375) << qint64(1000) << true << "37.5";
    QTest::newRow("backwards") << 36.5 << qint64(100) << qint64(1000) << false << "36.5";
    QTest::newRow("done") << 36.5 << qint64(5000) << qint64(5000) << true << "100";
    QTest::newRow("a third") << 0.0 << qint64(1) << qint64(3) << true << "33.3333";
    QTest::newRow("no total") << 0.0 << qint64(5) << qint64(0) << false << "0";
}

void TestMicrolectureLists::progressUnderOnePercentIsNotListed()
{
    QFETCH(double, listed);
    QFETCH(qint64, sent);
    QFETCH(qint64, total);
    QFETCH(bool, emits);
    QFETCH(QString, shown);
    const Record record = startUpload(0, QStringLiteral("a"), listed);
    // Created after the start, so the signal for the new entry is not counted and the expected
    // number is 0 or 1.
    QSignalSpy info(m_store.get(), UpdateUploadInfo);
    // Checking the result keeps the rows that expect silence from passing on a report that
    // returned false.
    QVERIFY(FileUploadManager::instance()->reportProgress(record->taskId, sent, total));
    QCOMPARE(info.count(), emits ? 1 : 0);
    if (emits) {
        QCOMPARE(info.at(0).at(0).toInt(), 1);
        QCOMPARE(info.at(0).at(2).toBool(), false);
        QCOMPARE(info.at(0).at(3).toULongLong(), 0ull);
    }
    // The entry is read in the silent rows too: there it must still show the old value, so a
    // change made without a signal fails as well.
    const QJsonObject entry = StoreFixture::uploadEntry(m_store->uploadListText(), record->id);
    QCOMPARE(entry.value("uploadProgress").toString(), shown);
}

void TestMicrolectureLists::theLastEntryGoneLeavesAnEmptyList()
{
    const Record first = startUpload(5, QStringLiteral("a"));
    startUpload(5, QStringLiteral("b"));
    startUpload(0, QStringLiteral("c"));
    QSignalSpy info(m_store.get(), UpdateUploadInfo);

    // The uploads have ids 1 and 2 in collection 5 and id 3 in collection 0. Deleting id 1 leaves
    // collection 5 with 2 alone.
    m_store->deleteUploadTask(first->id, 5);
    QCOMPARE(StoreFixture::uploadIds(m_store->uploadListText()), QStringLiteral("0:3 5:2"));
    // An id of 0 means the whole collection, so this removes upload 2 and the key 5 with it.
    m_store->deleteUploadTask(0, 5);
    QCOMPARE(StoreFixture::uploadIds(m_store->uploadListText()), QStringLiteral("0:3"));
    // The last one uploaded.
    Record last;
    // Fetched from the store by id, so the finishing update works on a record the store hands out
    // and not on one kept by the test.
    m_store->queryReleaseMicrolecture(3, last);
    last->uploadStatus = MicrolectureInfo::Uploaded;
    m_store->updateUploadList(last);
    // The key of an emptied collection must go too; an empty array left under 0 would not compare
    // equal to {}.
    QCOMPARE(m_store->uploadListText(), QStringLiteral("{}"));
    // One signal for each of the two deletions and one for the finished upload. The first argument
    // tells them apart: 4 after a deletion, 2 after the upload is done.
    QCOMPARE(info.count(), 3);
    QCOMPARE(info.at(0).at(0).toInt(), 4);
    QCOMPARE(info.at(2).at(0).toInt(), 2);
    QCOMPARE(info.at(2).at(1).toString(), QStringLiteral("{}"));

    // The deleted uploads were cancelled and their rows are gone.
    QCOMPARE(FileUploadManager::instance()->recorder().count(QStringLiteral("removeUploadTask")), 2);
    // Three rows were written and two deleted. Finishing upload 3 takes it off the list but keeps
    // its row, hence 1.
    int count = 0;
    m_store->queryReleaseNumber(count);
    QCOMPARE(count, 1);
}

void TestMicrolectureLists::anUnlistedUploadedRecordEmitsNothing_data()
{
    QTest::addColumn<quint64>("collectionId");
    QTest::addColumn<int>("status");
    QTest::newRow("uploaded, its collection not listed") << quint64(9) << int(MicrolectureInfo::Uploaded);
    QTest::newRow("uploaded, not among its collection's") << quint64(0) << int(MicrolectureInfo::Uploaded);
    QTest::newRow("failed, not among its collection's") << quint64(0) << int(MicrolectureInfo::UploadFailed);
}

void TestMicrolectureLists::anUnlistedUploadedRecordEmitsNothing()
{
    QFETCH(quint64, collectionId);
    QFETCH(int, status);
    startUpload(0, QStringLiteral("listed"));
    const QString before = m_store->uploadListText();
    QSignalSpy info(m_store.get(), UpdateUploadInfo);
    // The record is built but not started, and gets id 42, which no listed entry has. With
    // isNewRecord at 0 it must be looked up and not added, so the update finds nothing to change.
    Record other = StoreFixture::upload(collectionId, QStringLiteral("other"));
    other->id = 42;
    other->isNewRecord = 0;
    other->uploadStatus = status;
    m_store->updateUploadList(other);
    QCOMPARE(info.count(), 0);
    // Comparing the text as well as the signal count catches an entry added or removed silently.
    QCOMPARE(m_store->uploadListText(), before);
}

void TestMicrolectureLists::entriesCarryTheirFields()
{
    // Neither the database nor the transfer side takes part: the id is set by hand and the record
    // goes straight to updateUploadList.
    Record record = StoreFixture::upload(3, QStringLiteral("Fractions"), 12.5);
    record->id = 8;
    record->isPublic = 0;
    record->failReason = QStringLiteral("why");
    record->cover = StoreFixture::cover(16, 9, Qt::red);
    m_store->updateUploadList(record);
    // Listing a record changes the caller's object: the new mark must be cleared.
    QCOMPARE(record->isNewRecord, 0);
    const QJsonObject entry = StoreFixture::uploadEntry(m_store->uploadListText(), 8);
    QCOMPARE(entry.value("collectionId").toString(), QStringLiteral("3"));
    QCOMPARE(entry.value("name").toString(), QStringLiteral("Fractions"));
    QCOMPARE(entry.value("brief").toString(), QStringLiteral("Fractions brief"));
    QCOMPARE(entry.value("duration").toString(), QStringLiteral("90"));
    QCOMPARE(entry.value("uploadProgress").toString(), QStringLiteral("12.5"));
    QCOMPARE(entry.value("uploadStatus").toString(), QStringLiteral("1"));
    QCOMPARE(entry.value("isOpen").toString(), QStringLiteral("0"));
    QCOMPARE(entry.value("failReason").toString(), QStringLiteral("why"));
    QImage cover;
    // The cover travels as base64 text of a JPG. That format is lossy, so the size is compared and
    // not the pixels.
    QVERIFY(cover.loadFromData(QByteArray::fromBase64(entry.value("coverImg").toString().toLatin1()), "JPG"));
    QCOMPARE(cover.size(), QSize(16, 9));
    // Numbers and flags are strings as well, so code reading an entry has to convert them; a bare
    // JSON number would fail here.
    for (const QJsonValue &value : entry)
        QVERIFY(value.isString());
}

void TestMicrolectureLists::draftsFollowSavesAndDeletes()
{
    QSignalSpy drafts(m_store.get(), &MicrolectureManager::updateDraftList);
    Record draft = StoreFixture::draft(QStringLiteral("a"), 100);
    // Any value but 0 or 1 would do: the entry must show isOpen as 1, not as 5.
    draft->isPublic = 5;
    m_store->updateDraftMicrolecture(draft);
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("b"), 200));
    QCOMPARE(StoreFixture::draftIds(m_store->draftListText()), QStringLiteral("2,1"));
    // Drafts are listed newest first, so index 1 holds the first one saved, with id 1.
    const QJsonObject entry =
        QJsonDocument::fromJson(m_store->draftListText().toUtf8()).object().value("list").toArray().at(1).toObject();
    QCOMPARE(entry.value("isOpen").toString(), QStringLiteral("1"));
    QCOMPARE(entry.value("createTime").toString(), QStringLiteral("100"));
    QCOMPARE(entry.value("name").toString(), QStringLiteral("a"));

    // Setting the id turns the save into an edit of draft 1. It keeps its place, so the order
    // stays 2,1 and does not become 1,2.
    Record edited = StoreFixture::draft(QStringLiteral("a2"), 100);
    edited->id = 1;
    m_store->updateDraftMicrolecture(edited);
    QCOMPARE(StoreFixture::draftIds(m_store->draftListText()), QStringLiteral("2,1"));
    m_store->deleteDraftMicrolecture(2);
    QCOMPARE(StoreFixture::draftIds(m_store->draftListText()), QStringLiteral("1"));
    // Two saves, one edit and one deletion, with one signal each.
    QCOMPARE(drafts.count(), 4);
    QCOMPARE(drafts.last().at(0).toString(), m_store->draftListText());
}

void TestMicrolectureLists::theLoadListsRowsThenReloads()
{
    for (int i = 1; i <= 3; ++i)
        m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("d%1").arg(i), quint64(i * 100)));
    // The first store is destroyed so that the next one has to get the three drafts from the
    // database.
    m_store.reset();

    m_store = std::make_unique<TestStore>();
    QStringList order;
    // With this as the context object, the lambdas run on the test's thread even if the signal
    // comes from another one, so order needs no lock.
    connect(m_store.get(), &MicrolectureManager::updateDraftList, this,
            [&order](const QString &text) { order << QStringLiteral("update ") + StoreFixture::draftIds(text); });
    connect(m_store.get(), &MicrolectureManager::reloadDraftList, this, [&order]() { order << QStringLiteral("reload"); });
    m_store->initMicrolecture();
    QTRY_VERIFY_WITH_TIMEOUT(order.contains(QStringLiteral("reload")), StoreFixture::LoadTimeoutMs);
    // Releasing the store and then running the event loop delivers what may still be queued, so a
    // surplus signal would show up in the size below.
    m_store->release();
    QCoreApplication::processEvents();
    // Once per row, each with the list as it stood when announced, then the reload.
    QCOMPARE(order.size(), 4);
    QCOMPARE(order.last(), QStringLiteral("reload"));
    // Three rows give updates at indexes 0 to 2 and the reload at 3. The third update is the first
    // to hold all the drafts.
    QCOMPARE(order.at(2), QStringLiteral("update 3,2,1"));
    QCOMPARE(StoreFixture::draftIds(m_store->draftListText()), QStringLiteral("3,2,1"));
    QCOMPARE(StoreFixture::compactForm(m_store->draftListText()), m_store->draftListText());
}

void TestMicrolectureLists::aStoppedLoadDoesNotReload()
{
    // A draft is saved first, so that the zero counts at the end come from the stop and not from
    // an empty table.
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("d"), 1));
    m_store.reset();

    // The loader waits behind a write of another connection until the stop was asked for.
    SQLite::Database holder(StoreFixture::databasePath(), SQLite::OPEN_READWRITE);
    // SQLCipher needs the key before the first statement that touches the database.
    holder.key(StoreFixture::TestKey);
    // The transaction is left open on purpose and is ended by the COMMIT further down.
    holder.exec("BEGIN EXCLUSIVE; UPDATE MicrolectureDrafts SET name='held';");
    m_store = std::make_unique<TestStore>();
    // Both spies exist before the load starts, so even an early signal would be counted.
    QSignalSpy reloaded(m_store.get(), &MicrolectureManager::reloadDraftList);
    QSignalSpy drafts(m_store.get(), &MicrolectureManager::updateDraftList);
    m_store->initMicrolecture();
    m_store->stopLoading();
    // This has to come after stopLoading. Committing earlier could let the loader read the row and
    // announce it before the stop.
    holder.exec("COMMIT;");
    m_store->release();
    QCoreApplication::processEvents();
    QCOMPARE(reloaded.count(), 0);
    QCOMPARE(drafts.count(), 0);
}

// The seeds are fixed and appear in the row names, so a failing sequence can be run again exactly.
void TestMicrolectureLists::randomOperationsKeepBothLists_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 56u, 2026u, 90210u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Each step applies one random operation to the store and the same change to the model, then
// compares the two in full. The first difference therefore points at the operation that caused it.
void TestMicrolectureLists::randomOperationsKeepBothLists()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    auto *uploads = FileUploadManager::instance();

    // What the pages must show: entries by collection key in order, with status and progress;
    // drafts newest saved first.
    struct Listed
    {
        // The expected status is read from this record, the one startUpload returned, and the test
        // does not set it itself. An upload that fails must therefore change this same object.
        Record record;
        // The last value the list should show, which can lag behind the last one reported by up to
        // one percent.
        double shownProgress = 0.0;
    };
    // A key exists only while its collection has entries, just as in the shown list.
    std::map<QString, std::vector<Listed>> expectedUploads;
    std::vector<int> expectedDrafts;
    // Starts as the current text, so the comparison also holds before the first signal.
    QString lastAnnounced = m_store->uploadListText();
    connect(m_store.get(), UpdateUploadInfo, this,
            [&lastAnnounced](int, const QString &text, bool, qulonglong) { lastAnnounced = text; });

    // Gives the collection key and the index within it, or -1 when the id is not in the model.
    const auto findListed = [&](int id) -> std::pair<QString, int> {
        for (auto &entry : expectedUploads) {
            for (int i = 0; i < int(entry.second.size()); ++i) {
                if (entry.second[size_t(i)].record->id == id)
                    return {entry.first, i};
            }
        }
        return {QString(), -1};
    };
    const auto eraseListed = [&](int id) {
        const auto where = findListed(id);
        if (where.second < 0)
            return;
        auto &entries = expectedUploads[where.first];
        entries.erase(entries.begin() + where.second);
        if (entries.empty())
            expectedUploads.erase(where.first);
    };
    // Failed uploads stay in the model but are left out here, so they get no further progress or
    // failure.
    const auto running = [&]() {
        std::vector<Record> records;
        for (auto &entry : expectedUploads) {
            for (auto &listed : entry.second) {
                if (listed.record->uploadStatus == MicrolectureInfo::Uploading)
                    records.push_back(listed.record);
            }
        }
        return records;
    };

    for (int step = 0; step < 150; ++step) {
        // Of nine equally likely choices, 0 and 1 start an upload, 2 and 3 report progress, 4
        // fails one, 5 deletes, 6 and 7 save or edit a draft, and 8 deletes a draft. A choice with
        // nothing to act on uses up its step without a check.
        const int choice = int(random.bounded(9));
        // Describes the step for failure messages. The check of the last announcement also
        // searches it for the word draft, so the wording matters.
        QString done;
        if (choice <= 1) {
            const quint64 collection = random.bounded(3) == 0 ? 0 : quint64(random.bounded(1, 4));
            const Record record = startUpload(collection, QStringLiteral("u%1").arg(step));
            auto &entries = expectedUploads[QString::number(collection)];
            if (collection == 0)
                entries.insert(entries.begin(), Listed{record, 0.0});
            else
                entries.push_back(Listed{record, 0.0});
            done = QStringLiteral("start %1 in %2").arg(record->id).arg(collection);
        } else if (choice == 2 || choice == 3) {
            const auto records = running();
            if (records.empty())
                continue;
            const Record record = records[random.bounded(quint32(records.size()))];
            const qint64 total = 1000;
            // From 0 to 1000 inclusive, so progress may also run backwards or reach 100.
            const qint64 sent = qint64(random.bounded(1001));
            uploads->reportProgress(record->taskId, sent, total);
            const double progress = 100.0 * double(sent) / double(total);
            // The record came from running(), which reads the model, so findListed finds it and
            // the index is valid.
            auto &listed = expectedUploads[findListed(record->id).first][size_t(findListed(record->id).second)];
            // Measured from the shown value, so small steps add up: with 36.5 shown, 37.2 is
            // ignored and a following 37.6 is listed, though it is only 0.4 beyond the last
            // report.
            if (progress - listed.shownProgress >= 1.0)
                listed.shownProgress = progress;
            done = QStringLiteral("progress %1 to %2").arg(record->id).arg(progress);
        } else if (choice == 4) {
            const auto records = running();
            if (records.empty())
                continue;
            const Record record = records[random.bounded(quint32(records.size()))];
            uploads->failUpload(record->taskId, QStringLiteral("lost"));
            findListed(record->id);
            // A failed upload keeps its place in the list but its progress goes back to 0.
            expectedUploads[findListed(record->id).first][size_t(findListed(record->id).second)].shownProgress = 0.0;
            done = QStringLiteral("fail %1").arg(record->id);
        } else if (choice == 5) {
            // Delete one upload, or now and then a whole collection.
            if (expectedUploads.empty())
                continue;
            auto entry = expectedUploads.begin();
            std::advance(entry, random.bounded(quint32(expectedUploads.size())));
            const int collection = entry->first.toInt();
            // About one deletion in four takes the whole collection, by passing id 0.
            if (random.bounded(4) == 0) {
                m_store->deleteUploadTask(0, collection);
                expectedUploads.erase(entry);
                done = QStringLiteral("delete collection %1").arg(collection);
            } else {
                const int id = entry->second[random.bounded(quint32(entry->second.size()))].record->id;
                m_store->deleteUploadTask(id, collection);
                // This may erase the map node entry points to when the last upload goes, so entry
                // must not be used afterwards.
                eraseListed(id);
                done = QStringLiteral("delete %1").arg(id);
            }
        } else if (choice == 6 || choice == 7) {
            // An edit leaves expectedDrafts alone, because an edited draft keeps its position.
            if (!expectedDrafts.empty() && random.bounded(3) == 0) {
                const int id = expectedDrafts[random.bounded(quint32(expectedDrafts.size()))];
                Record edited = StoreFixture::draft(QStringLiteral("e%1").arg(step), quint64(step));
                edited->id = id;
                m_store->updateDraftMicrolecture(edited);
                done = QStringLiteral("edit draft %1").arg(id);
            } else {
                m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("d%1").arg(step), quint64(step)));
                Record inserted;
                // The save does not return the new id, so it is read back: asked with id 0, the
                // query must give the draft just saved.
                m_store->queryDraftMicrolecture(0, inserted);
                QVERIFY(inserted);
                expectedDrafts.insert(expectedDrafts.begin(), inserted->id);
                done = QStringLiteral("save draft %1").arg(inserted->id);
            }
        } else {
            if (expectedDrafts.empty())
                continue;
            const size_t index = random.bounded(quint32(expectedDrafts.size()));
            const int id = expectedDrafts[index];
            m_store->deleteDraftMicrolecture(id);
            expectedDrafts.erase(expectedDrafts.begin() + long(index));
            done = QStringLiteral("delete draft %1").arg(id);
        }

        // After every step: every entry once, in its place, showing its state.
        QStringList keys;
        for (const auto &entry : expectedUploads) {
            QStringList ids;
            for (const Listed &listed : entry.second) {
                ids << QString::number(listed.record->id);
                const QJsonObject shown = StoreFixture::uploadEntry(m_store->uploadListText(), listed.record->id);
                QVERIFY2(shown.value("uploadStatus").toString() == QString::number(listed.record->uploadStatus),
                         qPrintable(done));
                // The shown value is text with limited digits, so it is compared as a number with
                // a small tolerance.
                QVERIFY2(qAbs(shown.value("uploadProgress").toString().toDouble() - listed.shownProgress) < 1e-4,
                         qPrintable(done));
            }
            keys << entry.first + QLatin1Char(':') + ids.join(QLatin1Char(','));
        }
        // Both sides are sorted because the order of the collections does not matter here. The
        // order of ids inside a collection is part of each string and still counts.
        std::sort(keys.begin(), keys.end());
        // Splitting an empty text would otherwise give one empty string, which would not match a
        // model without uploads.
        QStringList shownKeys = StoreFixture::uploadIds(m_store->uploadListText()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::sort(shownKeys.begin(), shownKeys.end());
        QVERIFY2(shownKeys == keys, qPrintable(done + QStringLiteral(": ") + shownKeys.join(' ') + " vs " + keys.join(' ')));
        // Draft steps are exempt, as they do not concern this signal. A progress step too small to
        // list passes because neither the text nor the announcement changes.
        QVERIFY2(lastAnnounced == m_store->uploadListText() || done.contains(QLatin1String("draft")), qPrintable(done));

        QStringList draftIds;
        for (int id : expectedDrafts)
            draftIds << QString::number(id);
        // Not sorted, since the newest-first order is part of what is tested.
        QVERIFY2(StoreFixture::draftIds(m_store->draftListText()) == draftIds.join(QLatin1Char(',')), qPrintable(done));
        int count = 0;
        // The table is counted too, so a draft that left the list but not the database, or the
        // reverse, is caught.
        m_store->queryDraftsNumber(count);
        QCOMPARE(count, int(expectedDrafts.size()));
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// at its end.
QTEST_MAIN(TestMicrolectureLists)
#include "tst_microlecturelists.moc"
