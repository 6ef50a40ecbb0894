// What the user does with the file of a file-like row: upload or share again, cancel, download,
// save to the cloud disk or the question bank, open, show in the file manager, preview.
#include "ChatPageFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/chatpage/FileMessageActions.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ChatImagePreview.h>
#include <KivCommon/CloudFolderSelectWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryCoursewareMgr.h>
#include <KivUtils/FileExplorer.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ChatPageFixture;
using T = FileTransferStatus;

namespace {

// Transfer states are flags that a message keeps together in one int, so a row such as "failed
// upload" needs both Upload and UploadFailed set. An empty list gives 0, which is a message with
// no state at all.
int bits(std::initializer_list<T> list)
{
    int out = 0;
    for (T bit : list)
        out |= int(bit);
    return out;
}

// Texts come in the order the dialogs were asked, which changedWhileThePickerIsOpen() relies on
// when it skips the first one. Menus are another kind and do not show up here.
QStringList dialogTexts(const ModalAnswerer &answers)
{
    QStringList out;
    for (const KivModal::Asked &asked : answers.asked(KivModal::Kind::Dialog))
        out << asked.text;
    return out;
}

// Every engine call of the file actions, by name and message id.
QStringList transferCalls()
{
    // Calls are grouped by name in the order of this list, not by the time they were made.
    // Comparing the whole list with one entry therefore also proves that none of the other eight
    // calls happened.
    QStringList out;
    for (const char *name :
         {"reuploadFile", "reshareFile", "reshareHomework", "reshareExam", "reshareTestPaper", "cancelFileTransfer",
          "downloadFile", "saveFileToCloud", "saveHomeworkToCloud"}) {
        for (const QString &call : engineCalls(QLatin1String(name)))
            out << QLatin1String(name) + QLatin1Char(' ') + call;
    }
    return out;
}

// The picker's answer inside the folder dialog: choose, then OK (or Cancel).
std::function<int(QDialog *)> pick(qint64 folder, const QString &categories, bool ok = true,
                                   std::function<void()> meanwhile = {})
{
    // The lambda runs later, when the page opens its dialog, so everything is captured by copy.
    // References held inside meanwhile still point at the test's own locals, which must outlive
    // the dialog.
    return [=](QDialog *dialog) {
        // A dialog without a picker is answered with 0, the value of QDialog::Rejected, so a
        // message box met here is never accepted by mistake.
        auto *picker = dialog->findChild<CloudFolderSelectWidget *>();
        if (!picker)
            return 0;
        // The interruption comes while the dialog is open and before the choice is made, so the
        // code under test meets the change only after OK or Cancel.
        if (meanwhile)
            meanwhile();
        picker->choose(folder, categories);
        if (ok)
            picker->clickOk();
        else
            picker->clickCancel();
        // The result is the one the dialog itself set in response to the click, so the wiring
        // between the picker's buttons and the dialog is tested too.
        return dialog->result();
    };
}

} // namespace

// Qt Test runs the private slots in order and calls init() and cleanup() around every data row.
// Each row thus starts with a new page, server and temporary folder, while the engines are
// singletons that live on between rows.
class TestFileActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void uploadAgain_data();
    void uploadAgain();
    void cancelAndDownload();
    void saveToCloud_data();
    void saveToCloud();
    void changedWhileThePickerIsOpen_data();
    void changedWhileThePickerIsOpen();
    void questionBankAnswers_data();
    void questionBankAnswers();
    void preview_data();
    void preview();
    void previewOfAnUploadGetsAShareCopy();
    void openFile();
    void openWebCards_data();
    void openWebCards();
    void openSharedMicrolecture();
    void showInFolderCollapsesSeparators();
    void imagePreviewOnePerPage();
    void aFailedDownloadFromTheMenuIsToldOnce_data();
    void aFailedDownloadFromTheMenuIsToldOnce();

private:
    // Installed for the whole run, so it has to live as long as the test object. Most expected
    // texts below are ids such as ID_ChatMsg_Saved, not wording.
    IdTexts m_texts;
    // Held by pointer so that a test can destroy the page halfway, as imagePreviewOnePerPage()
    // does to see what goes with it.
    std::unique_ptr<ChatPage> m_page;
    // Not released in cleanup(): the old folder is deleted when init() assigns the next one, and
    // the engine is pointed at the new folder right after that.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LoopbackHttpServer> m_server;
    // Paths handed to the open hook, in order, including those whose opening was made to fail.
    QStringList m_opened;
    QStringList m_shown;
    // The answer of the open hook. It is read at each call, so a test can switch it to false
    // halfway to act out a file that no application takes.
    bool m_opens = true;
};

void TestFileActions::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestFileActions::init()
{
    addSchool();
    SimpleMessagePopup::clearShown();
    m_dir = std::make_unique<QTemporaryDir>();
    ChatEngine::instance()->setDataDir(m_dir->filePath(QStringLiteral("engine")));
    m_server = std::make_unique<LoopbackHttpServer>();
    // The first address is only compared as text in the web card tests. The second is the loopback
    // server, which must already exist here because its address is asked for; the question bank
    // requests arrive there.
    CoreEngine::instance()->setBaseUrls(QStringLiteral("https://web.example"), m_server->baseUrl().toString());
    m_opened.clear();
    m_shown.clear();
    m_opens = true;
    // Both hooks capture this and replace the desktop's own handling, so no real application or
    // file manager starts during a run. cleanup() takes them out again.
    FileExplorer::setOpenHook([this](const QString &path) {
        m_opened << path;
        return m_opens;
    });
    FileExplorer::setShowHook([this](const QString &path) { m_shown << path; });
    // The page comes last, once the data folder, the addresses and the hooks are in place.
    m_page = std::make_unique<ChatPage>();
}

void TestFileActions::cleanup()
{
    // The page goes before the server and the hooks, since it is the one that uses them.
    m_page.reset();
    m_server.reset();
    FileExplorer::setOpenHook({});
    FileExplorer::setShowHook({});
    // A failed QCOMPARE returns from the test at once and skips its closing lines, so shared state
    // is put back here as well and not only at the end of a test.
    Extension::instance()->reset();
    settle();
}

void TestFileActions::uploadAgain_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("localFile");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QString>("call"); // the engine's, or ""
    QTest::addColumn<QString>("box");  // what the user is told, or ""
    const int file = int(ChatMsgType::File);
    const int upFailed = bits({T::Upload, T::UploadFailed});
    const int shareFailed = bits({T::Share, T::ShareFailed});
    // The local path decides this row and the next: both have the same state, but only here does
    // the file exist on disk. Without it there is no engine call and the user is told the file was
    // cleaned up.
    QTest::newRow("failed upload") << file << upFailed << true << false << "reuploadFile" << "";
    QTest::newRow("failed upload, file gone")
        << file << upFailed << false << false << "" << "ID_NewChat_FilesHaveBeenCleanedUp";
    QTest::newRow("upload not failed") << file << bits({T::Upload, T::Uploaded}) << true << false << "" << "";
    // A share needs no local file, so localFile is false and the call still goes out.
    QTest::newRow("failed share") << file << shareFailed << false << false << "reshareFile" << "";
    // State and file would allow the upload, which leaves the mute as the only reason for the
    // refusal.
    QTest::newRow("muted") << file << upFailed << true << true << "" << "ID_NewChat_PleaseUnmuteRetry";
    QTest::newRow("homework") << int(ChatMsgType::Homework) << shareFailed << false << false << "reshareHomework"
                              << "";
    QTest::newRow("exam") << int(ChatMsgType::Exam) << shareFailed << false << false << "reshareExam" << "";
    QTest::newRow("test paper") << int(ChatMsgType::TestPaper) << shareFailed << false << false << "reshareTestPaper"
                                << "";
    // The Upload bit on top of a failed share stops the homework call, and it does so silently: no
    // engine call and no box.
    QTest::newRow("homework whose kind is an upload")
        << int(ChatMsgType::Homework) << (shareFailed | int(T::Upload)) << false << false << "" << "";
}

void TestFileActions::uploadAgain()
{
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(bool, localFile);
    QFETCH(bool, muted);
    QFETCH(QString, call);
    QFETCH(QString, box);
    const QString local = m_dir->filePath(QStringLiteral("mine/plan.docx"));
    // The message names this path in every row; the file is written only in some. That is how
    // "file gone" gets a path that leads nowhere.
    if (localFile)
        QVERIFY(writeFile(local, "plan"));
    ChatMsg msg = fileMsg(Group, 10001, ChatMsgType(type), QStringLiteral("plan.docx"), 5001, state, local);
    msg.setTalkerUID(EngineFixture::MyUid);
    msg.setSentStatus(ChatMsg::SendFailed);
    store(msg);
    if (muted)
        ContactsEngine::instance()->setClusterMute(Group, true);
    m_page->open(Group);
    ModalAnswerer answers;
    m_page->ask(10001, ChatItemModelRole::FileUploadRole);
    // Recorded calls read as group, message, then further arguments. A failed upload gives
    // "reuploadFile 601 10001" followed by the local path, while the reshare calls end after the
    // message id.
    QCOMPARE(transferCalls(), call.isEmpty() ? QStringList() : QStringList{call + " 601 10001" +
                                                                           (call == "reuploadFile" ? " " + local : "")});
    QCOMPARE(dialogTexts(answers), box.isEmpty() ? QStringList() : QStringList{box});
}

void TestFileActions::cancelAndDownload()
{
    auto *chat = ChatEngine::instance();
    chat->setServerFile(QStringLiteral("5001"), QByteArray("lesson notes"));
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("notes.txt"), 5001, bits({T::Share, T::Shared})));
    store(fileMsg(Group, 10002, ChatMsgType::Homework, QStringLiteral("hw"), 5002, bits({T::Share, T::Sharing})));
    m_page->open(Group);
    ModalAnswerer answers;
    // Cancel upload works on any row; cancel download, download only on files.
    m_page->ask(10002, ChatItemModelRole::FileCancelUploadRole);
    // These two requests on a homework row must leave no trace. The exact one-entry list below
    // proves it, as a stray download or second cancel would add an entry.
    m_page->ask(10002, ChatItemModelRole::FileCancelDownloadRole);
    m_page->ask(10002, ChatItemModelRole::FileDownloadRole);
    QCOMPARE(transferCalls(), QStringList{"cancelFileTransfer 601 10002"});

    m_page->ask(10001, ChatItemModelRole::FileDownloadRole);
    const auto *file = qobject_cast<ChatMessageFileItem *>(m_page->item(10001));
    // The double space is an empty argument: no target path is given for a plain download. In
    // openFile() the same place holds the path of the lost file.
    QCOMPARE(engineCalls(QStringLiteral("downloadFile")), QStringList{QStringLiteral("601 10001 %1  0").arg(file->fileType())});
    // The cancel follows the download with no events handled in between, so it meets a transfer
    // that has not finished.
    m_page->ask(10001, ChatItemModelRole::FileCancelDownloadRole);
    settle();
    // A cancel tells nothing; the row can be downloaded again.
    QVERIFY(popups().isEmpty());
    QVERIFY(answers.asked().isEmpty());
    QVERIFY(m_page->item(10001));
    m_page->ask(10001, ChatItemModelRole::FileReDownloadRole);
    settle();
    // Transfers are finished by the message's local id, not by 10001. Status 1 means success, as
    // in the "done" row of the failed download test.
    QVERIFY(chat->finishTransfer(Group, m_page->item(10001)->constChatMessage()->localID(), 1));
    settle();
    QCOMPARE(readFile(QDir(chat->downloadDir()).filePath(QStringLiteral("notes.txt"))), QByteArray("lesson notes"));
}

void TestFileActions::saveToCloud_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("folderType");
    QTest::addColumn<QString>("title");
    // A leading slash marks a question bank path; saveToCloud() uses it to choose which half of
    // its checks applies.
    QTest::addColumn<QString>("call"); // the engine's call, or the question bank's path
    const int shared = bits({T::Share, T::Shared});
    Q_UNUSED(shared)
    QTest::newRow("file") << int(ChatMsgType::File) << 0 << "ID_CloudDisk_My" << "saveFileToCloud 601 10001 101";
    QTest::newRow("homework") << int(ChatMsgType::Homework) << 1 << "ID_CloudDisk_My"
                              << "saveHomeworkToCloud 601 10001 101";
    QTest::newRow("exam") << int(ChatMsgType::Exam) << 4 << "ID_MyQuestionBank"
                          << "/question-bank-business-service/userTopic/shareSave";
    QTest::newRow("test paper") << int(ChatMsgType::TestPaper) << 5 << "ID_MyQuestionBank"
                                << "/question-bank-business-service/userPaper/shareSave";
}

void TestFileActions::saveToCloud()
{
    QFETCH(int, type);
    QFETCH(int, folderType);
    QFETCH(QString, title);
    QFETCH(QString, call);
    store(fileMsg(Group, 10001, ChatMsgType(type), QStringLiteral("plan.pdf"), 5001, bits({T::Share, T::Shared})));
    m_page->open(Group);
    // The reply has to be set before the save is asked for. An errno of 1 is success for this
    // service, not an error.
    if (call.startsWith(QLatin1Char('/')))
        m_server->setReply(call, QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}}}}));
    ModalAnswerer answers;
    // 101 is the folder and "12,15" the categories. The engine calls carry only the folder, and
    // the question bank request is checked for the categories, so each target takes its own part
    // of the same choice.
    answers.answerDialog(pick(101, QStringLiteral("12,15")));
    m_page->ask(10001, ChatItemModelRole::FileSaveToCloudRole);
    const QList<KivModal::Asked> dialogs = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].what, QStringLiteral("KivCustomNormalDialog"));
    QCOMPARE(dialogs[0].title, title);
    const QList<EngineCall> made = CloudFolderSelectWidget::recorder().calls(QStringLiteral("made"));
    QCOMPARE(made.size(), 1);
    // The picker is told which kind of folder to offer, 0 for a file up to 5 for a test paper, and
    // the share id of what is being saved.
    QCOMPARE(made[0].args, (QVariantList{folderType, quint64(5001)}));
    // The reported label names the cloud disk for all four types, even where the question bank is
    // the target.
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("保存至云盘")});
    if (!call.startsWith(QLatin1Char('/'))) {
        QCOMPARE(transferCalls(), QStringList{call});
        return;
    }
    // The request travels over a real local connection and needs the event loop, hence the waiting
    // comparisons here and for the pop-up.
    QTRY_COMPARE(m_server->requestsTo(call).size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo(call).first();
    QCOMPARE(request.form.value(QStringLiteral("shareId")), QStringLiteral("5001"));
    QCOMPARE(request.form.value(QStringLiteral("categoryIds")), QStringLiteral("12,15"));
    QTRY_COMPARE(popups(), QStringList{QStringLiteral("ID_ChatMsg_Saved")});
    QVERIFY(transferCalls().isEmpty());
}

void TestFileActions::changedWhileThePickerIsOpen_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("box");
    QTest::newRow("exam recalled") << int(ChatMsgType::Exam) << "recall" << "ID_NewChat_QuestionHasBeenRecalled";
    QTest::newRow("file recalled") << int(ChatMsgType::File) << "recall" << "ID_NewChat_FileHasBeenRecalled";
    QTest::newRow("homework blocked") << int(ChatMsgType::Homework) << "block"
                                      << "ID_NewChat_TaskTemplateHasBeenBlocked";
    QTest::newRow("test paper blocked") << int(ChatMsgType::TestPaper) << "block"
                                        << "ID_NewChat_TestPaperHasBeenBlocked";
    // The file is recalled in this row too, as every change other than "block" recalls. Because
    // the picker is then cancelled, the user is told nothing about it.
    QTest::newRow("recalled, then cancelled") << int(ChatMsgType::File) << "cancel" << "";
}

void TestFileActions::changedWhileThePickerIsOpen()
{
    QFETCH(int, type);
    QFETCH(QString, change);
    QFETCH(QString, box);
    store(fileMsg(Group, 10001, ChatMsgType(type), QStringLiteral("plan.pdf"), 5001, bits({T::Share, T::Shared})));
    m_page->open(Group);
    ModalAnswerer answers;
    // The change is made from inside the open dialog. The check against a recalled or blocked
    // message must therefore come after the picker closes; one made only before opening it would
    // let the save through.
    answers.answerDialog(pick(101, QStringLiteral("3"), change != QLatin1String("cancel"), [&]() {
        if (change == QLatin1String("block"))
            ChatEngine::instance()->shieldMessage(Group, 10001);
        else
            ChatEngine::instance()->recallMessage(Group, 10001);
        settle();
    }));
    m_page->ask(10001, ChatItemModelRole::FileSaveToCloudRole);
    settle();
    QStringList texts = dialogTexts(answers);
    // The folder dialog counts as the first dialog, so a row with a box expects two and the
    // cancelled row one. Its own text is skipped by mid(1).
    QCOMPARE(texts.size(), box.isEmpty() ? 1 : 2);
    QCOMPARE(texts.mid(1), box.isEmpty() ? QStringList() : QStringList{box});
    // Files and homework save through the engine, exams and test papers through the server, so
    // both routes have to stay unused.
    QVERIFY(transferCalls().isEmpty());
    QVERIFY(m_server->requests().isEmpty());
}

void TestFileActions::questionBankAnswers_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("popup");
    QTest::newRow("saved") << true << "ID_ChatMsg_Saved";
    // The service's own error text "no" is not shown; the user gets the general failure message.
    QTest::newRow("refused") << false << "ID_MsgSelect_AllSavingFailed";
}

void TestFileActions::questionBankAnswers()
{
    QFETCH(bool, accepted);
    QFETCH(QString, popup);
    const QString path = QStringLiteral("/question-bank-business-service/userTopic/shareSave");
    m_server->setReply(path, QJsonDocument(QJsonObject{
                                 {"error_info", QJsonObject{{"errno", accepted ? 1 : 40012}, {"error", "no"}}}}));
    // Without a share id the service is told 0.
    ChatMsg msg = fileMsg(Group, 10001, ChatMsgType::Exam, QStringLiteral("q"), 0, bits({T::Share, T::Shared}));
    // Replaces the content with JSON that has a resourceId but no share id.
    msg.setContent(QStringLiteral("{\"resourceId\":\"9\"}"));
    const ChatMsgPtr stored = store(msg);
    // Called directly, without opening a conversation or a picker, so only the request and the
    // handling of its answer are tested.
    m_page->widget()->fileActions()->saveToQuestionBank(stored, QStringLiteral("4"));
    QTRY_COMPARE(popups(), QStringList{popup});
    // Taking the first request is possible because the pop-up awaited above appears only after the
    // service has answered.
    QCOMPARE(m_server->requestsTo(path).first().form.value(QStringLiteral("shareId")), QStringLiteral("0"));
}

void TestFileActions::preview_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("pool");
    QTest::addColumn<bool>("previewed");
    QTest::addColumn<QString>("box");
    const int shared = bits({T::Share, T::Shared});
    // The limit for text is 0x100000 bytes, or 1048576, and includes that size. One byte more,
    // 1048577, is refused with a box.
    QTest::newRow("text at the limit") << "a.txt" << qint64(0x100000) << shared << true << true << "";
    QTest::newRow("text over it") << "a.txt" << qint64(0x100001) << shared << true << false
                                  << "ID_NewChat_FileSizeOver";
    // Five times the text limit and still previewed: the limit does not apply to a PDF.
    QTest::newRow("large document") << "a.pdf" << qint64(0x500000) << shared << true << true << "";
    // Uploaded is not the same as shared. Without the Shared bit nothing is previewed, and the
    // user is not told.
    QTest::newRow("not on the server") << "a.pdf" << qint64(10) << bits({T::Upload, T::Uploaded}) << true << false
                                       << "";
    QTest::newRow("no courseware manager") << "a.pdf" << qint64(10) << shared << false << false << "";
}

void TestFileActions::preview()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(int, state);
    QFETCH(bool, pool);
    QFETCH(bool, previewed);
    QFETCH(QString, box);
    MemoryCoursewareMgr courseware;
    // In the row without a manager the object exists but is not registered, so its recorder can
    // still be read and must show no call.
    if (pool)
        Extension::instance()->addObject(&courseware);
    ChatMsg msg = fileMsg(Group, 10001, ChatMsgType::File, name, 5001, state);
    msg.encodeToContent(QStringLiteral("fileSize"), size);
    store(msg);
    m_page->open(Group);
    ModalAnswerer answers;
    m_page->ask(10001, ChatItemModelRole::FilePreviewRole);
    QCOMPARE(courseware.recorder().count(QStringLiteral("previewFile")), previewed ? 1 : 0);
    QCOMPARE(dialogTexts(answers), box.isEmpty() ? QStringList() : QStringList{box});
    // The manager is a local object and has to leave the registry before it goes out of scope.
    Extension::instance()->removeObject(&courseware);
}

void TestFileActions::previewOfAnUploadGetsAShareCopy()
{
    MemoryCoursewareMgr courseware;
    Extension::instance()->addObject(&courseware);
    const ChatMsgPtr stored =
        store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("plan.pdf"), 5001, bits({T::Shared})));
    // The file is being uploaded again while it is on the server.
    QVERIFY(ChatEngine::instance()->reportTransferProgress(Group, stored->localID(), T::Upload, 10, 100));
    m_page->open(Group);
    m_page->ask(10001, ChatItemModelRole::FilePreviewRole);
    const QList<EngineCall> calls = courseware.recorder().calls(QStringLiteral("previewFile"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].args.mid(0, 3), (QVariantList{quint64(5001), quint64(2101), QStringLiteral("plan.pdf")}));
    // The sixth argument is the message content as JSON. The previewer gets it with a plain Share
    // and Shared state, so the running upload is hidden from it.
    const QJsonObject copy = QJsonDocument::fromJson(calls[0].args.value(5).toString().toUtf8()).object();
    QCOMPARE(copy.value(QStringLiteral("transferState")).toInt(), bits({T::Share, T::Shared}));
    // The row keeps its own state.
    const int own = m_page->item(10001)->constChatMessage()->decodeFromExtra(QStringLiteral("transferState")).toInt();
    QCOMPARE(own, bits({T::Upload, T::Uploading, T::Shared}));
    Extension::instance()->removeObject(&courseware);
}

void TestFileActions::openFile()
{
    const QString local = m_dir->filePath(QStringLiteral("files/plan.pdf"));
    QVERIFY(writeFile(local, "plan"));
    const int done = bits({T::Download, T::Downloaded});
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("plan.pdf"), 5001, done, local));
    m_page->open(Group);
    m_page->ask(10001, ChatItemModelRole::FileOpenRole);
    QCOMPARE(m_opened, QStringList{local});
    QVERIFY(m_shown.isEmpty());
    // No application takes it: the file is shown in its folder.
    m_opens = false;
    // Same file, but the hook now answers false. The path is tried again, which is why m_opened
    // holds two entries at the end.
    m_page->ask(10001, ChatItemModelRole::FileOpenRole);
    QCOMPARE(m_shown, QStringList{QDir::toNativeSeparators(local)});
    // The labels read "open", "open" and "show in folder": falling back to the folder is reported
    // as an operation of its own, after the failed opening.
    QCOMPARE(operationLabels(), (QStringList{"打开", "打开", "在文件夹中显示"}));

    // Gone from its place: asked, and Yes fetches it there again.
    QVERIFY(QFile::remove(local));
    ModalAnswerer answers;
    answers.answerDialog(KivMessageBox::Yes);
    m_page->ask(10001, ChatItemModelRole::FileOpenRole);
    QCOMPARE(dialogTexts(answers), QStringList{QStringLiteral("ID_NewChat_FileHasBeenCleared")});
    const auto *file = qobject_cast<ChatMessageFileItem *>(m_page->item(10001));
    // The old local path is passed as the target, so the file returns to where the message expects
    // it.
    QCOMPARE(engineCalls(QStringLiteral("downloadFile")),
             QStringList{QStringLiteral("601 10001 %1 %2 0").arg(file->fileType()).arg(local)});
    // Still two, so a missing file is never handed to the system to open.
    QCOMPARE(m_opened.size(), 2);
}

void TestFileActions::openWebCards_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("address");
    QTest::newRow("homework") << int(ChatMsgType::Homework) << int(ChatItemModelRole::FileOpenRole)
                              << "openHomeworkSubWidget"
                              << "https://web.example/client/homework_cloud/index_im.html#/hw_library?hwTemplateId=77"
                                 "&shareId=5001&shareUid=2101&isHwTemplateView=2&hiddenFooter=true";
    // Asking for a preview of an exam leads to the same web page and signal as opening it, and the
    // test expects the "open" label for it as well.
    QTest::newRow("exam, previewed") << int(ChatMsgType::Exam) << int(ChatItemModelRole::FilePreviewRole)
                                     << "openExamSubWidget"
                                     << "https://web.example/client/lmsbleach/exam-pc/#/question-preview/?shareId=5001";
    QTest::newRow("test paper") << int(ChatMsgType::TestPaper) << int(ChatItemModelRole::FileOpenRole)
                                << "openExamSubWidget"
                                << "https://web.example/client/lmsbleach/exam-pc/#/paper-preview/?shareId=5001";
}

void TestFileActions::openWebCards()
{
    QFETCH(int, type);
    QFETCH(int, role);
    QFETCH(QString, signal);
    QFETCH(QString, address);
    store(fileMsg(Group, 10001, ChatMsgType(type), QStringLiteral("x"), 5001, bits({T::Share, T::Shared})));
    m_page->open(Group);
    auto *bus = ImSignalObject::instance();
    // Both signals are watched from before the request. The sum of 1 below shows that the other
    // window was not opened as well.
    QSignalSpy homework(bus, &ImSignalObject::openHomeworkSubWidget);
    QSignalSpy exam(bus, &ImSignalObject::openExamSubWidget);
    m_page->ask(10001, role);
    QSignalSpy &spy = signal == QLatin1String("openExamSubWidget") ? exam : homework;
    QCOMPARE(homework.size() + exam.size(), 1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][1].toString(), address);
    QCOMPARE(spy[0][2].toSize(), QSize(740, 600));
    QCOMPARE(spy[0][3].toULongLong(), quint64(10001));
    QCOMPARE(spy[0][4].toBool(), false);
    QCOMPARE(spy[0][5].toBool(), true);
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("打开")});
}

void TestFileActions::openSharedMicrolecture()
{
    ChatMsg msg = fileMsg(Group, 10001, ChatMsgType::MicrolectureShare, QString(), 0, 0);
    // The address is built from this JSON: collectionId 31 becomes cid=31 and lectureId 7 becomes
    // lid=7. The row has no file name, share id or transfer state, yet the open request still
    // works on it.
    msg.setContent(QString::fromUtf8(QJsonDocument(QJsonObject{{"collectionId", 31}, {"lectureId", 7},
                                                               {"title", "Fractions"}, {"authorUid", 2101}})
                                         .toJson(QJsonDocument::Compact)));
    store(msg);
    m_page->open(Group);
    QSignalSpy opened(ImSignalObject::instance(), &ImSignalObject::openMicrolectureSubWidget);
    m_page->ask(10001, ChatItemModelRole::FileOpenRole);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toInt(), 0);
    QCOMPARE(opened[0][1].toString(),
             QStringLiteral("https://web.example/client/pages/microlecture/im/?routerTo=detail&cid=31&lid=7"));
    QCOMPARE(opened[0][3].toULongLong(), quint64(10001));
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("打开")});
}

void TestFileActions::showInFolderCollapsesSeparators()
{
    const QString folder = m_dir->filePath(QStringLiteral("files"));
    QVERIFY(writeFile(folder + QStringLiteral("/plan.pdf"), "plan"));
    // The message stores the path with a double slash, which names the same file on disk. The file
    // manager must get it with a single one.
    const QString doubled = folder + QStringLiteral("//plan.pdf");
    const int done = bits({T::Download, T::Downloaded});
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("plan.pdf"), 5001, done, doubled));
    m_page->open(Group);
    ModalAnswerer answers;
    // The answer must be ready before the right click, because the menu is answered while that
    // call is still running. This goes through the real menu, unlike the tests that ask the page
    // for a role.
    answers.answerMenu(QStringLiteral("ID_NewChat_openFolder"));
    m_page->rightClickCard(10001);
    QCOMPARE(m_shown, QStringList{QDir::toNativeSeparators(folder + QStringLiteral("/plan.pdf"))});
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("在文件夹中显示")});
}

void TestFileActions::imagePreviewOnePerPage()
{
    // Only img1 is in the picture cache. img2 is not, and a preview is expected for it all the
    // same.
    QVERIFY(cachePicture(QStringLiteral("img1"), QImage(40, 30, QImage::Format_RGB32), true));
    store(imageMsg(Group, 10001, Peer, QStringLiteral("img1")));
    store(imageMsg(Group, 10002, Peer, QStringLiteral("img2")));
    store(text(Group, 10003));
    m_page->open(Group);
    // A text message has no picture, so the request must not create an empty preview window.
    m_page->ask(10003, ChatItemModelRole::PreviewImageRole);
    QVERIFY(!m_page->widget()->fileActions()->imagePreview());
    m_page->ask(10001, ChatItemModelRole::PreviewImageRole);
    QPointer<ChatImagePreview> first = m_page->widget()->fileActions()->imagePreview();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // Without a parent, Qt does not delete the preview along with the page. The page has to close
    // it itself, which the last lines check.
    QVERIFY(!first->parent());
    QCOMPARE(first->shownFile(), ChatEngine::instance()->imagePath(QStringLiteral("img1")));
    m_page->ask(10002, ChatItemModelRole::PreviewImageRole);
    settle();
    // A QPointer turns null when its object is deleted, so this proves the first preview is gone
    // and not just hidden when the second one opens.
    QVERIFY(!first);
    QVERIFY(m_page->widget()->fileActions()->imagePreview());
    // The page closes it when it goes.
    QPointer<ChatImagePreview> second = m_page->widget()->fileActions()->imagePreview();
    m_page.reset();
    settle();
    QVERIFY(!second);
}

void TestFileActions::aFailedDownloadFromTheMenuIsToldOnce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("upgrades");
    QTest::addColumn<QString>("box");   // the row's, or ""
    QTest::addColumn<QString>("popup"); // the page's, or ""
    // A failed download can be told by the row and by the page that started it. The rows fix who
    // speaks for each code, and none has more than one of prompt, box and pop-up.
    QTest::newRow("20777: one upgrade prompt") << 20777 << 1 << "" << "";
    QTest::newRow("a cloud error: the row's box alone") << 20601 << 0 << "ID_CloudError_SpaceFull" << "";
    // The code that came back is part of the text, so 5 ends up in the brackets.
    QTest::newRow("another code: the page's pop-up alone") << 5 << 0 << "" << "ID_WebProxyError_General(5)";
    QTest::newRow("done: nothing") << 1 << 0 << "" << "";
}

void TestFileActions::aFailedDownloadFromTheMenuIsToldOnce()
{
    QFETCH(int, status);
    QFETCH(int, upgrades);
    QFETCH(QString, box);
    QFETCH(QString, popup);
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("notes.txt"), 5001, int(T::Download)));
    m_page->open(Group);
    QSignalSpy upgrade(ImSignalObject::instance(), &ImSignalObject::signalShowUpgrade);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_Download"));
    // The download starts from the menu, so the page waits for its outcome as well as the row;
    // that is what makes a double message possible.
    m_page->rightClickCard(10001);
    QCOMPARE(engineCalls(QStringLiteral("downloadFile")).size(), 1);
    settle();

    // Set before the transfer ends, since the row's box may open while the result is being
    // delivered.
    answers.answerDialog(KivMessageBox::Ok);
    QVERIFY(ChatEngine::instance()->finishTransfer(Group, m_page->item(10001)->constChatMessage()->localID(), status));
    settle();
    QCOMPARE(upgrade.count(), upgrades);
    QCOMPARE(dialogTexts(answers), box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(popups(), popup.isEmpty() ? QStringList() : QStringList{popup});
}

// Pages and dialogs are widgets, so a full application object is needed. The .moc include below
// belongs to a Q_OBJECT class declared in a source file; without it the test would not link.
QTEST_MAIN(TestFileActions)
#include "tst_fileactions.moc"
