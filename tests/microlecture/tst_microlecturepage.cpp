// The micro-lecture page base: its bridge, the loading indicator, and the local actions
// (recordings, drafts, re-uploads, sharing, saving a file).
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MicrolectureTestPage.h"
#include "ModalAnswerer.h"
#include "StoreFixture.h"

#include <KivChat/microlecture/MicrolectureBaseWidget.h>
#include <KivChat/microlecture/MicrolectureManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/MicrolecturePreviewWidget.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using Record = MicrolectureManager::Record;

namespace {

using TestPage = MicrolectureTestPage;

// What the page asked of the host, in order, as one line.
class Effects : public QObject
{
public:
    // Connections take this object as their context, so they end with it; the bus is a singleton,
    // and a later signal must not reach a destroyed recorder. Build it after the page and before
    // the call under test: signals sent earlier are lost, and line() still reads the page's web
    // view, so the page has to outlive it.
    explicit Effects(TestPage &page)
    {
        auto *bus = ImSignalObject::instance();
        connect(bus, &ImSignalObject::signalStartupLocalClassroom, this,
                [this](quint64 school, quint64 cls, quint64 course, const QString &name, RoomType type,
                       QSharedPointer<OpaqueCommonPod> pod) {
                    // The pod is shown only as present or null, which is enough to tell whether
                    // one was passed.
                    m_lines << QStringLiteral("startup(%1,%2,%3,%4,%5,%6)")
                                   .arg(school)
                                   .arg(cls)
                                   .arg(course)
                                   .arg(name)
                                   .arg(int(type))
                                   .arg(pod ? QStringLiteral("pod") : QStringLiteral("null"));
                });
        connect(bus, &ImSignalObject::setMicrolectureInfo, this,
                [this](int draft, int duration, int collection, const QString &name, const QString &video,
                       const QString &kivdb) {
                    // Only the file names of the two paths are kept, because the temporary
                    // directory in front of them differs from test to test. An empty path gives an
                    // empty name, hence the "Maths,,)" endings in the expected lines.
                    m_lines << QStringLiteral("info(%1,%2,%3,%4,%5,%6)")
                                   .arg(draft)
                                   .arg(duration)
                                   .arg(collection)
                                   .arg(name, QFileInfo(video).fileName(), QFileInfo(kivdb).fileName());
                });
        connect(&page, &MicrolectureBaseWidget::shareMicrolectureSignal, this,
                [this, &page](const QUrl &cover, bool isCollection, qulonglong collection, qulonglong lecture,
                              const QString &title, qulonglong author, QWidget *parent) {
                    // The parent is compared with the page itself, so an expected line ending in
                    // "page" proves that the sharing dialog would be parented to it.
                    m_lines << QStringLiteral("share(%1,%2,%3,%4,%5,%6,%7)")
                                   .arg(cover.toString())
                                   .arg(isCollection)
                                   .arg(collection)
                                   .arg(lecture)
                                   .arg(title)
                                   .arg(author)
                                   .arg(parent == &page ? QStringLiteral("page") : QStringLiteral("other"));
                });
        m_view = page.getWebView();
        // Reloads made before this point are the baseline; line() reports only a count that has
        // grown past it.
        m_reloads = m_view->recorder().count(QStringLiteral("reload"));
    }

    // Joins the effects by source, not by time: bus and page signals first, in the order they
    // came, then uploads, downloads, dialogs and last the reload. A save dialog that led to a
    // download therefore reads "download(...) asked(ID_SaveFile)". An expected line must follow
    // this grouping. An empty string means that nothing was recorded.
    QString line() const
    {
        QStringList lines = m_lines;
        // Unlike the reloads, these calls have no baseline: whatever the recorder holds is listed,
        // including calls made before this object was built.
        for (const EngineCall &call : FileUploadManager::instance()->recorder().calls())
            lines << call.name;
        for (const EngineCall &call : FileTransferState::instance()->recorder().calls())
            lines << QStringLiteral("download(%1,%2)").arg(call.args.value(0).toString(),
                                                            QFileInfo(call.args.value(1).toString()).fileName());
        // A file dialog is known by its title, other dialogs by their text. A dialog without a
        // text shows up as "asked()".
        for (const KivModal::Asked &asked : KivModal::asked())
            lines << QStringLiteral("asked(%1)").arg(asked.kind == KivModal::Kind::File ? asked.title : asked.text);
        // However many reloads followed the baseline, one word is added.
        if (m_view->recorder().count(QStringLiteral("reload")) > m_reloads)
            lines << QStringLiteral("reload");
        return lines.join(QLatin1Char(' '));
    }

private:
    QStringList m_lines;
    KivWebView *m_view = nullptr;
    int m_reloads = 0;
};

// Requests reach the page's slots as text, so the object is turned into compact JSON on a single
// line.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Replaces an existing file and needs the folder to exist already. QVERIFY returns only from this
// function: when the file can't be opened, the failure is recorded but the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array, so callers compare with content that
// isn't empty, or check existence separately.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The preview is a window of its own, not handed back by the slot that opens it, so it is looked
// up among the application's top-level widgets. Returns null when none exists. It takes the first
// match, which is unambiguous only while at most one preview is left alive; cleanup() sees to that
// between tests.
MicrolecturePreviewWidget *openPreview()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<MicrolecturePreviewWidget *>(widget))
            return preview;
    }
    return nullptr;
}

} // namespace

// Drives a test page through its named slots and checks what reached the host, the store and the
// disk. The store is shared by the whole run and its rows outlast a test, so tests compare counts
// relatively or look rows up by id; files live in a directory that is new for each test.
class TestMicrolecturePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test function and again before every data row, so rows don't share files,
    // dialogs or popups.
    void init();
    void cleanup();

    void eachSlotReachesItsAction_data();
    void eachSlotReachesItsAction();
    void theGettersAnswerAsResults();
    void aFailingDraftTableCountsNoDrafts();
    void theWatchdogRemovesTheSpinner();
    void aSecondStartLeavesOneSpinner();
    void aContinuedRecordingNamesItsDraft();
    void continuingStopsAtTheLimit_data();
    void continuingStopsAtTheLimit();
    void aFinishedPreviewReportsItsDraft();
    void aDraftWithoutItsVideoOffersDeletionOfTheRowOnly_data();
    void aDraftWithoutItsVideoOffersDeletionOfTheRowOnly();
    void deletingADraftRemovesBothFiles();
    void reUploadStartsANewTask_data();
    void reUploadStartsANewTask();
    void deleteMicrolecturePassesTheIdThenTheCollection();
    void idsZeroAndMissingDoNothing_data();
    void idsZeroAndMissingDoNothing();
    void savingAsNamesTheFile_data();
    void savingAsNamesTheFile();
    void aServiceDownloadGoesToTheHost_data();
    void aServiceDownloadGoesToTheHost();
    void aCopyThatFailsSaysSo();
    void aReplacementThatFailsKeepsTheFileItReplaced();
    void aFreeNameIsFoundBesideTakenOnes_data();
    void aFreeNameIsFoundBesideTakenOnes();

private:
    // A draft row with its two files (or without them), stored; its row id.
    int storeDraft(int duration, bool withVideo = true, bool withProject = true, quint64 collectionId = 7);
    // Valid only between init() and cleanup(), while the directory exists.
    QString pathOf(const QString &name) const { return m_dir->filePath(name); }

    // Installed for the whole run, so it must live as long as the test object. Expected texts are
    // written as ids such as ID_SaveFile.
    IdTexts m_texts;
    // Owns the directory of the current test; resetting it removes the directory with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMicrolecturePage::initTestCase()
{
    // The fixture is reset before the manager is first used, so that the manager opens its store
    // on what the fixture has prepared.
    StoreFixture::reset();
    QCoreApplication::installTranslator(&m_texts);
    // The process's store, with its tables.
    QSignalSpy loaded(&MicrolectureManager::instance(), &MicrolectureManager::reloadDraftList);
    // The spy above is already listening when loading starts. wait() counts only signals that
    // arrive after it begins, so this relies on the loaded signal coming later, through the event
    // loop.
    MicrolectureManager::instance().initMicrolecture();
    QVERIFY(loaded.wait(StoreFixture::LoadTimeoutMs));
}

void TestMicrolecturePage::init()
{
    EngineFixture::reset();
    KivModal::clearAsked();
    SimpleMessagePopup::clearShown();
    m_dir = std::make_unique<QTemporaryDir>();
    // The setting is given the path of a file; reading it back yields its folder, "saved". The
    // folder isn't made here, so tests that need files in it create it themselves.
    KivSettings::instance(QString())->setSaveAsFilesPath(pathOf(QStringLiteral("saved/x")));
}

void TestMicrolecturePage::cleanup()
{
    // Also runs after a failed test. A preview left open, as when continuing was refused, would
    // otherwise be the one openPreview() finds in the next test.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MicrolecturePreviewWidget *>(widget))
            delete widget;
    }
    m_dir.reset();
}

// The duration also names the two files: 60 gives draft60.mp4 and draft60.kivdb. Two drafts within
// one test therefore need different durations, or they would share their files. The paths are
// stored even when a file isn't written, which is how tests get a row whose video or project is
// gone.
int TestMicrolecturePage::storeDraft(int duration, bool withVideo, bool withProject, quint64 collectionId)
{
    auto &store = MicrolectureManager::instance();
    Record record = StoreFixture::draft(QStringLiteral("Fractions"), 1772440000);
    record->duration = duration;
    record->collectionId = collectionId;
    record->collectionName = QStringLiteral("Maths");
    record->videoPath = pathOf(QStringLiteral("draft%1.mp4").arg(duration));
    record->kivdbFilePath = pathOf(QStringLiteral("draft%1.kivdb").arg(duration));
    if (withVideo)
        writeFile(record->videoPath, "video");
    if (withProject)
        writeFile(record->kivdbFilePath, "project");
    store.updateDraftMicrolecture(record);
    // Asking for id 0 yields the draft inserted last, which is the one just stored. The page must
    // never pass on such an id itself; idsZeroAndMissingDoNothing() checks that.
    Record stored;
    store.queryDraftMicrolecture(0, stored);
    // 0 tells the caller that nothing was stored, since real row ids are above it.
    return stored ? stored->id : 0;
}

void TestMicrolecturePage::eachSlotReachesItsAction_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("effects");

    // An id that no draft of this run reaches, well formed so that it passes the checks on the
    // request and gets as far as the store.
    const QString none = QStringLiteral("{\"microlectureId\":999999}");
    // A new recording has no draft and no length yet, so the info starts with 0,0 and ends with
    // two empty file names. Compare the continued one in aContinuedRecordingNamesItsDraft().
    QTest::newRow("record") << "recordMicrolecture" << "{\"collectionId\":7,\"collectionName\":\"Maths\"}"
                            << "startup(0,0,0,,2,null) info(0,0,7,Maths,,)";
    // Ids are accepted as text as well as numbers, with the same outcome.
    QTest::newRow("record, id as text") << "recordMicrolecture" << "{\"collectionId\":\"7\",\"collectionName\":\"Maths\"}"
                                        << "startup(0,0,0,,2,null) info(0,0,7,Maths,,)";
    QTest::newRow("record, no collection") << "recordMicrolecture" << "{}" << "startup(0,0,0,,2,null) info(0,0,0,,,)";
    // 4294967303 is 2^32 + 7. Cut down to an int it would become 7, another collection's id, so
    // the request has to be dropped with no classroom started.
    QTest::newRow("record, beyond an int") << "recordMicrolecture" << "{\"collectionId\":4294967303}" << "";
    QTest::newRow("record, negative") << "recordMicrolecture" << "{\"collectionId\":-1}" << "";
    // A fraction is refused, not rounded to collection 7.
    QTest::newRow("record, a fraction") << "recordMicrolecture" << "{\"collectionId\":7.5}" << "";
    // Text that isn't JSON counts as an empty object: the result equals that of "{}", a recording
    // without a collection.
    QTest::newRow("record, not json") << "recordMicrolecture" << "collectionId=7" << "startup(0,0,0,,2,null) info(0,0,0,,,)";
    // The dialogs, answered Cancel (their own tests are elsewhere); the collection's opens once
    // its details have come.
    QTest::newRow("create collection") << "createCollection" << "{\"reloadUrl\":\"x\"}" << "asked()";
    QTest::newRow("edit micro-lecture") << "editMicrolecture" << "{\"microlectureId\":3}" << "asked()";
    QTest::newRow("edit collection") << "editCollection" << "{\"collectionId\":3}" << "";
    // A draft that can't be found leads to the same question as one whose files are gone. The
    // answer here is Cancel, so no reload follows.
    QTest::newRow("edit an unknown draft") << "editDraft" << none << "asked(ID_Microlecture_IFDeleteDraft)";
    QTest::newRow("upload an unknown release") << "reUpload" << none << "";
    // Here the id is valid but unknown: nothing is there to delete, yet the list is reloaded. An
    // invalid id doesn't even get that far.
    QTest::newRow("delete an unknown draft") << "deleteDraft" << none << "reload";
    QTest::newRow("delete an unknown release") << "deleteMicrolecture" << "{\"microlectureId\":\"999999\",\"collectionId\":3}"
                                               << "";
    // 9007199254740991 is 2^53 - 1, the top of the range in which a double holds every integer
    // exactly. JSON numbers pass through doubles, so the author's id must come out unchanged at
    // this size. The collection's id is text here and the lecture's a number, to cover both forms.
    QTest::newRow("share")
        << "shareMicrolecture"
        << "{\"isCollection\":true,\"collectionId\":\"12\",\"lectureId\":34,\"coverUrl\":\"https://cdn.example/c.png\","
           "\"title\":\"Week 1\",\"authorUid\":9007199254740991}"
        << "share(https://cdn.example/c.png,1,12,34,Week 1,9007199254740991,page)";
    // A cover that isn't a web address is replaced by an empty one and an unreadable id by 0;
    // sharing itself still goes ahead.
    QTest::newRow("share, a local cover")
        << "shareMicrolecture" << "{\"coverUrl\":\"file:///etc/passwd\",\"lectureId\":\"x\"}"
        << "share(,0,0,0,,0,page)";
    // A lectureId of 0 means no local draft, so the download address is used. No file answer has
    // been queued, which counts as cancelling: the dialog appears and no download follows.
    QTest::newRow("download, cancelled")
        << "downloadMicrolecture" << "{\"lectureId\":0,\"fileName\":\"a.mp4\",\"downloadUrl\":\"https://cdn.example/a.mp4\"}"
        << "asked(ID_SaveFile)";
    // The address is turned down before the user is asked for a place to save, so not even the
    // dialog is recorded.
    QTest::newRow("download, not a web address")
        << "downloadMicrolecture" << "{\"fileName\":\"a.mp4\",\"downloadUrl\":\"file:///etc/passwd\"}" << "";
    // A lectureId other than 0 selects the local draft, and no download address is needed.
    QTest::newRow("download, an unknown draft")
        << "downloadMicrolecture" << "{\"lectureId\":999999,\"fileName\":\"a.mp4\"}"
        << "asked(ID_Microlecture_IFDeleteDraft)";
}

void TestMicrolecturePage::eachSlotReachesItsAction()
{
    QFETCH(QString, slot);
    QFETCH(QString, request);
    QFETCH(QString, effects);

    ModalAnswerer answers;
    // Cancel makes the dialogs return without a change, so a row shows just that the dialog was
    // reached.
    answers.answerDialog(KivMessageBox::Cancel);
    TestPage page;
    Effects seen(page);
    QVariantList args{request};
    // These two slots take the request alone; the others also take the name of a callback as their
    // second argument.
    if (slot != QLatin1String("shareMicrolecture") && slot != QLatin1String("downloadMicrolecture"))
        args << QStringLiteral("cb1");
    page.call(slot, args);
    QCOMPARE(seen.line(), effects);
}

void TestMicrolecturePage::theGettersAnswerAsResults()
{
    TestPage page;
    // Before any lists are set, drafts answer with an empty JSON list but uploads with an empty
    // string.
    QCOMPARE(page.call(QStringLiteral("getDrafts"), {QStringLiteral("cb")}).toString(), QStringLiteral("{\"list\":[]}"));
    QCOMPARE(page.call(QStringLiteral("getUploadList"), {QStringLiteral("cb")}).toString(), QString());

    int count = 0;
    // Earlier tests may have left drafts in the store, so the number is checked against the count
    // taken just before one more is added.
    MicrolectureManager::instance().queryDraftsNumber(count);
    storeDraft(60);
    QCOMPARE(page.call(QStringLiteral("getDraftsNumber"), {QStringLiteral("cb")}).toInt(), count + 1);

    // The first argument comes back through getUploadList, the second through getDrafts, both
    // unchanged.
    page.setLists(QStringLiteral("{\"0\":[]}"), QStringLiteral("{\"list\":[{\"id\":1}]}"));
    QCOMPARE(page.call(QStringLiteral("getUploadList"), {QString()}).toString(), QStringLiteral("{\"0\":[]}"));
    QCOMPARE(page.call(QStringLiteral("getDrafts"), {QString()}).toString(), QStringLiteral("{\"list\":[{\"id\":1}]}"));
}

void TestMicrolecturePage::aFailingDraftTableCountsNoDrafts()
{
    // With a draft stored, an answer of 0 below can only come from the failing query, not from a
    // table that happens to be empty.
    storeDraft(60);
    TestPage page;
    // The table is dropped directly in the database file, behind the manager's back, so the
    // manager meets the error only when the page asks for the number.
    QVERIFY(StoreFixture::execDirect(StoreFixture::databasePath(), StoreFixture::TestKey, "DROP TABLE MicrolectureDrafts"));
    QCOMPARE(page.call(QStringLiteral("getDraftsNumber"), {QStringLiteral("cb")}).toInt(), 0);

    // The table back for the tests after this one.
    QSignalSpy loaded(&MicrolectureManager::instance(), &MicrolectureManager::reloadDraftList);
    MicrolectureManager::instance().initMicrolecture();
    QVERIFY(loaded.wait(StoreFixture::LoadTimeoutMs));
    // The table is back but empty: drafts stored by earlier tests are gone from here on.
    QCOMPARE(page.call(QStringLiteral("getDraftsNumber"), {QStringLiteral("cb")}).toInt(), 0);
}

void TestMicrolecturePage::theWatchdogRemovesTheSpinner()
{
    TestPage page;
    page.resize(400, 300);
    // 50 ms is far below the time QTRY_VERIFY keeps trying, so the timeout is seen without slowing
    // the test.
    page.setLoadingTimeout(50);
    page.startLoading(QStringLiteral("ID_Requesting"));
    // The QPointer turns null once the widget is destroyed. That allows two separate checks: that
    // the page has let go of the spinner, and that the spinner itself is gone and not merely
    // hidden. Both are retried, as destruction may wait for the event loop.
    QPointer<WaitingSpinnerWidget> spinner = page.loadingWidget();
    QVERIFY(spinner);
    QVERIFY(spinner->isSpinning());
    QCOMPARE(spinner->text(), QStringLiteral("ID_Requesting"));
    QTRY_VERIFY(!page.loadingWidget());
    QTRY_VERIFY(!spinner);

    // The action's own end, later, changes nothing.
    page.stopLoading();
    // stopLoading() must cope with a spinner the watchdog has already taken away, and the page
    // must be left usable.
    QVERIFY(!page.loadingWidget());
    QVERIFY(page.isEnabled());
}

void TestMicrolecturePage::aSecondStartLeavesOneSpinner()
{
    TestPage page;
    page.startLoading(QStringLiteral("first"));
    page.startLoading(QStringLiteral("second"));
    // Counts the page's children, so a first spinner that was replaced but never destroyed would
    // show. The retry gives a deferred deletion time to happen.
    QTRY_COMPARE(page.findChildren<WaitingSpinnerWidget *>().size(), 1);
    QCOMPARE(page.loadingWidget()->text(), QStringLiteral("second"));
    page.stopLoading();
    QTRY_COMPARE(page.findChildren<WaitingSpinnerWidget *>().size(), 0);
    QVERIFY(page.isEnabled());
}

void TestMicrolecturePage::aContinuedRecordingNamesItsDraft()
{
    // 300 is well below the limit of 900 checked in continuingStopsAtTheLimit(), so this draft may
    // be continued.
    const int id = storeDraft(300);
    TestPage page;
    Effects seen(page);
    page.call(QStringLiteral("editDraft"), {json({{"microlectureId", QString::number(id)}}), QString()});
    MicrolecturePreviewWidget *preview = openPreview();
    QVERIFY(preview);
    QCOMPARE(preview->draftId(), id);
    QCOMPARE(preview->collectionId(), 7);
    QVERIFY(preview->canContinue());
    // Taken before the click, because the preview closes itself on continuing and the plain
    // pointer must not be used after that.
    QPointer<MicrolecturePreviewWidget> guard(preview);
    QVERIFY(preview->clickContinue());
    // The same two signals as for a new recording, but the info now carries the draft's id, its
    // length, its collection and both files, so that the host can go on where the draft stopped.
    QCOMPARE(seen.line(), QStringLiteral("startup(0,0,0,,2,null) info(%1,300,7,Maths,draft300.mp4,draft300.kivdb)").arg(id));
    // Closed, and gone.
    QTRY_VERIFY(!guard);
}

void TestMicrolecturePage::continuingStopsAtTheLimit_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<quint64>("collectionId");
    QTest::addColumn<bool>("canContinue");
    // The limit itself is excluded: 899 may go on, 900 may not.
    QTest::newRow("899") << 899 << quint64(7) << true;
    QTest::newRow("900") << 900 << quint64(7) << false;
    // The length of 10 would allow continuing; the refusal comes from the collection. The host
    // takes its id as an int, and 4294967303 (2^32 + 7) would arrive there as 7.
    QTest::newRow("a collection beyond an int") << 10 << quint64(4294967303ULL) << false;
}

void TestMicrolecturePage::continuingStopsAtTheLimit()
{
    QFETCH(int, duration);
    QFETCH(quint64, collectionId);
    QFETCH(bool, canContinue);

    const int id = storeDraft(duration, true, true, collectionId);
    TestPage page;
    Effects seen(page);
    page.call(QStringLiteral("editDraft"), {json({{"microlectureId", id}}), QString()});
    MicrolecturePreviewWidget *preview = openPreview();
    QVERIFY(preview);
    QCOMPARE(preview->canContinue(), canContinue);
    // clickContinue() reports whether the click had any effect, so it must agree with
    // canContinue(): a refused draft can't be continued by clicking anyway.
    QCOMPARE(preview->clickContinue(), canContinue);
    // When continuing is refused, neither the classroom nor the info signal may go out. The
    // preview then stays open and is deleted by cleanup().
    QCOMPARE(seen.line().isEmpty(), !canContinue);
}

void TestMicrolecturePage::aFinishedPreviewReportsItsDraft()
{
    const int id = storeDraft(60);
    TestPage page;
    QSignalSpy done(&page, &MicrolectureBaseWidget::completeDraftRecord);
    page.call(QStringLiteral("editDraft"), {json({{"microlectureId", id}}), QString()});
    QPointer<MicrolecturePreviewWidget> preview = openPreview();
    QVERIFY(preview);
    preview->clickComplete();
    QCOMPARE(done.size(), 1);
    // The page announces the row id of the draft, which the host needs to find the finished
    // recording.
    QCOMPARE(done.first().first().toULongLong(), qulonglong(id));
    QTRY_VERIFY(!preview);

    // The same draft opens a second time, so completing has left its row and files in place.
    // Closing must not count as completing.
    page.call(QStringLiteral("editDraft"), {json({{"microlectureId", id}}), QString()});
    preview = openPreview();
    QVERIFY(preview);
    preview->clickClose();
    QTRY_VERIFY(!preview);
    // Checked only after the preview is gone, so a signal sent while it closed would be counted
    // too.
    QCOMPARE(done.size(), 1);
}

void TestMicrolecturePage::aDraftWithoutItsVideoOffersDeletionOfTheRowOnly_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("withVideo");
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<int>("answer");
    // For editing, either missing file is enough to raise the question, as the preview needs both
    // the video and the project.
    QTest::newRow("edit, video gone, ok") << "editDraft" << false << true << int(KivMessageBox::Ok);
    QTest::newRow("edit, project gone, ok") << "editDraft" << true << false << int(KivMessageBox::Ok);
    QTest::newRow("edit, video gone, cancel") << "editDraft" << false << true << int(KivMessageBox::Cancel);
    QTest::newRow("save, video gone, ok") << "downloadMicrolecture" << false << true << int(KivMessageBox::Ok);
}

void TestMicrolecturePage::aDraftWithoutItsVideoOffersDeletionOfTheRowOnly()
{
    QFETCH(QString, slot);
    QFETCH(bool, withVideo);
    QFETCH(bool, withProject);
    QFETCH(int, answer);

    const int id = storeDraft(60, withVideo, withProject);
    ModalAnswerer answers;
    answers.answerDialog(answer);
    TestPage page;
    Effects seen(page);
    // One request serves both slots: editDraft reads microlectureId, downloadMicrolecture reads
    // lectureId.
    const QString request = json({{"microlectureId", id}, {"lectureId", id}, {"fileName", "a.mp4"}});
    QVariantList args{request};
    if (slot == QLatin1String("editDraft"))
        args << QString();
    page.call(slot, args);

    const bool deleted = answer == KivMessageBox::Ok;
    // Agreeing removes the row and reloads the list; cancelling leaves both alone. The question
    // itself comes in either case.
    QCOMPARE(seen.line(), QStringLiteral("asked(ID_Microlecture_IFDeleteDraft)") + (deleted ? " reload" : ""));
    QVERIFY(!openPreview());
    Record record;
    // The record starts out null, so it is set only if the row still exists.
    MicrolectureManager::instance().queryDraftMicrolecture(id, record);
    QCOMPARE(bool(record), !deleted);
    // The file that was still there must stay even after Ok: the user agreed to drop an entry that
    // no longer works, not the remaining video or project. deletingADraftRemovesBothFiles() covers
    // the deletion that does take the files.
    QCOMPARE(QFileInfo::exists(pathOf("draft60.mp4")), withVideo);
    QCOMPARE(QFileInfo::exists(pathOf("draft60.kivdb")), withProject);
}

void TestMicrolecturePage::deletingADraftRemovesBothFiles()
{
    const int id = storeDraft(60);
    // A second draft with files of its own, to show that only the one asked for is removed.
    const int other = storeDraft(61);
    TestPage page;
    Effects seen(page);
    page.call(QStringLiteral("deleteDraft"), {json({{"microlectureId", id}}), QString()});
    // The slot doesn't ask by itself: no dialog is recorded, only the reload.
    QCOMPARE(seen.line(), QStringLiteral("reload"));
    QVERIFY(!QFileInfo::exists(pathOf("draft60.mp4")));
    QVERIFY(!QFileInfo::exists(pathOf("draft60.kivdb")));
    Record record;
    MicrolectureManager::instance().queryDraftMicrolecture(id, record);
    QVERIFY(!record);
    MicrolectureManager::instance().queryDraftMicrolecture(other, record);
    QVERIFY(record);
    QVERIFY(QFileInfo::exists(pathOf("draft61.mp4")));
}

void TestMicrolecturePage::reUploadStartsANewTask_data()
{
    QTest::addColumn<QString>("failed");
    // The two rows reach the failed state by different roads: one through a restart that finds an
    // unfinished row, the other through an error reported while the upload was running.
    QTest::newRow("cut off by a crash at 45 %") << "crash";
    QTest::newRow("failed while the program ran") << "failure";
}

void TestMicrolecturePage::reUploadStartsANewTask()
{
    QFETCH(QString, failed);
    auto &store = MicrolectureManager::instance();
    Record upload = StoreFixture::upload(5, QStringLiteral("Week 2"), 45.0);
    upload->videoPath = pathOf(QStringLiteral("week2.mp4"));
    int id = 0;
    if (failed == QLatin1String("crash")) {
        // Left uploading at 45 %: the next load lists it failed where it stopped.
        upload->taskId = QStringLiteral("old-task");
        store.updateReleaseMicrolecture(upload);
        // The record built here doesn't carry its row id in this branch, so it is read right after
        // the insert, before another one can change it.
        id = store.queryLastInsertId();
        QSignalSpy loaded(&store, &MicrolectureManager::reloadDraftList);
        store.initMicrolecture();
        QVERIFY(loaded.wait(StoreFixture::LoadTimeoutMs));
    } else {
        // This branch starts a real task, so the record gets both its row id and its task id and
        // the manager can report progress and failure for it.
        StoreFixture::start(store, upload);
        id = upload->id;
        QVERIFY(FileUploadManager::instance()->reportProgress(upload->taskId, 30, 100));
        QVERIFY(FileUploadManager::instance()->failUpload(upload->taskId, QStringLiteral("network down")));
    }
    // Whichever road was taken, the list must show the same status before the upload is tried
    // again.
    QCOMPARE(StoreFixture::uploadEntry(store.uploadListText(), id).value("uploadStatus").toString(),
             QStringLiteral("3"));
    FileUploadManager::instance()->recorder().clear();

    TestPage page;
    // updateUploadInfo is overloaded, and qOverload picks the form with four arguments. The spy is
    // created just before the call, so the announcements made while preparing the row don't count.
    QSignalSpy announced(&store, qOverload<int, QString, bool, qulonglong>(&MicrolectureManager::updateUploadInfo));
    page.call(QStringLiteral("reUpload"), {json({{"microlectureId", QString::number(id)}}), QString()});
    Record record;
    store.queryReleaseMicrolecture(id, record);
    QVERIFY(record);
    // The row is reused, not doubled: same id, status back to uploading, and progress back to 0
    // from the earlier 45 or 30 %. It must name the manager's newest task, or later progress
    // reports would find no row, and that task must send the same video file.
    QCOMPARE(record->uploadStatus, int(MicrolectureInfo::Uploading));
    QCOMPARE(record->uploadProgress, 0.0);
    QCOMPARE(FileUploadManager::instance()->tasks().last(), record->taskId);
    QCOMPARE(FileUploadManager::instance()->path(record->taskId), upload->videoPath);
    // What the page lists: uploading from the restart on, at 0 %.
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first().at(0).toInt(), int(MicrolectureInfo::Uploading));
    const QJsonObject entry = StoreFixture::uploadEntry(announced.first().at(1).toString(), id);
    QCOMPARE(entry.value("uploadStatus").toString(), QStringLiteral("1"));
    QCOMPARE(entry.value("uploadProgress").toString(), QStringLiteral("0"));
    // The text that was announced and the one the store hands out on request have to agree, or the
    // page would show something else after a reload.
    QCOMPARE(StoreFixture::uploadEntry(store.uploadListText(), id), entry);
    // Half a percent on: still uploading, the list not written again for it.
    QVERIFY(FileUploadManager::instance()->reportProgress(record->taskId, 5, 1000));
    QCOMPARE(StoreFixture::uploadEntry(store.uploadListText(), id).value("uploadStatus").toString(),
             QStringLiteral("1"));

    // While it runs, another request starts nothing more.
    const int tasks = FileUploadManager::instance()->tasks().size();
    page.call(QStringLiteral("reUpload"), {json({{"microlectureId", id}}), QString()});
    QCOMPARE(FileUploadManager::instance()->tasks().size(), tasks);
    // Ends the running upload and removes its row, so that it doesn't turn up in later tests.
    store.deleteUploadTask(id, 5);
}

void TestMicrolecturePage::deleteMicrolecturePassesTheIdThenTheCollection()
{
    auto &store = MicrolectureManager::instance();
    // A collection no row id of the program reaches.
    Record failed = StoreFixture::upload(90003, QStringLiteral("Week 3"));
    // Stored directly as failed, with no task behind it, so deleting concerns the row alone.
    failed->uploadStatus = MicrolectureInfo::UploadFailed;
    store.updateReleaseMicrolecture(failed);
    const int id = store.queryLastInsertId();

    // Both ids are plain numbers, so a mix-up would compile and run unnoticed. The test sends them
    // once exchanged and once in place; only the second request may delete the row.
    TestPage page;
    Record record;
    // The collection's id in the place of the row's finds nothing.
    page.call(QStringLiteral("deleteMicrolecture"),
              {json({{"microlectureId", 90003}, {"collectionId", id}}), QString()});
    store.queryReleaseMicrolecture(id, record);
    QVERIFY(record);
    page.call(QStringLiteral("deleteMicrolecture"),
              {json({{"microlectureId", id}, {"collectionId", "90003"}}), QString()});
    // Cleared first because it still holds the row found above; a query that finds nothing must
    // not look like a hit.
    record.reset();
    store.queryReleaseMicrolecture(id, record);
    QVERIFY(!record);
}

void TestMicrolecturePage::idsZeroAndMissingDoNothing_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("request");
    const QStringList slotNames{"editDraft", "deleteDraft", "reUpload", "deleteMicrolecture"};
    // Besides 0 and a missing id: text with digits in front ("12abc" must not be read as 12), a
    // negative number, an array, and 2147483648, which is 2^31, one more than an int can hold, and
    // would turn negative if cut down.
    const QStringList requests{"{\"microlectureId\":0,\"collectionId\":5}", "{\"collectionId\":5}", "not json",
                               "{\"microlectureId\":\"12abc\"}", "{\"microlectureId\":-3}",
                               "{\"microlectureId\":2147483648}", "{\"microlectureId\":[1]}"};
    // Four slots with seven requests each give 28 rows, named after the slot and its request.
    for (const QString &slot : slotNames) {
        for (const QString &request : requests)
            QTest::newRow(qPrintable(slot + QLatin1Char(' ') + request)) << slot << request;
    }
}

void TestMicrolecturePage::idsZeroAndMissingDoNothing()
{
    QFETCH(QString, slot);
    QFETCH(QString, request);

    // What an id of 0 would reach in the store: the draft inserted last, the collection's rows.
    auto &store = MicrolectureManager::instance();
    const int draft = storeDraft(60);
    // Collection 5 is also the one named in the requests, so an id of 0 let through to the store
    // would find this row.
    Record release = StoreFixture::upload(5, QStringLiteral("Week 5"));
    release->uploadStatus = MicrolectureInfo::UploadFailed;
    store.updateReleaseMicrolecture(release);
    const int releaseId = store.queryLastInsertId();

    ModalAnswerer answers;
    // Ok, so that a deletion question asked by mistake would be agreed to and its damage seen
    // below.
    answers.answerDialog(KivMessageBox::Ok);
    TestPage page;
    Effects seen(page);
    page.call(slot, {request, QString()});
    // No effect of any kind: no dialog, no reload, no preview's signal and no upload.
    QCOMPARE(seen.line(), QString());
    Record record;
    store.queryDraftMicrolecture(draft, record);
    QVERIFY(record);
    QVERIFY(QFileInfo::exists(record->videoPath));
    record.reset();
    store.queryReleaseMicrolecture(releaseId, record);
    QVERIFY(record);
    // Still failed, so reUpload hasn't touched it either.
    QCOMPARE(record->uploadStatus, int(MicrolectureInfo::UploadFailed));
    store.deleteUploadTask(releaseId, 5);
}

void TestMicrolecturePage::savingAsNamesTheFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("existing"); // a file already in the save folder
    QTest::addColumn<QString>("chosen");   // as the user typed it; "<unwritable>" for a folder that cannot be written
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("savedAs");
    QTest::addColumn<QString>("told");

    // The filter follows the suffix of the proposed name. Names without a usable suffix get the
    // open form with an empty type, as in the rows "report.2024" and "dots only".
    const QString mp4Filter = QStringLiteral("ID_XFiles(mp4) (*.mp4);;ID_AllFiles (*)");
    // The typed name lacks the suffix, so it is added: week1 becomes week1.mp4. In the next row it
    // is already there and isn't added twice.
    QTest::newRow("lesson.mp4 as week1") << "lesson.mp4" << "" << "week1" << "lesson.mp4" << mp4Filter << "week1.mp4"
                                         << "popup(ID_Microlecture_DownloadSucc)";
    QTest::newRow("lesson.mp4 as week1.mp4") << "lesson.mp4" << "" << "week1.mp4" << "lesson.mp4" << mp4Filter
                                             << "week1.mp4" << "popup(ID_Microlecture_DownloadSucc)";
    // What follows the dot isn't taken for a file type here: the filter stays open and the typed
    // "report" is saved as it is.
    QTest::newRow("report.2024") << "report.2024" << "" << "report" << "report.2024"
                                 << "ID_XFiles() (*);;ID_AllFiles (*)" << "report"
                                 << "popup(ID_Microlecture_DownloadSucc)";
    // The proposal steps aside to lesson(1).mp4 because lesson.mp4 is taken, but a user who then
    // picks the taken name itself gets it replaced.
    QTest::newRow("an existing file replaced") << "lesson.mp4" << "lesson.mp4" << "lesson.mp4" << "lesson(1).mp4"
                                               << mp4Filter << "lesson.mp4" << "popup(ID_Microlecture_DownloadSucc)";
    // The user picked week1, which is free; only adding the suffix leads to the taken week1.mp4.
    // That file was never chosen for replacement, so the copy goes to week1(1).mp4.
    QTest::newRow("an existing file beside the name typed") << "lesson.mp4" << "week1.mp4" << "week1" << "lesson.mp4"
                                                            << mp4Filter << "week1(1).mp4"
                                                            << "popup(ID_Microlecture_DownloadSucc)";
    // Separators are replaced, as on every save road: the name stays one entry of the folder.
    QTest::newRow("a name with folders") << "../../etc/lesson.mp4" << "" << "week1" << ".._.._etc_lesson.mp4"
                                         << mp4Filter << "week1.mp4" << "popup(ID_Microlecture_DownloadSucc)";
    // The colon and both backslashes become underscores, which gives two in a row after the C.
    QTest::newRow("a windows name") << "C:\\temp\\lesson.mp4" << "" << "week1" << "C__temp_lesson.mp4" << mp4Filter
                                    << "week1.mp4" << "popup(ID_Microlecture_DownloadSucc)";
    // ".." would name the parent folder, so it is reduced to one underscore.
    QTest::newRow("dots only") << ".." << "" << "week1" << "_" << "ID_XFiles() (*);;ID_AllFiles (*)" << "week1"
                               << "popup(ID_Microlecture_DownloadSucc)";
    // Windows reserves nul as a device name even with a suffix behind it; the underscore in front
    // makes it an ordinary name.
    QTest::newRow("a device's name") << "nul.mp4" << "" << "week1" << "_nul.mp4" << mp4Filter << "week1.mp4"
                                     << "popup(ID_Microlecture_DownloadSucc)";
    // 251 letters and the four characters of ".mp4" make 255, the usual limit for one file name.
    // The letters are cut, not the suffix, so the type survives.
    QTest::newRow("too long for a name") << QString(300, 'a') + ".mp4" << "" << "week1" << QString(251, 'a') + ".mp4"
                                         << mp4Filter << "week1.mp4" << "popup(ID_Microlecture_DownloadSucc)";
    QTest::newRow("an unwritable folder") << "lesson.mp4" << "" << "<unwritable>" << "lesson.mp4" << mp4Filter << ""
                                          << "asked(ID_FolderNotWritable)";
}

void TestMicrolecturePage::savingAsNamesTheFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, existing);
    QFETCH(QString, chosen);
    QFETCH(QString, proposed);
    QFETCH(QString, filter);
    QFETCH(QString, savedAs);
    QFETCH(QString, told);

    const int id = storeDraft(60);
    const QString folder = pathOf(QStringLiteral("saved"));
    QVERIFY(QDir().mkpath(folder));
    if (!existing.isEmpty())
        writeFile(folder + QLatin1Char('/') + existing, "older");
    // A "folder" that is a file: nothing can be written under it.
    writeFile(pathOf(QStringLiteral("plain")), "x");
    // The path runs through a regular file as if it were a folder, so writing fails whatever
    // rights the test runs with.
    const QString answer = chosen == QLatin1String("<unwritable>") ? pathOf(QStringLiteral("plain/lesson.mp4"))
                                                                   : folder + QLatin1Char('/') + chosen;

    ModalAnswerer answers;
    answers.answerFiles({answer});
    TestPage page;
    // The id selects the stored draft, so the video is copied from the local file and no address
    // is involved.
    page.call(QStringLiteral("downloadMicrolecture"), {json({{"lectureId", id}, {"fileName", fileName}})});

    const QList<KivModal::FileRequest> requests = answers.fileRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().caption, QStringLiteral("ID_SaveFile"));
    // The dialog opens in the remembered folder with the cleaned and free name already filled in.
    QCOMPARE(requests.first().dir, folder + QLatin1Char('/') + proposed);
    QCOMPARE(requests.first().filter, filter);

    // Success is told by a popup, failure by a dialog. Both are gathered in one line, so an
    // unexpected second message would show as well.
    QStringList toldLines;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        toldLines << QStringLiteral("popup(%1)").arg(shown.text);
    for (const KivModal::Asked &asked : answers.asked(KivModal::Kind::Dialog))
        toldLines << QStringLiteral("asked(%1)").arg(asked.text);
    QCOMPARE(toldLines.join(QLatin1Char(' ')), told);
    if (!savedAs.isEmpty()) {
        QCOMPARE(readFile(folder + QLatin1Char('/') + savedAs), QByteArray("video"));
        QCOMPARE(KivSettings::instance(QString())->getSaveAsFilesPath(), folder);
    } else {
        // After a failed save the folder remembered from init() stays; the unwritable one isn't
        // stored.
        QCOMPARE(KivSettings::instance(QString())->getSaveAsFilesPath(), folder);
        QVERIFY(!QFileInfo::exists(answer));
    }
    // A file that was there before and isn't the target must keep its content, as with week1.mp4
    // beside week1(1).mp4.
    if (!existing.isEmpty() && savedAs != existing)
        QCOMPARE(readFile(folder + QLatin1Char('/') + existing), QByteArray("older"));
    // The draft's own files stay.
    QVERIFY(QFileInfo::exists(pathOf("draft60.mp4")));
}

void TestMicrolecturePage::aServiceDownloadGoesToTheHost_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("effects");
    // The host is given the address and the final name, with the suffix added where it wasn't
    // typed. The dialog came first in time; Effects::line() lists downloads before dialogs.
    QTest::newRow("typed without the suffix") << "week1" << "download(https://cdn.example/v/1.mp4,week1.mp4) asked(ID_SaveFile)";
    QTest::newRow("typed with it") << "week1.mp4" << "download(https://cdn.example/v/1.mp4,week1.mp4) asked(ID_SaveFile)";
    QTest::newRow("cancelled") << "" << "asked(ID_SaveFile)";
}

void TestMicrolecturePage::aServiceDownloadGoesToTheHost()
{
    QFETCH(QString, chosen);
    QFETCH(QString, effects);
    ModalAnswerer answers;
    // Without a queued answer the file dialog counts as cancelled.
    if (!chosen.isEmpty())
        answers.answerFiles({pathOf(chosen)});
    TestPage page;
    Effects seen(page);
    // No lectureId in the request, so this isn't a local draft and the host fetches the file.
    page.call(QStringLiteral("downloadMicrolecture"),
              {json({{"fileName", "lesson.mp4"}, {"downloadUrl", "https://cdn.example/v/1.mp4"}})});
    QCOMPARE(seen.line(), effects);
    // The test never creates this folder, yet it must exist by now, even when the dialog was
    // cancelled, because the dialog starts in it.
    QCOMPARE(QDir(pathOf(QStringLiteral("saved"))).exists(), true);
}

void TestMicrolecturePage::aCopyThatFailsSaysSo()
{
    const int id = storeDraft(60);
    const QString folder = pathOf(QStringLiteral("saved"));
    // A folder where the file would go: nothing replaces it.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/week1.mp4")));
    ModalAnswerer answers;
    answers.answerFiles({folder + QStringLiteral("/week1.mp4")});
    TestPage page;
    page.call(QStringLiteral("downloadMicrolecture"), {json({{"lectureId", id}, {"fileName", "lesson.mp4"}})});
    const QList<KivModal::Asked> dialogs = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().text, QStringLiteral("ID_Microlecture_SaveFailed"));
    QVERIFY(SimpleMessagePopup::shown().isEmpty());
    // The directory in the way has to survive the failed attempt.
    QVERIFY(QFileInfo(folder + QStringLiteral("/week1.mp4")).isDir());
}

void TestMicrolecturePage::aReplacementThatFailsKeepsTheFileItReplaced()
{
    const int id = storeDraft(60);
    // Replaces the few bytes storeDraft() wrote, which would fit under the limit set below: 256
    // KiB against 64 KiB stops the copy after about a quarter.
    writeFile(pathOf(QStringLiteral("draft60.mp4")), QByteArray(256 * 1024, 'v'));
    const QString folder = pathOf(QStringLiteral("saved"));
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = folder + QStringLiteral("/lesson.mp4");
    writeFile(chosen, "older");
    ModalAnswerer answers;
    answers.answerFiles({chosen});
    TestPage page;

    // The disk fills up part way through the copy.
    struct rlimit previous = {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write simply fails with an error, as it would on a full disk.
    const auto previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = previous;
    // Only the soft limit is lowered. The hard one stays, so the process may raise its limit again
    // without special rights.
    full.rlim_cur = 64 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);
    // The only step run under the limit. The limit and the signal handler are put back before any
    // check, because a failing check returns at once and would leave them in force for the tests
    // that follow.
    page.call(QStringLiteral("downloadMicrolecture"), {json({{"lectureId", id}, {"fileName", "lesson.mp4"}})});
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousSignal);

    const QList<KivModal::Asked> dialogs = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().text, QStringLiteral("ID_Microlecture_SaveFailed"));
    QVERIFY(SimpleMessagePopup::shown().isEmpty());
    // The user still has the file they meant to replace, and nothing half written beside it.
    QCOMPARE(readFile(chosen), QByteArray("older"));
    // Hidden files are listed too, so a temporary file left behind by the copy would be noticed
    // under a dotted name as well.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lesson.mp4")});

    // With room on the disk the replacement goes through.
    SimpleMessagePopup::clearShown();
    // The earlier answer has been used up, so the same choice is queued again.
    answers.answerFiles({chosen});
    page.call(QStringLiteral("downloadMicrolecture"), {json({{"lectureId", id}, {"fileName", "lesson.mp4"}})});
    // The full length shows that the old content was replaced by the whole video, not by a part of
    // it.
    QCOMPARE(readFile(chosen).size(), 256 * 1024);
    QCOMPARE(SimpleMessagePopup::shown().size(), 1);
}

void TestMicrolecturePage::aFreeNameIsFoundBesideTakenOnes_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<QString>("free");
    QTest::newRow("free") << QStringList() << "a.mp4" << false << "a.mp4";
    QTest::newRow("taken") << QStringList{"a.mp4"} << "a.mp4" << false << "a(1).mp4";
    // The number counts up from 1 until a name is free.
    QTest::newRow("taken twice") << QStringList{"a.mp4", "a(1).mp4"} << "a.mp4" << false << "a(2).mp4";
    // The number goes before the first dot, so a double suffix such as .tar.gz stays whole.
    QTest::newRow("two suffixes") << QStringList{"a.tar.gz"} << "a.tar.gz" << false << "a(1).tar.gz";
    QTest::newRow("no suffix") << QStringList{"notes"} << "notes" << false << "notes(1)";
    // A dot in a folder's name doesn't start a suffix, so the number goes to the end: v1.2(1), not
    // v1(1).2.
    QTest::newRow("a folder") << QStringList{"v1.2"} << "v1.2" << true << "v1.2(1)";
}

void TestMicrolecturePage::aFreeNameIsFoundBesideTakenOnes()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    QFETCH(bool, isDir);
    QFETCH(QString, free);
    // Plain files are created even for the folder row: whatever bears the name makes it taken, and
    // isDir only decides where the number is put.
    for (const QString &file : taken)
        writeFile(pathOf(file), "x");
    QCOMPARE(KivUtils::handleSameFileName(pathOf(name), isDir), pathOf(free));
}

// Supplies main() with an application object, which the widgets need. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMicrolecturePage)
#include "tst_microlecturepage.moc"
