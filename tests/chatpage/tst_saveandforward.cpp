// Save as and forwarding of one message on the chat page, driven through the message menu, the
// rows' buttons and the modal seam.
#include "ChatPageFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/chatpage/MessageSaveAs.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/FileTransferStatus.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ChatPageFixture;
using EngineFixture::MyUid;

namespace {

// Different colours give different bytes, so a test with two pictures can tell which one landed in
// a file. The side is a parameter for pictures of thumbnail size.
QByteArray pngOf(const QColor &colour, int side = 24)
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Rows are found by message id, but finishTransfer() takes the local one. The row must already be
// on the page, because the item is used without a test for null.
quint64 localIdOf(const ChatPage &page, quint64 msgID)
{
    return page.item(msgID)->constChatMessage()->localID();
}

// Texts of the message dialogs only; file dialogs are recorded under another kind and are read
// through fileRequests().
QStringList infoTexts(const ModalAnswerer &answers)
{
    QStringList out;
    for (const KivModal::Asked &asked : answers.asked(KivModal::Kind::Dialog))
        out << asked.text;
    return out;
}

} // namespace

// Most tests store a message, open the page, line up answers for the menu and the file dialog,
// right-click the row and then compare files, dialogs and engine calls. Dialog answers arrive on a
// later turn of the event loop and copies may run on the thread pool, so results are awaited with
// QTRY macros, or with settle() and waitForDone().
class TestSaveAndForward : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void uniqueFilePath_data();
    void uniqueFilePath();
    void cachedImageProposesAUniqueNameInTheRememberedFolder();
    void saveDialogsAreWindowModalOnThePage_data();
    void saveDialogsAreWindowModalOnThePage();
    void imageReplacesAnExistingTargetWhole();
    void failedCopyKeepsTheTarget();
    void folderThatTakesNoFilesIsTold();
    void downloadFirst_data();
    void downloadFirst();
    void aDownloadDoneBeforeItsNameIsKnownIsCopiedOnceChosen();
    void whileASaveWaitsAfterItsDialogImagesAreNotSaved();
    void theEnginesNameStaysInTheRememberedFolder();
    void twoPendingSavesLandAtTheirOwnPaths();
    void neverDownloadedFileIsFetchedToTheChosenPath();
    void neverDownloadedFileRemembersTheChosenFolder();
    void aPeersFileNameIsProposedClean_data();
    void aPeersFileNameIsProposedClean();
    void fileCopiedOrFetchedAgain();
    void textSaveSendsOnlyTheEvent();
    void forwardByKind_data();
    void forwardByKind();
    void forwardThroughTheMenu();
    void unreadableThumbnailForwardsNothing();
    void forwardingEvent_data();
    void forwardingEvent();

private:
    std::unique_ptr<ChatPage> m_page;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of m_dir, and the folder remembered for Save as when a test starts.
    QString m_folder;
};

void TestSaveAndForward::init()
{
    addSchool();
    // Shown popups are kept outside the page, so those of an earlier test would otherwise turn up
    // in popups().
    SimpleMessagePopup::clearShown();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path();
    ChatEngine::instance()->setDataDir(m_dir->filePath(QStringLiteral("engine")));
    // A file path goes in, but the folder is what counts: the tests expect proposals in m_folder,
    // and reading the setting back gives m_folder without "last.png".
    KivSettings::instance()->setSaveAsFilesPath(m_folder + QStringLiteral("/last.png"));
    m_page = std::make_unique<ChatPage>();
}

// The order matters. The page goes first so that it starts nothing new, then the pool finishes
// copies still under way, then settle() delivers what they posted, and only then is the folder
// they write to removed.
void TestSaveAndForward::cleanup()
{
    m_page.reset();
    QThreadPool::globalInstance()->waitForDone();
    settle();
    m_dir.reset();
}

void TestSaveAndForward::uniqueFilePath_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList() << "a.png" << "a.png";
    // The number goes before the suffix and starts at 1; with "a.png" and "a(1).png" both taken,
    // the next row gets "a(2).png".
    QTest::newRow("taken") << QStringList{"a.png"} << "a.png" << "a(1).png";
    QTest::newRow("taken twice") << QStringList{"a.png", "a(1).png"} << "a.png" << "a(2).png";
    // The number goes before the first dot, so a double suffix such as .tar.gz stays in one piece.
    QTest::newRow("two suffixes") << QStringList{"a.tar.gz"} << "a.tar.gz" << "a(1).tar.gz";
    QTest::newRow("no suffix") << QStringList{"README"} << "README" << "README(1)";
    // A leading dot starts the name, not a suffix. Otherwise the result would be "(1).profile".
    QTest::newRow("hidden file") << QStringList{".profile"} << ".profile" << ".profile(1)";
    // The lowest free number is taken, not one above the highest: b(2).txt exists, yet b(1).txt is
    // the answer.
    QTest::newRow("a gap is filled") << QStringList{"b.txt", "b(2).txt"} << "b.txt" << "b(1).txt";
}

void TestSaveAndForward::uniqueFilePath()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Only the presence of these files matters; their contents play no part in choosing the name.
    for (const QString &file : existing)
        QVERIFY(writeFile(QDir(m_folder).filePath(file), "x"));
    QCOMPARE(MessageSaveAs::uniqueFilePath(QDir(m_folder).filePath(name)), QDir(m_folder).filePath(expected));
}

void TestSaveAndForward::cachedImageProposesAUniqueNameInTheRememberedFolder()
{
    QVERIFY(writeFile(ChatEngine::instance()->imagePath(QStringLiteral("img1")), pngOf(Qt::red)));
    QVERIFY(cachePicture(QStringLiteral("img1"), QImage(8, 8, QImage::Format_RGB32), false));
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img1"), QStringLiteral("holiday.png")));
    m_page->open(Group);
    // The name the dialog would propose is taken already.
    const QString taken = QDir(m_folder).filePath(MessageSaveAs::defaultImageName(QStringLiteral("holiday.png")));
    // Takes the default name, so the dialog has to propose the same name with "(1)" before the
    // suffix.
    QVERIFY(writeFile(taken, "old"));

    ModalAnswerer answers;
    // Only the menu gets an answer. The test looks at what the file dialog was asked for and saves
    // nothing.
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    m_page->rightClick(10001);
    const QList<KivModal::FileRequest> requests = answers.fileRequests();
    // Counted with no wait: for a cached picture the request is made within the right-click.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, KivModal::FileKind::SaveFile);
    QCOMPARE(requests[0].caption, QStringLiteral("ID_SaveImageAs"));
    QCOMPARE(requests[0].filter, QStringLiteral("ID_Imagefiles (*.png)"));
    const QFileInfo proposed(requests[0].dir);
    QCOMPARE(proposed.absolutePath(), m_folder);
    // The proposal is a generated name, not the sender's "holiday.png". Only its start and end are
    // compared, as the middle is not fixed here.
    QVERIFY2(proposed.fileName().startsWith(QLatin1String("Nembrix_")), qPrintable(proposed.fileName()));
    QVERIFY2(proposed.fileName().endsWith(QLatin1String("(1).png")), qPrintable(proposed.fileName()));
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("另存为")});
}

void TestSaveAndForward::saveDialogsAreWindowModalOnThePage_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("slot");
    QTest::newRow("a cached picture") << true << "onSaveImage";
    QTest::newRow("a file never downloaded") << false << "onSaveFile";
}

// Runs a cached picture and a file still on the server through the same steps. Either way the
// dialog opens without blocking, and work starts only once its answer comes in.
void TestSaveAndForward::saveDialogsAreWindowModalOnThePage()
{
    QFETCH(bool, image);
    auto *chat = ChatEngine::instance();
    const QByteArray bytes = image ? pngOf(Qt::darkGreen) : QByteArray("the timetable");
    // The picture is put into the cache and needs no transfer. The file exists only on the server
    // side, under the id 5001 that its message carries.
    if (image)
        QVERIFY(writeFile(chat->imagePath(QStringLiteral("img1")), bytes));
    else
        chat->setServerFile(QStringLiteral("5001"), bytes);
    store(image ? imageMsg(Group, 10001, Peer, QStringLiteral("img1"))
                : fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("timetable.pdf"), 5001,
                          int(FileTransferStatus::Share) | int(FileTransferStatus::Shared)));
    m_page->open(Group);
    const QString target = QDir(m_folder).filePath(QStringLiteral("mine.dat"));

    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerFiles({target});
    // The two kinds open their menu differently: a picture from its row, a file from the card in
    // it.
    if (image)
        m_page->rightClick(10001);
    else
        m_page->rightClickCard(10001);
    // The dialog opened on the page and left the event loop running: nothing is saved yet.
    const QList<KivModal::Asked> files = answers.asked(KivModal::Kind::File);
    QCOMPARE(files.size(), 1);
    // Opened with open(), which returns at once, and not with a blocking exec(). This is why the
    // checks below can run before the answer is handled.
    QCOMPARE(files[0].what, QStringLiteral("open"));
    // The parent decides which window a window-modal dialog blocks, so it has to be the page.
    QCOMPARE(answers.fileRequests()[0].parent, static_cast<QWidget *>(m_page->widget()));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(engineCalls(QStringLiteral("downloadFile")).isEmpty());
    if (!image) {
        // The transfer can be finished only after the engine was asked for it, and that happens
        // once the chosen path has arrived. The result 1 stands for success.
        QTRY_COMPARE(engineCalls(QStringLiteral("downloadFile")).size(), 1);
        chat->finishTransfer(Group, localIdOf(*m_page, 10001), 1);
    }
    QTRY_COMPARE(readFile(target), bytes);
}

void TestSaveAndForward::imageReplacesAnExistingTargetWhole()
{
    const QByteArray picture = pngOf(Qt::blue);
    QVERIFY(writeFile(ChatEngine::instance()->imagePath(QStringLiteral("img1")), picture));
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img1")));
    m_page->open(Group);
    // A folder of its own serves two checks: it differs from the remembered one, so the change of
    // the setting shows, and it holds only the target, so any file left beside it, hidden ones
    // included, is noticed.
    QDir(m_folder).mkdir(QStringLiteral("pictures"));
    const QString target = QDir(m_folder).filePath(QStringLiteral("pictures/kept.png"));
    QVERIFY(writeFile(target, "the user's old file"));

    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerFiles({target});
    m_page->rightClick(10001);
    // The copy is made after the dialog's answer, hence the wait. Comparing all the bytes also
    // shows that nothing of the old file remains.
    QTRY_COMPARE(readFile(target), picture);
    // The next dialog opens where this one saved.
    QTRY_COMPARE(KivSettings::instance()->getSaveAsFilesPath(), QFileInfo(target).absolutePath());
    QVERIFY(popups().isEmpty());
    // Nothing is left beside it.
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.png"});
}

// The target already exists when the copy fails. It must not be emptied or removed before the new
// contents are known to be there, or the user would lose the old file as well.
void TestSaveAndForward::failedCopyKeepsTheTarget()
{
    const QString cached = ChatEngine::instance()->imagePath(QStringLiteral("img1"));
    QVERIFY(writeFile(cached, pngOf(Qt::green)));
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img1")));
    m_page->open(Group);
    const QString target = QDir(m_folder).filePath(QStringLiteral("kept.png"));
    QVERIFY(writeFile(target, "the user's old file"));

    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    // The cache is cleared while the dialog is open: there is nothing to copy.
    KivModal::setFileAnswer([&](const KivModal::FileRequest &) {
        // Removed before the path is returned: the save was offered while the picture was cached,
        // and the source is missing only when the copy starts.
        QFile::remove(cached);
        return QStringList{target};
    });
    m_page->rightClick(10001);
    // Waiting for the popup also makes sure the attempt is over before the target is read.
    QTRY_COMPARE(popups(), QStringList{QStringLiteral("ID_NewChat_SaveAsFailed")});
    QCOMPARE(readFile(target), QByteArray("the user's old file"));
}

void TestSaveAndForward::folderThatTakesNoFilesIsTold()
{
    QVERIFY(writeFile(ChatEngine::instance()->imagePath(QStringLiteral("img1")), pngOf(Qt::green)));
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img1")));
    m_page->open(Group);
    // The folder "gone" is never created, so no file can be written at this path.
    const QString target = QDir(m_folder).filePath(QStringLiteral("gone/picture.png"));
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerFiles({target});
    m_page->rightClick(10001);
    // First the dialog's answer is delivered, then any work it started is awaited. Without both,
    // the checks that nothing was written could pass merely by coming too early.
    settle();
    QThreadPool::globalInstance()->waitForDone();
    // This problem is told in a dialog, whereas a failed copy shows a popup.
    QCOMPARE(infoTexts(answers).size(), 1);
    QVERIFY2(infoTexts(answers)[0].startsWith(QLatin1String("ID_FolderNotWritable")), qPrintable(infoTexts(answers)[0]));
    QVERIFY(!QFileInfo::exists(target));
    // The remembered folder stays.
    QCOMPARE(KivSettings::instance()->getSaveAsFilesPath(), m_folder);
}

void TestSaveAndForward::downloadFirst_data()
{
    QTest::addColumn<bool>("choose");        // the dialog's answer: a path, or cancelled
    QTest::addColumn<bool>("succeeds");      // the download
    QTest::addColumn<bool>("duringDialog");  // it ends while the dialog is open
    QTest::addColumn<bool>("copied");
    // Texts of the message dialogs expected, in order.
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("chosen, then done") << true << true << false << true << QStringList();
    // The download ends before there is a path. Its result has to be kept until the dialog is
    // answered and is then copied.
    QTest::newRow("done while choosing") << true << true << true << true << QStringList();
    // The download still ends well, but with no path chosen nothing is written and nothing is
    // said.
    QTest::newRow("cancelled") << false << true << false << false << QStringList();
    QTest::newRow("failed") << true << false << false << false << QStringList{"ID_downloadfailed"};
    // A failure during the dialog must not get lost: the user is told just as if it had come
    // afterwards.
    QTest::newRow("failed while choosing") << true << false << true << false << QStringList{"ID_downloadfailed"};
}

// The picture is only on the server, so Save as starts a download first. Each row sets the order
// of two events, the end of the download and the dialog's answer, and whether each one succeeds.
void TestSaveAndForward::downloadFirst()
{
    QFETCH(bool, choose);
    QFETCH(bool, succeeds);
    QFETCH(bool, duringDialog);
    QFETCH(bool, copied);
    QFETCH(QStringList, boxes);
    auto *chat = ChatEngine::instance();
    const QByteArray picture = pngOf(Qt::magenta);
    chat->setServerFile(QStringLiteral("img9"), picture);
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img9")));
    m_page->open(Group);
    const quint64 localID = localIdOf(*m_page, 10001);
    // The user chose to replace a file of the same name.
    const QString target = QDir(m_folder).filePath(QStringLiteral("saved.png"));
    // Gives the rows that copy nothing something to compare with: the file must still read "old".
    QVERIFY(writeFile(target, "old"));

    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    QList<KivModal::FileRequest> asked;
    KivModal::setFileAnswer([&](const KivModal::FileRequest &request) {
        asked << request;
        if (duringDialog) {
            // Result 1 ends the transfer well; 5 serves as the failure.
            chat->finishTransfer(Group, localID, succeeds ? 1 : 5);
            // Run inside the dialog's answer, so the page learns of the finished transfer while
            // its dialog is still open.
            settle();
        }
        // An empty list is what a cancelled dialog returns.
        return choose ? QStringList{target} : QStringList();
    });
    m_page->rightClick(10001);
    // No dialog before the engine knows the picture.
    QCOMPARE(asked.size(), 0);
    // The right-click alone has already asked the engine for the picture, although no dialog is
    // open yet.
    QCOMPARE(engineCalls(QStringLiteral("downloadImage")), QStringList{"601 10001 0"});
    settle();
    QCOMPARE(asked.size(), 1);
    // The message was built without a name, so the dialog proposes the placeholder.
    QCOMPARE(QFileInfo(asked[0].dir).fileName(), QStringLiteral("ID_Untitledimage"));
    // In the other rows the path is already chosen, or refused, when the download ends.
    if (!duringDialog) {
        chat->finishTransfer(Group, localID, succeeds ? 1 : 5);
        settle();
    }
    // Waits for a copy still running, then lets its result reach the page. Rows that expect the
    // old contents need this, as they have no change to wait for.
    QThreadPool::globalInstance()->waitForDone();
    settle();
    QCOMPARE(readFile(target), copied ? picture : QByteArray("old"));
    QStringList texts = infoTexts(answers);
    QCOMPARE(texts, boxes);
    // The flow is over: another save as opens its dialog at once.
    QVERIFY(!m_page->widget()->saveAs()->isSaving());
}

// Goes one step further than "done while choosing": the transfer is finished straight after the
// right-click, before any event has run, so neither the dialog nor the path exists yet.
void TestSaveAndForward::aDownloadDoneBeforeItsNameIsKnownIsCopiedOnceChosen()
{
    auto *chat = ChatEngine::instance();
    const QByteArray picture = pngOf(Qt::darkCyan);
    chat->setServerFile(QStringLiteral("img9"), picture);
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img9")));
    m_page->open(Group);
    const QString target = QDir(m_folder).filePath(QStringLiteral("early.png"));

    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerFiles({target});
    m_page->rightClick(10001);
    // A small picture is whole before the engine reports its name.
    chat->finishTransfer(Group, localIdOf(*m_page, 10001), 1);
    QTRY_COMPARE(readFile(target), picture);
    // The early end must not bring up a second dialog.
    QCOMPARE(answers.fileRequests().size(), 1);
    // The copy can be readable a moment before the save is marked as over, so this is awaited too.
    QTRY_VERIFY(!m_page->widget()->saveAs()->isSaving());
}

// The first picture needs a download that is never finished, so its save stays pending after the
// path is chosen. The second one is cached and could be saved at once, yet its Save as must open
// no dialog.
void TestSaveAndForward::whileASaveWaitsAfterItsDialogImagesAreNotSaved()
{
    ChatEngine::instance()->setServerFile(QStringLiteral("img9"), pngOf(Qt::gray));
    QVERIFY(writeFile(ChatEngine::instance()->imagePath(QStringLiteral("img1")), pngOf(Qt::red)));
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img9")));
    store(imageMsg(Group, 10002, Peer, QStringLiteral("img1")));
    m_page->open(Group);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerFiles({QDir(m_folder).filePath(QStringLiteral("first.png"))});
    m_page->rightClick(10001);
    // Gets the first save past its dialog. Until then another save may still start, as
    // twoPendingSavesLandAtTheirOwnPaths() shows.
    settle();
    QVERIFY(m_page->widget()->saveAs()->isSaving());
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    m_page->rightClick(10002);
    // Still the first request only.
    QCOMPARE(answers.fileRequests().size(), 1);
}

// The name that comes with the message may contain folders. Only its last part may be used, or the
// proposal would lead out of the remembered folder.
void TestSaveAndForward::theEnginesNameStaysInTheRememberedFolder()
{
    ChatMsg msg = imageMsg(Group, 10001, Peer, QStringLiteral("img9"));
    msg.encodeToContent(QStringLiteral("fileName"), QStringLiteral("../../outside/shot.png"));
    store(msg);
    m_page->open(Group);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    m_page->rightClick(10001);
    settle();
    QCOMPARE(answers.fileRequests().size(), 1);
    // "../../outside/shot.png" is reduced to "shot.png" and placed in m_folder.
    QCOMPARE(answers.fileRequests()[0].dir, QDir(m_folder).filePath(QStringLiteral("shot.png")));
    QCOMPARE(answers.fileRequests()[0].filter, QStringLiteral("ID_Imagefiles (*.png)"));
}

// Both saves start before either dialog has opened, so both go ahead. Each must keep its own path
// until its own download ends.
void TestSaveAndForward::twoPendingSavesLandAtTheirOwnPaths()
{
    auto *chat = ChatEngine::instance();
    const QByteArray first = pngOf(Qt::red);
    const QByteArray second = pngOf(Qt::blue);
    chat->setServerFile(QStringLiteral("imgA"), first);
    chat->setServerFile(QStringLiteral("imgB"), second);
    store(imageMsg(Group, 10001, Peer, QStringLiteral("imgA")));
    store(imageMsg(Group, 10002, Peer, QStringLiteral("imgB")));
    m_page->open(Group);
    const QString pathA = QDir(m_folder).filePath(QStringLiteral("a.png"));
    const QString pathB = QDir(m_folder).filePath(QStringLiteral("b.png"));

    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    m_page->rightClick(10001);
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    m_page->rightClick(10002);
    // The answers are used in the order given: the first dialog gets pathA, the second pathB.
    answers.answerFiles({pathA});
    answers.answerFiles({pathB});
    settle();
    QCOMPARE(answers.fileRequests().size(), 2);
    // The second download ends first.
    chat->finishTransfer(Group, localIdOf(*m_page, 10002), 1);
    // Ending in reverse order tells a path kept for each message from a single one that the later
    // save would overwrite. In that case the red picture would land in b.png.
    chat->finishTransfer(Group, localIdOf(*m_page, 10001), 1);
    settle();
    QTRY_COMPARE(readFile(pathA), first);
    QTRY_COMPARE(readFile(pathB), second);
}

void TestSaveAndForward::neverDownloadedFileIsFetchedToTheChosenPath()
{
    auto *chat = ChatEngine::instance();
    chat->setServerFile(QStringLiteral("5001"), QByteArray("the report"));
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("report.pdf"), 5001,
                  int(FileTransferStatus::Share) | int(FileTransferStatus::Shared)));
    m_page->open(Group);
    const QString target = QDir(m_folder).filePath(QStringLiteral("mine.pdf"));
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerFiles({target});
    m_page->rightClickCard(10001);
    // The window-modal dialog answers on the next turn.
    settle();
    // One dialog, with no transfer needed first: the message already carries the file's name,
    // unlike a picture that is not cached.
    QCOMPARE(answers.fileRequests().size(), 1);
    QCOMPARE(answers.fileRequests()[0].caption, QStringLiteral("ID_NewChat_SaveFileAs"));
    QCOMPARE(answers.fileRequests()[0].dir, QDir(m_folder).filePath(QStringLiteral("report.pdf")));
    QCOMPARE(answers.fileRequests()[0].filter, QStringLiteral("ID_MeetingChatList_File (*.pdf)"));
    // The type is read from the row, so the expected call below does not repeat a number that the
    // item works out itself.
    const auto *file = qobject_cast<ChatMessageFileItem *>(m_page->item(10001));
    // The engine is given the chosen path itself, so the file arrives there directly and needs no
    // copy afterwards.
    QCOMPARE(engineCalls(QStringLiteral("downloadFile")),
             QStringList{QStringLiteral("601 10001 %1 %2 0").arg(file->fileType()).arg(target)});
    chat->finishTransfer(Group, localIdOf(*m_page, 10001), 1);
    settle();
    QCOMPARE(readFile(target), QByteArray("the report"));
}

// The transfer is never finished here, so the folder must be remembered when it is chosen, not
// when the file has arrived.
void TestSaveAndForward::neverDownloadedFileRemembersTheChosenFolder()
{
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("report.pdf"), 5001,
                  int(FileTransferStatus::Share) | int(FileTransferStatus::Shared)));
    m_page->open(Group);
    const QString elsewhere = QDir(m_folder).filePath(QStringLiteral("elsewhere"));
    // Created beforehand, so that the choice is a folder that can take files.
    QVERIFY(QDir().mkpath(elsewhere));
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerFiles({QDir(elsewhere).filePath(QStringLiteral("mine.pdf"))});
    m_page->rightClickCard(10001);
    // The next Save as opens where this one went (the window-modal dialog answers on a later turn).
    QTRY_COMPARE(KivSettings::instance()->getSaveAsFilesPath(), elsewhere);
}

void TestSaveAndForward::aPeersFileNameIsProposedClean_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("a plain name") << "report.pdf"
                                  << "report.pdf";
    // Folders are dropped and only the last part is proposed.
    QTest::newRow("a folder in front") << "../../outside/report.pdf"
                                       << "report.pdf";
    // The tab becomes an underscore; the rest of the name stays.
    QTest::newRow("a control character") << QString("line\tbreak.pdf")
                                         << "line_break.pdf";
    // Windows reserves NUL even with a suffix, so the name gets an underscore in front.
    QTest::newRow("a device name") << "NUL.pdf"
                                   << "_NUL.pdf";
    // 300 letters and ".pdf" make 304 characters. The stem is cut to 251, which gives 255 with the
    // suffix, a common limit for file names. Cutting from the end instead would lose the suffix.
    QTest::newRow("too long for a file name") << QString(300, QLatin1Char('a')) + ".pdf"
                                              << QString(251, QLatin1Char('a')) + ".pdf";
}

void TestSaveAndForward::aPeersFileNameIsProposedClean()
{
    QFETCH(QString, given);
    QFETCH(QString, proposed);
    store(fileMsg(Group, 10001, ChatMsgType::File, given, 5001,
                  int(FileTransferStatus::Share) | int(FileTransferStatus::Shared)));
    m_page->open(Group);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    m_page->rightClickCard(10001);
    QTRY_COMPARE(answers.fileRequests().size(), 1);
    QCOMPARE(answers.fileRequests()[0].dir, QDir(m_folder).filePath(proposed));
}

// One downloaded file, saved twice. While its local copy exists, it is copied to the chosen path;
// once the copy is gone, the user is asked whether to fetch it again.
void TestSaveAndForward::fileCopiedOrFetchedAgain()
{
    const QString local = QDir(m_folder).filePath(QStringLiteral("downloads/notes.txt"));
    QVERIFY(writeFile(local, "my notes"));
    // The state keeps saying "downloaded" after the file is removed below, so Save as has to look
    // on the disk as well.
    const int downloaded = int(FileTransferStatus::Download) | int(FileTransferStatus::Downloaded);
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("notes.txt"), 5002, downloaded, local));
    m_page->open(Group);
    const QString target = QDir(m_folder).filePath(QStringLiteral("copy.txt"));
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerFiles({target});
    m_page->rightClickCard(10001);
    QTRY_COMPARE(readFile(target), QByteArray("my notes"));

    // The local copy goes: the question, and Yes fetches it to where it was; no dialog.
    QVERIFY(QFile::remove(local));
    answers.answerMenu(QStringLiteral("ID_SAVE_SaveAs"));
    answers.answerDialog(KivMessageBox::Yes);
    m_page->rightClickCard(10001);
    // Still the one request of the first save: the second round goes without a file dialog.
    QCOMPARE(answers.fileRequests().size(), 1);
    QCOMPARE(infoTexts(answers), QStringList{QStringLiteral("ID_NewChat_FileHasBeenCleared")});
    const auto *file = qobject_cast<ChatMessageFileItem *>(m_page->item(10001));
    // The path is the old local one, not the "copy.txt" chosen before, so the message's own file
    // is restored.
    QCOMPARE(engineCalls(QStringLiteral("downloadFile")),
             QStringList{QStringLiteral("601 10001 %1 %2 0").arg(file->fileType()).arg(local)});
}

// Calls the save directly instead of going through the menu. For a text there is nothing to save:
// the operation is logged, and neither a dialog nor a file request follows.
void TestSaveAndForward::textSaveSendsOnlyTheEvent()
{
    store(text(Group, 10001));
    m_page->open(Group);
    ModalAnswerer answers;
    m_page->widget()->saveAs()->saveAs(m_page->rowOf(10001), 10001);
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("另存为")});
    QCOMPARE(answers.asked().size(), 0);
}

void TestSaveAndForward::forwardByKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("call"); // the share tool's operation, or "" for none
    // Message type expected as the first argument, or -1 when it is not compared.
    QTest::addColumn<int>("firstArgument");
    QTest::newRow("text") << int(ChatMsgType::Text) << "shareText" << -1;
    QTest::newRow("file") << int(ChatMsgType::File) << "shareSharedCloudFile" << int(ChatMsgType::File);
    QTest::newRow("homework") << int(ChatMsgType::Homework) << "shareSharedCloudFile" << int(ChatMsgType::Homework);
    QTest::newRow("exam") << int(ChatMsgType::Exam) << "shareSharedCloudFile" << int(ChatMsgType::Exam);
    QTest::newRow("test paper") << int(ChatMsgType::TestPaper) << "shareSharedCloudFile" << int(ChatMsgType::TestPaper);
    // The message built here has no cover, and it is still forwarded by the call that takes an
    // attachment.
    QTest::newRow("micro-lecture without a cover")
        << int(ChatMsgType::MicrolectureShare) << "shareAttachChatMsg" << int(ChatMsgType::MicrolectureShare);
    QTest::newRow("assistant") << int(ChatMsgType::Assistant) << "shareAssistantMsg" << -1;
    QTest::newRow("card") << int(ChatMsgType::Card) << "shareNoAttachChatMsg" << int(ChatMsgType::Card);
    QTest::newRow("voice") << int(ChatMsgType::Audio) << "shareNoAttachChatMsg" << int(ChatMsgType::Audio);
    QTest::newRow("sticker") << int(ChatMsgType::Emotion) << "shareNoAttachChatMsg" << int(ChatMsgType::Emotion);
    QTest::newRow("class card") << int(ChatMsgType::ClusterCard) << "shareNoAttachChatMsg"
                                << int(ChatMsgType::ClusterCard);
    QTest::newRow("link card") << int(ChatMsgType::LmsActivityCard) << "shareNoAttachChatMsg"
                               << int(ChatMsgType::LmsActivityCard);
    QTest::newRow("homepage") << int(ChatMsgType::ClusterHomepage) << "shareNoAttachChatMsg"
                              << int(ChatMsgType::ClusterHomepage);
    // These last two kinds reach no share call. The request is logged all the same.
    QTest::newRow("event: not forwarded") << int(ChatMsgType::Event) << "" << -1;
    QTest::newRow("meeting: not forwarded") << int(ChatMsgType::Meeting) << "" << -1;
}

void TestSaveAndForward::forwardByKind()
{
    QFETCH(int, type);
    QFETCH(QString, call);
    QFETCH(int, firstArgument);
    // Every kind is built by the file helper with transfer state 0, so only the type can decide
    // which call is made.
    ChatMsg msg = fileMsg(Group, 10001, ChatMsgType(type), QStringLiteral("plan.docx"), 5003, 0);
    store(msg);
    m_page->open(Group);
    m_page->ask(10001, ChatItemModelRole::TransmitRole);
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("转发")});
    const QList<EngineCall> calls = ShareToChatTool::instance()->recorder().calls();
    QCOMPARE(calls.size(), call.isEmpty() ? 0 : 1);
    // The forwarding event goes with a share that was really started, while the operation above is
    // logged for every request.
    QCOMPARE(events(QStringLiteral("MessageForwarding")).size(), call.isEmpty() ? 0 : 1);
    // With nothing forwarded there is no calls[0] to look at.
    if (call.isEmpty())
        return;
    QCOMPARE(calls[0].name, call);
    if (firstArgument >= 0)
        QCOMPARE(calls[0].args.value(0).toInt(), firstArgument);
    QCOMPARE(calls[0].args.contains(QStringLiteral("NewChatWidget")), true);
    if (call == QLatin1String("shareSharedCloudFile")) {
        // A file of no transfer yet goes as a share, not a running one (a sent share card may
        // also carry its shared mark).
        const QJsonObject extra = QJsonDocument::fromJson(calls[0].args.value(2).toString().toUtf8()).object();
        const int state = extra.value(QStringLiteral("transferState")).toInt();
        QCOMPARE(FileTransferStatusOp::transferKind(state), FileTransferStatus::Share);
        // The bit just above Share's would mark the share as running. The message went in with
        // state 0, so the Share kind is added on the way out, without that bit.
        QCOMPARE(state & (int(FileTransferStatus::Share) << 1), 0);
        QCOMPARE(calls[0].args.mid(4), (QVariantList{false, 0, 0, 0}));
    }
}

// Only the thumbnail is on disk, not the full picture, and that is enough to forward an image.
void TestSaveAndForward::forwardThroughTheMenu()
{
    const QByteArray thumbnail = pngOf(Qt::cyan, 8);
    QVERIFY(writeFile(ChatEngine::instance()->thumbnailPath(QStringLiteral("img1")), thumbnail));
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img1")));
    m_page->open(Group);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_imagepreviewmenu_Transmit"));
    m_page->rightClick(10001);
    const QList<EngineCall> calls = ShareToChatTool::instance()->recorder().calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].name, QStringLiteral("shareAttachChatMsg"));
    QCOMPARE(calls[0].args.value(0).toInt(), int(ChatMsgType::Image));
    // Size and hash both describe the thumbnail's bytes, so the attachment handed over is the
    // thumbnail and not a new encoding of it.
    QCOMPARE(calls[0].args.value(1).toInt(), thumbnail.size());
    QCOMPARE(calls[0].args.value(2).toString(),
             QString::fromLatin1(QCryptographicHash::hash(thumbnail, QCryptographicHash::Sha1).toHex()));
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("转发")});
    QCOMPARE(events(QStringLiteral("MessageForwarding")).size(), 1);
}

// The same message without a thumbnail file: the request is logged, but neither a share nor a
// forwarding event may follow.
void TestSaveAndForward::unreadableThumbnailForwardsNothing()
{
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img1")));
    m_page->open(Group);
    m_page->ask(10001, ChatItemModelRole::TransmitRole);
    QCOMPARE(ShareToChatTool::instance()->recorder().calls().size(), 0);
    QCOMPARE(events(QStringLiteral("MessageForwarding")).size(), 0);
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("转发")});
}

void TestSaveAndForward::forwardingEvent_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chatType");
    QTest::addColumn<QString>("msgType");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("schoolId"); // "-" when absent
    QTest::newRow("course") << Course << int(ChatMsgType::Text) << "群聊" << "文本" << "conversation 701" << "31";
    // A one-to-one chat is reported under a person's name, not under the "conversation" name the
    // test gives it, and without a school.
    QTest::newRow("one-to-one") << Friend << int(ChatMsgType::Text) << "单聊" << "文本" << "Amara Diallo" << "-";
    // A group leaves the chat type and class name empty, while the message type is still filled
    // in.
    QTest::newRow("group") << Group << int(ChatMsgType::File) << "" << "云盘文件" << "" << "-";
    // For this kind the message type stays empty; the conversation's fields are the same as in the
    // first row.
    QTest::newRow("assistant message") << Course << int(ChatMsgType::Assistant) << "群聊" << "" << "conversation 701"
                                       << "31";
}

void TestSaveAndForward::forwardingEvent()
{
    QFETCH(ClusterID, id);
    QFETCH(int, type);
    QFETCH(QString, chatType);
    QFETCH(QString, msgType);
    QFETCH(QString, className);
    QFETCH(QString, schoolId);
    ClusterBuilder info(id);
    // Every conversation gets school 31, whatever its kind. Where school_id is missing from the
    // event, the kind of conversation is the reason and not a lack of data.
    info.named(QStringLiteral("conversation %1").arg(id.id())).settings().school(31);
    info.members({MyUid, Peer}, ClusterMemberInfo::Student);
    ContactsEngine::instance()->addCluster(info);
    ChatMsg msg = fileMsg(id, 10004, ChatMsgType(type), QStringLiteral("a.txt"), 1, 0);
    // The file helper fills in a file's content, which a text message replaces with plain text.
    if (type == int(ChatMsgType::Text))
        msg.setContent(QStringLiteral("hello"));
    store(msg);
    m_page->open(id);
    m_page->ask(10004, ChatItemModelRole::TransmitRole);
    const QList<QMap<QString, QVariant>> sent = events(QStringLiteral("MessageForwarding"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("chat_type").toString(), chatType);
    QCOMPARE(sent[0].value("msg_type").toString(), msgType);
    QCOMPARE(sent[0].value("msg_id").toString(), QStringLiteral("10004"));
    QCOMPARE(sent[0].value("class_name").toString(), className);
    QCOMPARE(sent[0].value("class_id").toString(), QString::number(id.id()));
    // Tells a missing key from an empty value: "-" can come only from a key that is not there.
    QCOMPARE(sent[0].contains("school_id") ? sent[0].value("school_id").toString() : QStringLiteral("-"), schoolId);
    QVERIFY(!sent[0].contains("operation_type"));
}

// The page is a widget, so a full application object is needed, which this macro creates when the
// widgets module is in use. The moc include below is needed because the class is declared in a
// .cpp file.
QTEST_MAIN(TestSaveAndForward)
#include "tst_saveandforward.moc"
