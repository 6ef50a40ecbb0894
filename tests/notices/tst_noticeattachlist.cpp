// The attachment list of a notice mirroring its manager: the two areas and their order, the
// counts by kind, removal by the user and by the manager, clearing, the image viewer, the
// scroll hint, and random sequences of changes.
#include "EngineFixture.h"

#include <KivChat/notices/ClusterNoticAttachItemBase.h>
#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackCloudFiles.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryCoursewareMgr.h>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Data = QSharedPointer<ClusterNoticAttachData>;
using Status = ClusterNoticAttachData::Status;

namespace {

// Records that need nothing of the service: settled cloud files, and links.
Data image(quint64 id)
{
    // The name is built from the id, so image(2) is called "image2.png";
    // viewerOpensOnSettledImages compares these names.
    Data data = ClusterNoticAttachData::createCloudImageData(id, QStringLiteral("image%1.png").arg(id), 2);
    data->supportTransform = false;
    return data;
}

Data video(quint64 id)
{
    Data data = ClusterNoticAttachData::createCloudVideoData(id, QStringLiteral("video%1.mp4").arg(id), 2);
    data->supportTransform = false;
    return data;
}

// The suffix decides the kind: "mp3" makes a record that otherFilesGoBelow finds in audioCount(),
// the default "pdf" a plain document. The last argument is false here; updatesReachTheirItem
// passes true for a file that has to be converted.
Data file(quint64 id, const QString &suffix = QStringLiteral("pdf"))
{
    return ClusterNoticAttachData::createCloudFileData(id, QStringLiteral("file%1.%2").arg(id).arg(suffix), 2, false);
}

Data link(quint64 id)
{
    return ClusterNoticAttachData::createLinkData(QStringLiteral("link%1").arg(id),
                                                  QStringLiteral("https://school.example/%1").arg(id));
}

// Turns items back into their records, keeping the order. Shared pointers compare by address, so a
// comparison of the result fails for a wrong order and also for a different record with equal
// fields.
QList<Data> records(const QList<ClusterNoticAttachItemBase *> &items)
{
    QList<Data> shown;
    for (const ClusterNoticAttachItemBase *item : items)
        shown << item->getFileData();
    return shown;
}

} // namespace

// Each test works on a fresh manager and a list that follows it. Changes go in through the
// manager, or through a signal emitted on an item as if the user had clicked; the list's items,
// counts and signals are then compared with what the manager holds.
class TestNoticeAttachList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void imagesComeBeforeVideos();
    void otherFilesGoBelow();
    void closeRemovesOnlyEditableRecords_data();
    void closeRemovesOnlyEditableRecords();
    void removalOfARecordNotShown();
    void clearingEmptiesBothAreas();
    void updatesReachTheirItem();
    void viewerOpensOnSettledImages();
    void newItemTellsWhereItLies();
    void randomSequencesKeepTheMirror();

private:
    // A failing QVERIFY2 in here leaves only this helper, not the test that called it, so a caller
    // that goes on afterwards must look at QTest::currentTestFailed().
    void checkMirror(const char *step);

    // Parent of the manager and the list, and the only owning pointer here. The two raw pointers
    // below are valid from init() until cleanup().
    std::unique_ptr<QWidget> m_owner;
    ClusterNoticAttachManager *m_manager = nullptr;
    ClusterNoticAttachWidget *m_list = nullptr;
};

void TestNoticeAttachList::init()
{
    EngineFixture::reset();
    m_owner = std::make_unique<QWidget>();
    m_manager = new ClusterNoticAttachManager(m_owner.get());
    m_list = new ClusterNoticAttachWidget(m_manager, m_owner.get());
    m_list->setFixedWidth(340);
}

void TestNoticeAttachList::cleanup()
{
    // Deletes the manager and the list along with their parent. The raw pointers are not cleared,
    // as init() sets them again before the next test.
    m_owner.reset();
}

// The clip is added between the two images to tell the two orders apart: the image area shows 1,
// 3, 2, while attachItems() keeps the order of adding, 1, 2, 3.
void TestNoticeAttachList::imagesComeBeforeVideos()
{
    const Data first = image(1);
    const Data clip = video(2);
    const Data second = image(3);
    QSignalSpy added(m_list, &ClusterNoticAttachWidget::noticAttachAdded);
    m_manager->addAttachData(first);
    m_manager->addAttachData(clip);
    m_manager->addAttachData(second);
    // Checked without running the event loop, so the list must have taken up each record before
    // addAttachData() returns.
    QCOMPARE(added.count(), 3);
    QCOMPARE(records(m_list->imageAreaItems()), (QList<Data>{first, second, clip}));
    QCOMPARE(records(m_list->attachItems()), (QList<Data>{first, clip, second}));
    QVERIFY(m_list->fileAreaItems().isEmpty());
    QCOMPARE(m_list->imageCount(), 2);
    QCOMPARE(m_list->videoCount(), 1);
    QCOMPARE(m_list->fileCount(), 0);
}

// Links, sounds and documents share the lower area in the order of adding. fileCount() covers them
// all, while linkCount() and audioCount() count parts of it: three records give 3, 1 and 1.
void TestNoticeAttachList::otherFilesGoBelow()
{
    const Data address = link(1);
    const Data sound = file(2, QStringLiteral("mp3"));
    const Data document = file(3);
    for (const Data &data : {address, sound, document})
        m_manager->addAttachData(data);
    QCOMPARE(records(m_list->fileAreaItems()), (QList<Data>{address, sound, document}));
    QCOMPARE(m_list->attachCount(), 3);
    QCOMPARE(m_list->fileCount(), 3);
    QCOMPARE(m_list->linkCount(), 1);
    QCOMPARE(m_list->audioCount(), 1);
    QCOMPARE(m_list->imageCount(), 0);
}

void TestNoticeAttachList::closeRemovesOnlyEditableRecords_data()
{
    QTest::addColumn<int>("fetchMode");
    QTest::addColumn<bool>("removed");
    // Modes 1 and 2 are the ones loadJsonString() gives to records read for the details window and
    // for editing; only mode 1 keeps its record when the item is closed.
    QTest::newRow("editor") << 0 << true;
    QTest::newRow("details window") << 1 << false;
    QTest::newRow("reopened to edit") << 2 << true;
}

void TestNoticeAttachList::closeRemovesOnlyEditableRecords()
{
    QFETCH(int, fetchMode);
    QFETCH(bool, removed);
    const Data data = file(5);
    data->fetchMode = fetchMode;
    data->status = Status::Settled; // read from a notice: no infos asked here
    m_manager->addAttachData(data);
    QSignalSpy deleted(m_list, &ClusterNoticAttachWidget::noticAttachDeleted);
    // A QPointer turns null when its item is destroyed, which lets the end of the test see the
    // deletion without touching a dead object.
    QPointer<ClusterNoticAttachItemBase> item = m_list->attachItems().first();
    // Stands for the click on the close button. The removal has to show in both the manager and
    // the list as soon as the signal returns.
    emit item->clickedCloseThis();
    QCOMPARE(m_manager->getAllAttachData().isEmpty(), removed);
    QCOMPARE(m_list->attachCount(), removed ? 0 : 1);
    QCOMPARE(deleted.count(), removed ? 1 : 0);
    // The record is gone at once, but the item may live until the event loop runs again, so its
    // end is waited for.
    if (removed)
        QTRY_VERIFY(!item);
}

// Two separate pairs of manager and list. A record removed from one manager is reported by the
// list over that manager, while the first list stays silent and keeps its own record.
void TestNoticeAttachList::removalOfARecordNotShown()
{
    m_manager->addAttachData(file(1));
    QSignalSpy deleted(m_list, &ClusterNoticAttachWidget::noticAttachDeleted);
    // A second list over the same manager sees a record it never showed go.
    ClusterNoticAttachManager other;
    // Has no parent and is declared after its manager, so at the end of the test the list is
    // destroyed first.
    ClusterNoticAttachWidget otherList(&other, nullptr);
    const Data stranger = file(2);
    other.addAttachData(stranger);
    QSignalSpy otherDeleted(&otherList, &ClusterNoticAttachWidget::noticAttachDeleted);
    other.removeAttachData(stranger);
    QCOMPARE(otherDeleted.count(), 1);
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(m_list->attachCount(), 1);
}

// One record for each area, so that both have something to lose. Clearing is not reported as a row
// of deletions: noticAttachDeleted stays at 0.
void TestNoticeAttachList::clearingEmptiesBothAreas()
{
    m_manager->addAttachData(image(1));
    m_manager->addAttachData(file(2));
    QSignalSpy deleted(m_list, &ClusterNoticAttachWidget::noticAttachDeleted);
    m_manager->clearAttachs();
    QCOMPARE(m_list->attachCount(), 0);
    QVERIFY(m_list->imageAreaItems().isEmpty());
    QVERIFY(m_list->fileAreaItems().isEmpty());
    QCOMPARE(deleted.count(), 0);
}

void TestNoticeAttachList::updatesReachTheirItem()
{
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    // Has to come before the record is added, because adding it already starts the exchange with
    // the service.
    KivEngine::CoreEngine::instance()->setBaseUrls(server.baseUrl().toString() + "/web", server.baseUrl().toString());
    LoopbackCloudFiles cloud(&server);
    LoopbackCloudFiles::File converted;
    converted.originId = 7;
    converted.fileName = QStringLiteral("Plan");
    converted.sizeKiB = 2;
    converted.path = QStringLiteral("/files/7");
    converted.transition = LoopbackCloudFiles::Converted;
    cloud.addFile(converted);

    // The item asks for the poll through the list; the manager's answer comes back as an
    // update, which moves the item on: a converted document settles.
    const Data data = ClusterNoticAttachData::createCloudFileData(7, QStringLiteral("Plan.pdf"), 2, true);
    m_manager->addAttachData(data);
    // Adding alone brings the record to Converting, before the event loop has run. The status is a
    // plain int, and QCOMPARE wants the same type on both sides, hence the cast.
    QCOMPARE(data->status, int(Status::Converting));
    QTRY_COMPARE_WITH_TIMEOUT(data->status, int(Status::Settled), 5000);
}

// The viewer is given the images that can be shown and the clicked one's place among them. Of the
// ids 1 to 5, the moderated 1 and the deleted 3 drop out, leaving 2, 4, 5.
void TestNoticeAttachList::viewerOpensOnSettledImages()
{
    MemoryCoursewareMgr courseware;
    Extension::instance()->addObject(&courseware);
    const Data moderated = image(1);
    moderated->moderationState = true;
    const Data first = image(2);
    const Data deleted = image(3);
    deleted->isDel = true;
    const Data second = image(4);
    const Data third = image(5);
    for (const Data &data : {moderated, first, deleted, second, third})
        m_manager->addAttachData(data);
    // With the status settled, the moderation flag is what keeps this image out of the viewer.
    moderated->status = Status::Settled;
    ClusterNoticAttachItemBase *clicked = m_list->attachItems().at(3);
    QCOMPARE(clicked->getFileData(), second);
    emit clicked->clickedItem(second);
    const QList<EngineCall> calls = courseware.recorder().calls(QStringLiteral("previewNoticeImages"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.at(0).toList(), (QVariantList{quint64(2), quint64(4), quint64(5)}));
    QCOMPARE(calls.first().args.at(1).toStringList(),
             (QStringList{"image2.png", "image4.png", "image5.png"}));
    // The index counts within the images passed on: the clicked image is at 3 in the list but at 1
    // in 2, 4, 5.
    QCOMPARE(calls.first().args.at(2).toInt(), 1);

    // A moderated image says why instead.
    QSignalSpy refused(m_list, &ClusterNoticAttachWidget::previewItemError);
    emit m_list->attachItems().first()->clickedItem(moderated);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(1).toBool(), false);
    // Still the one call from before, so the refused click opened no viewer.
    QCOMPARE(courseware.recorder().calls(QStringLiteral("previewNoticeImages")).size(), 1);
}

void TestNoticeAttachList::newItemTellsWhereItLies()
{
    m_owner->resize(340, 400);
    // The owner is shown so that the items get a real layout; the expected value is computed from
    // their geometry.
    m_owner->show();
    QSignalSpy seek(m_list, &ClusterNoticAttachWidget::signalSeekScrollValue);
    m_manager->addAttachData(image(1));
    // The position is told later, from the event loop, and not inside addAttachData().
    QVERIFY(seek.wait());
    ClusterNoticAttachItemBase *item = m_list->attachItems().first();
    // The item's lower edge as a share of the list's height: an edge at y = 60 in a list 240 high
    // would give 0.25.
    const double expected = double(item->mapTo(m_list, item->rect().bottomRight()).y()) / m_list->height();
    QCOMPARE(seek.first().first().toDouble(), expected);
    QVERIFY(expected > 0);

    // An item gone before its turn tells nothing.
    seek.clear();
    const Data gone = image(2);
    m_manager->addAttachData(gone);
    // Follows the adding with no event loop between them, so the item is gone before its position
    // would be told.
    m_manager->removeAttachData(gone);
    QTest::qWait(20);
    QCOMPARE(seek.count(), 0);
}

// Works out from the manager's records what the list should show, then compares the items, both
// areas and the counts with it.
void TestNoticeAttachList::checkMirror(const char *step)
{
    const QList<Data> all = m_manager->getAllAttachData();
    QList<Data> shown = records(m_list->attachItems());
    QVERIFY2(shown == all, step); // every record once, in the manager's order
    QList<Data> images, videos, files;
    // The image flag is asked first, so a record that is both image and video is expected once,
    // among the images. Links and sounds fall through to the files.
    for (const Data &data : all)
        (data->isImage ? images : data->isVideo ? videos : files) << data;
    QVERIFY2(records(m_list->imageAreaItems()) == images + videos, step);
    QVERIFY2(records(m_list->fileAreaItems()) == files, step);
    QVERIFY2(m_list->imageCount() == images.size() && m_list->videoCount() == videos.size()
                 && m_list->fileCount() == files.size(),
             step);
}

// Twenty seeds of forty steps each. About half of the steps add a record, three in ten close an
// item, one in ten removes through the manager and one in ten clears. A fixed seed repeats the
// same sequence, so a failure can be run again.
void TestNoticeAttachList::randomSequencesKeepTheMirror()
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        // The seeds share one manager and one list, so each has to start from empty.
        m_manager->clearAttachs();
        quint64 nextId = 1;
        for (int step = 0; step < 40; ++step) {
            const QList<Data> all = m_manager->getAllAttachData();
            const int action = random.bounded(10);
            // An empty list forces an adding, as the removals below need an index to pick.
            if (action < 5 || all.isEmpty()) {
                const quint64 id = nextId++;
                const Data made = QList<Data>{image(id), video(id), file(id), link(id)}.at(random.bounded(4));
                m_manager->addAttachData(made);
            } else if (action < 8) {
                // The index is drawn from the manager's size but used on the list's items, which
                // is in range only while the two agree.
                emit m_list->attachItems().at(random.bounded(all.size()))->clickedCloseThis();
            } else if (action < 9) {
                m_manager->removeAttachData(all.at(random.bounded(all.size())));
            } else {
                m_manager->clearAttachs();
            }
            const QByteArray where = QByteArray("seed ") + QByteArray::number(seed) + " step "
                + QByteArray::number(step);
            checkMirror(where.constData());
            // Without this return the loop would go on after a failed comparison, and the next
            // step might index items that are not there.
            if (QTest::currentTestFailed())
                return;
        }
    }
}

QTEST_MAIN(TestNoticeAttachList)
#include "tst_noticeattachlist.moc"
