// The transfer state of file-like rows: kind, busy, failure texts, progress, the extra of a
// forwarded copy and the error box of a failed transfer.
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/FileTransferStatus.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// The size is a JSON string here, not a number. The progress cases take their totals from the
// arguments of updateFileTransfer, so this 2048 enters none of the expected angles.
const QString FileContent = QStringLiteral("{\"fileName\":\"Report.pdf\",\"fileSize\":\"2048\"}");

// A negative state writes no "transferState" at all, which is not the same as writing 0. The
// shareExtra rows use both, so keep the two apart when changing this helper.
ChatMsgPtr fileMessage(int state)
{
    ChatMsgPtr msg = message(Student, ChatMsgType::File, FileContent);
    msg->encodeToExtra(QStringLiteral("localPath"), QStringLiteral("/nowhere/Report.pdf"));
    if (state >= 0)
        msg->encodeToExtra(QStringLiteral("transferState"), state);
    return msg;
}

QJsonObject extraOf(const QString &text)
{
    // Text that is no JSON object parses to an empty object. A later value(...).toInt(-1) then
    // gives -1 and the comparison fails, so broken extra text cannot pass unnoticed.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// Most cases write state bits into a message's extra, build a ChatMessageFileItem on that message
// and compare what the item answers. The share cases need no item, as makeShareExtra is static and
// works from the message. Failure texts are compared by their ids through the translator, which
// stays installed from the first case to the last, while m_rows is started and stopped around each
// data row.
class TestFileTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void stateRules_data();
    void stateRules();
    void progress_data();
    void progress();
    void finishReadsTheStateAgainAndDropsTheProgress();
    void shareExtra_data();
    void shareExtra();
    void shareExtraLeavesTheMessageAlone();
    void errorBox_data();
    void errorBox();

private:
    Rows m_rows;
    IdTexts m_texts;
};

void TestFileTransfer::initTestCase()
{
    // Qt keeps just the pointer, so the translator has to be a member that outlives the cases. The
    // expected texts are ids such as "ID_UploadFailed", not sentences in some language.
    QCoreApplication::installTranslator(&m_texts);
}

void TestFileTransfer::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestFileTransfer::init()
{
    // QtTest runs init and cleanup around each data row too. An item is a local of its test
    // function, so it is gone before cleanup stops the rows whose model it was given.
    m_rows.start();
}

void TestFileTransfer::cleanup()
{
    m_rows.stop();
}

void TestFileTransfer::stateRules_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("savedToCloud");

    QTest::newRow("no state") << 0 << 0 << false << QString() << false;
    // 0x81 is 0x1 | 0x80, both kind bits at once. The kind answered is 0x1 alone, while
    // fileTransferStatus() still gives the whole number back.
    QTest::newRow("upload and download kinds: upload") << 0x81 << 0x1 << false << QString() << false;
    QTest::newRow("upload failed") << (0x1 | 0x4) << 0x1 << false << "ID_UploadFailed" << false;
    QTest::newRow("upload running") << (0x1 | 0x2) << 0x1 << true << QString() << false;
    QTest::newRow("download failed") << (0x80 | 0x200) << 0x80 << false << "ID_downloadfailed" << false;
    // Busy does not look at the kind: 0x2 goes with uploads in the rows above, yet it makes this
    // row of kind 0x80 busy. Being busy also silences the failure text, although 0x200 is set and
    // matches the kind.
    QTest::newRow("download failed while an upload runs") << (0x80 | 0x200 | 0x2) << 0x80 << true << QString()
                                                          << false;
    QTest::newRow("downloaded") << (0x80 | 0x800) << 0x80 << false << QString() << false;
    QTest::newRow("share failed") << (0x4000 | 0x10000) << 0x4000 << false << "ID_ChatMessageExam_ShareFailed"
                                  << false;
    QTest::newRow("sharing") << (0x4000 | 0x8000) << 0x4000 << true << QString() << false;
    QTest::newRow("save failed") << (0x200000 | 0x800000) << 0x200000 << false << "ID_ChatMessageExam_SaveFailed"
                                 << false;
    QTest::newRow("saving") << (0x200000 | 0x400000) << 0x200000 << true << QString() << false;
    // Being saved is a bit of its own, 0x2000000, next to the kind 0x200000. It leaves the row
    // neither busy nor failed.
    QTest::newRow("saved to cloud") << (0x200000 | 0x2000000) << 0x200000 << false << QString() << true;
    // The failed bit of another kind than the current one says nothing.
    QTest::newRow("upload kind, download failed") << (0x1 | 0x80 | 0x200) << 0x1 << false << QString() << false;
}

void TestFileTransfer::stateRules()
{
    QFETCH(int, state);
    QFETCH(int, kind);
    QFETCH(bool, busy);
    QFETCH(QString, failure);
    QFETCH(bool, savedToCloud);

    ChatMessageFileItem item(fileMessage(state), m_rows.model());
    QCOMPARE(item.fileTransferStatus(), state);
    QCOMPARE(int(item.fileTransferType()), kind);
    QCOMPARE(item.isBusy(), busy);
    QCOMPARE(item.transferStatusToString(), failure);
    QCOMPARE(item.fileIsSavedToCloud(), savedToCloud);
}

void TestFileTransfer::progress_data()
{
    QTest::addColumn<qint64>("transferred");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("degrees");

    QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << 0;
    QTest::newRow("negative report") << qint64(-5) << qint64(1000) << 0;
    // The expected angles fit a step of total / 360 rounded up, with transferred divided by that
    // step. For 359 bytes the step is 1, so one byte gives 1 degree; for 1000 bytes it is 3, and
    // 1000 / 3 gives 333, so a finished transfer need not reach 360.
    QTest::newRow("below 360 bytes: one degree a byte") << qint64(1) << qint64(359) << 1;
    // A total of zero must not be divided by; the circle counts as full.
    QTest::newRow("no total") << qint64(1) << qint64(0) << 360;
    QTest::newRow("half") << qint64(360) << qint64(720) << 180;
    QTest::newRow("1000 bytes: steps of 3") << qint64(1000) << qint64(1000) << 333;
    // The leading qint64 keeps the products in 64 bits, as 5 GiB does not fit an int. The step is
    // 10737418240 / 360 rounded up, 29826162; 180 such steps are 5368709160, just more than the
    // 5368709120 transferred, hence 179 and not 180.
    QTest::newRow("large file") << qint64(5) * 1024 * 1024 * 1024 << qint64(10) * 1024 * 1024 * 1024 << 179;
}

void TestFileTransfer::progress()
{
    QFETCH(qint64, transferred);
    QFETCH(qint64, total);
    QFETCH(int, degrees);

    // 0x80 | 0x100 is a running download. Before the first report the angle is 0, so the value
    // compared below can come from nothing but updateFileTransfer.
    ChatMessageFileItem item(fileMessage(0x80 | 0x100), m_rows.model());
    QCOMPARE(item.progress(), 0);
    item.updateFileTransfer(QStringLiteral("1 MB/s"), QStringLiteral("2 s"), transferred, total);
    QCOMPARE(item.progress(), degrees);
}

void TestFileTransfer::finishReadsTheStateAgainAndDropsTheProgress()
{
    ChatMsgPtr msg = fileMessage(0x80 | 0x100);
    ChatMessageFileItem item(msg, m_rows.model());
    // With a total of 360 the step is one byte, so 200 bytes are 200 degrees: a value other than
    // 0, which makes the later drop visible.
    item.updateFileTransfer(QString(), QString(), 200, 360);
    QCOMPARE(item.progress(), 200);

    // The row shows what it read until the model hands it the finished transfer.
    msg->encodeToExtra(QStringLiteral("transferState"), 0x80 | 0x800);
    QCOMPARE(item.fileTransferStatus(), 0x80 | 0x100);
    QVERIFY(item.isBusy());

    // Finishing sets the angle back to 0, not to a full 360, and reads the extra again. Without
    // this call the row would stay busy although its message already says the transfer is done.
    item.finishFileTransfer();
    QCOMPARE(item.progress(), 0);
    QCOMPARE(item.fileTransferStatus(), 0x80 | 0x800);
    QVERIFY(!item.isBusy());
}

void TestFileTransfer::shareExtra_data()
{
    QTest::addColumn<int>("state"); // -1: no "transferState"
    QTest::addColumn<int>("forwarded");

    // A finished transfer forwards as it is.
    QTest::newRow("downloaded") << (0x80 | 0x800) << (0x80 | 0x800);
    QTest::newRow("uploaded") << (0x1 | 0x10) << (0x1 | 0x10);
    // A failed transfer counts as finished here: 0x5 goes along as it is and is not turned into a
    // share.
    QTest::newRow("upload failed") << (0x1 | 0x4) << (0x1 | 0x4);
    // A running one, or none at all, forwards as a share.
    QTest::newRow("uploading") << (0x1 | 0x2) << 0x4000;
    // The kind and running bits, 0x80 and 0x100, give way to 0x4000, but the saved bit 0x2000000
    // survives. Replacing the whole number by 0x4000 would lose it.
    QTest::newRow("downloading, saved before") << (0x80 | 0x100 | 0x2000000) << (0x4000 | 0x2000000);
    QTest::newRow("no state") << -1 << 0x4000;
    // A written 0 is treated like a missing state, so both rows end as 0x4000.
    QTest::newRow("state 0") << 0 << 0x4000;
}

void TestFileTransfer::shareExtra()
{
    QFETCH(int, state);
    QFETCH(int, forwarded);

    ChatMsgPtr msg = fileMessage(state);
    msg->encodeToExtra(QStringLiteral("coverImageId"), QStringLiteral("cover-7"));
    const QJsonObject extra = extraOf(ChatMessageFileItem::makeShareExtra(msg));
    // The default -1 tells a missing or non-numeric "transferState" from a real 0; no row expects
    // -1.
    QCOMPARE(extra.value(QStringLiteral("transferState")).toInt(-1), forwarded);
    // Every other key goes along unchanged.
    QCOMPARE(extra.value(QStringLiteral("localPath")).toString(), QStringLiteral("/nowhere/Report.pdf"));
    QCOMPARE(extra.value(QStringLiteral("coverImageId")).toString(), QStringLiteral("cover-7"));
}

void TestFileTransfer::shareExtraLeavesTheMessageAlone()
{
    // A running upload is chosen because its state is rewritten in the copy, 0x3 becoming 0x4000.
    // A state that forwards unchanged would not show whether the message itself had been edited.
    ChatMsgPtr msg = fileMessage(0x1 | 0x2);
    const QString before = msg->extra();
    ChatMessageFileItem::makeShareExtra(msg);
    QCOMPARE(msg->extra(), before);
    // A null message is accepted and gives an empty text.
    QCOMPARE(ChatMessageFileItem::makeShareExtra(nullptr), QString());
}

void TestFileTransfer::errorBox_data()
{
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QString>("text"); // empty: no box

    QTest::newRow("space full") << int(WebProxyError::CloudSpaceFull) << "ID_CloudError_SpaceFull";
    QTest::newRow("network") << int(WebProxyError::CloudNetworkError) << "ID_CloudError_Network";
    QTest::newRow("file missing") << int(WebProxyError::CloudFileMissing) << "ID_CloudError_FileMissing";
    // A number with no text of its own opens no box at all, rather than a general one. The success
    // row, 1, must stay silent in the same way.
    QTest::newRow("unknown number") << 4242 << QString();
    QTest::newRow("success") << 1 << QString();
}

void TestFileTransfer::errorBox()
{
    QFETCH(int, errorNo);
    QFETCH(QString, text);

    // Set up before popupError, so that the box the item asks for is recorded here and can be read
    // back through asked().
    ModalAnswerer answers;
    QWidget view;
    // The state is the same failed upload in every row, so the difference between the texts comes
    // from errorNo alone.
    ChatMessageFileItem item(fileMessage(0x1 | 0x4), m_rows.model());
    item.popupError(&view, errorNo);
    const QList<KivModal::Asked> asked = answers.asked(KivModal::Kind::Dialog);
    if (text.isEmpty()) {
        QVERIFY(asked.isEmpty());
        return;
    }
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, text);
    QCOMPARE(asked.first().choices.size(), 1); // Ok only
}

QTEST_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
