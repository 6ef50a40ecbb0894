// Exam, homework and test-paper shares: the twins' values, the paper's pie, the share stored
// once after sending, the preview on a click, the failure line and its button, the copy.
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KivChat/mediaitems/ChatMessageExamItem.h>
#include <KivChat/mediaitems/ChatMessageHomeworkItem.h>
#include <KivChat/mediaitems/ChatMessageTestPaperItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;
using ButtonType = ChatMessageFileItem::OperateButtonType;

// Lets QList<ButtonType> be a test data column. The macro has to stand outside any namespace and
// before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(ChatMessageFileItem::OperateButtonType)

namespace {

// Used for exams and homework alike. The ids are JSON strings while resourceType is a number, and
// twins() expects all of them back as numbers, with shareId as fileId().
const QString Content = QStringLiteral("{\"shareId\":\"4410\",\"resourceId\":\"77\",\"resourceType\":1,"
                                       "\"fileName\":\"Unit test.kivdt\",\"shareUid\":\"2002\"}");

// With the default status, Sent, the item adds the shared bit 0x40000 to the state as soon as it
// is made and saves it. A test that needs its state left exactly as given passes Sending.
ChatMsgPtr shareMessage(bool exam, int state, ChatMsg::SentStatus status = ChatMsg::Sent)
{
    ChatMsgPtr msg = message(Teacher, exam ? ChatMsgType::Exam : ChatMsgType::Homework, Content, status);
    msg->encodeToExtra(QStringLiteral("transferState"), state);
    return msg;
}

// Returned as the common base, so one test body can run for both twins.
std::unique_ptr<ChatMessageShareItem> makeShare(bool exam, const ChatMsgPtr &msg, QAbstractListModel *model)
{
    if (exam)
        return std::make_unique<ChatMessageExamItem>(msg, model);
    return std::make_unique<ChatMessageHomeworkItem>(msg, model);
}

const QString PaperContent = QStringLiteral("{\"shareId\":\"9001\",\"resourceId\":\"31\",\"fileName\":\"Algebra quiz\","
                                       "\"shareUid\":\"2002\"}");

// localPath is written just when one is given, so by default the message has no such key at all,
// not an empty one.
ChatMsgPtr paperMessage(int state, ChatMsg::SentStatus status = ChatMsg::Sent, const QString &localPath = QString())
{
    ChatMsgPtr msg = message(Teacher, ChatMsgType::TestPaper, PaperContent, status);
    msg->encodeToExtra(QStringLiteral("transferState"), state);
    if (!localPath.isEmpty())
        msg->encodeToExtra(QStringLiteral("localPath"), localPath);
    return msg;
}

} // namespace

// A test makes a message with a chosen transfer state and send status, and make() turns it into a
// card laid out in a row of the recording model. The test then clicks or paints that card and
// reads what came of it: the roles asked of the model, the texts drawn, the item's own values, or
// the saves recorded by the engine. init() and cleanup() start and stop the rows around each data
// row, so a card must not be kept from one to the next. The twins and the test paper go through
// the same helpers and differ in the item that is built.
class TestShareCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void twins_data();
    void twins();
    void sentShareIsStoredOnceAndPreviews_data();
    void sentShareIsStoredOnceAndPreviews();
    void sharedBitAloneGoesIntoTheStore();
    void failureLines_data();
    void failureLines();
    void menuDotsAskForTheMenu();
    void copyCarriesSizeZeroAndTheTemplate();
    // The test paper: the same card with its own pie.
    void paperReadsTheShare();
    void paperProgress_data();
    void paperProgress();
    void paperFailedShare_data();
    void paperFailedShare();
    void paperMenuDotsOnlyWithoutButtons_data();
    void paperMenuDotsOnlyWithoutButtons();
    void paperSharedMark_data();
    void paperSharedMark();
    void paperCopy_data();
    void paperCopy();

private:
    // The item with the geometry it was laid out for. The index is a plain QModelIndex, valid as
    // long as the model's rows stay as they are, so a Card is for use within one test.
    struct Card
    {
        std::unique_ptr<ChatMessageShareItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        QRect card;
    };
    Card make(bool exam, const ChatMsgPtr &msg);
    Card make(std::unique_ptr<ChatMessageShareItem> item);
    Card makePaper(const ChatMsgPtr &msg);
    bool click(Card &card, const QPoint &pos);
    QStringList painted(Card &card);
    QList<int> actions() const;

    // Supplies the model the items send their requests to, and the row each card stands in.
    Rows m_rows;
    IdTexts m_texts;
};

// The painted lines are compared with ID_ strings, so the translator has to be in place before the
// first card is made or painted.
void TestShareCards::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestShareCards::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestShareCards::init()
{
    m_rows.start();
}

void TestShareCards::cleanup()
{
    m_rows.stop();
}

TestShareCards::Card TestShareCards::make(bool exam, const ChatMsgPtr &msg)
{
    return make(makeShare(exam, msg, m_rows.model()));
}

TestShareCards::Card TestShareCards::makePaper(const ChatMsgPtr &msg)
{
    return make(std::make_unique<ChatMessageTestPaperItem>(msg, m_rows.model()));
}

// The order matters. The row comes first because the layout needs its index. The height is then
// asked for with an option of height 0, and the card's rectangle is taken from the option with the
// real height.
TestShareCards::Card TestShareCards::make(std::unique_ptr<ChatMessageShareItem> item)
{
    Card card;
    card.item = std::move(item);
    card.index = m_rows.add(false);
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    card.card = card.item->cardRect(card.option, card.index);
    paintRow(card.item.get(), card.index);
    // Drops what building and the first paint asked of the model, so that actions() later reports
    // the click alone.
    m_rows.model()->clearRequests();
    return card;
}

// Sends just the release, which is what the card acts on. As in a real release, the button is
// named as the cause but is no longer among those held down. The result says whether the card took
// the event, which it may do without asking the model for anything. The position is in the
// coordinates of the row, which starts at (0, 0).
bool TestShareCards::click(Card &card, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return card.item->processEvent(&event, m_rows.model(), card.option, card.index);
}

// Paints into a recorder instead of pixels and returns the strings as they were drawn. A long text
// may arrive in several pieces, so callers look for a whole entry for the short lines and join the
// list to find part of a file name.
QStringList TestShareCards::painted(Card &card)
{
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    QPainter painter(&recorder);
    card.item->paint(&painter, card.option, card.index);
    painter.end();
    return recorder.textStrings();
}

// Leaves out the request to clear the selection, which can accompany a click and is not what these
// tests compare.
QList<int> TestShareCards::actions() const
{
    QList<int> roles = m_rows.model()->roles();
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    return roles;
}

// The columns are what tells the twins apart: kind, icon and the line under the name. The rest of
// twins() expects the same values for both.
void TestShareCards::twins_data()
{
    QTest::addColumn<bool>("exam");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("line");

    QTest::newRow("exam") << true << int(ChatMessageItem::ItemType::Exam) << ":/chat/images/chat/file_exam.svg"
                          << "ID_ChatMessageExam_TestTemplate";
    QTest::newRow("homework") << false << int(ChatMessageItem::ItemType::Homework)
                              << ":/chat/images/chat/file_homework.svg" << "ID_ChatMessageExam_TaskTemplate";
}

void TestShareCards::twins()
{
    QFETCH(bool, exam);
    QFETCH(int, kind);
    QFETCH(QString, icon);
    QFETCH(QString, line);

    Card card = make(exam, shareMessage(exam, 0x40000));
    QCOMPARE(int(card.item->type()), kind);
    QCOMPARE(card.item->iconPath(), icon);
    QCOMPARE(card.item->fileId(), quint64(4410));
    QCOMPARE(card.item->resourceId(), quint64(77));
    QCOMPARE(card.item->resourceType(), 1);
    QCOMPARE(card.item->shareUid(), quint64(2002));
    QCOMPARE(card.item->fileName(), QStringLiteral("Unit test.kivdt"));
    QCOMPARE(card.item->cardSize(), QSize(272, 68));
    const QStringList texts = painted(card);
    QVERIFY2(texts.contains(line), qPrintable(texts.join('|')));
    QVERIFY(texts.join(QString()).contains(QStringLiteral("Unit")));
}

// A state of 0 on a sent message becomes 0 | 0x40000 and costs one save. With the bit already
// there nothing changes and nothing is saved. Unsent messages keep 0, and a click on their card
// asks for nothing.
void TestShareCards::sentShareIsStoredOnceAndPreviews_data()
{
    QTest::addColumn<bool>("exam");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("stored"); // the state after construction
    QTest::addColumn<int>("saves");
    QTest::addColumn<QList<int>>("roles"); // of a click on the card

    const QList<int> preview{ChatItemModelRole::FilePreviewRole};
    QTest::newRow("sent exam") << true << int(ChatMsg::Sent) << 0 << 0x40000 << 1 << preview;
    QTest::newRow("sent homework") << false << int(ChatMsg::Sent) << 0 << 0x40000 << 1 << preview;
    QTest::newRow("shared already: nothing stored") << true << int(ChatMsg::Sent) << (0x4000 | 0x40000)
                                                    << (0x4000 | 0x40000) << 0 << preview;
    QTest::newRow("still sending") << true << int(ChatMsg::Sending) << 0 << 0 << 0 << QList<int>{};
    QTest::newRow("failed to send") << false << int(ChatMsg::SendFailed) << 0 << 0 << 0 << QList<int>{};
}

void TestShareCards::sentShareIsStoredOnceAndPreviews()
{
    QFETCH(bool, exam);
    QFETCH(int, status);
    QFETCH(int, state);
    QFETCH(int, stored);
    QFETCH(int, saves);
    QFETCH(QList<int>, roles);

    ChatEngine *engine = ChatEngine::instance();
    const ChatMsgPtr msg = shareMessage(exam, state, ChatMsg::SentStatus(status));
    Card card = make(exam, msg);
    QCOMPARE(card.item->fileTransferStatus(), stored);
    // The default of -1 tells a state that is not there from a stored 0, which the unsent rows
    // expect.
    QCOMPARE(msg->decodeFromExtra(QStringLiteral("transferState"), -1).toInt(), stored);
    // Counted exactly, so it relies on the engine's recorder being empty when the row starts.
    QCOMPARE(engine->recorder().count(QStringLiteral("saveChatMsgExtra")), saves);
    // Read again (a transfer's end): found set, not stored again.
    card.item->finishFileTransfer();
    QCOMPARE(engine->recorder().count(QStringLiteral("saveChatMsgExtra")), saves);

    // A point near the top left, away from the bottom-right corner where the menu dots and the
    // Upload label are. The click is taken in all rows, even when it leads to no action.
    QVERIFY(click(card, card.card.topLeft() + QPoint(20, 20)));
    QCOMPARE(actions(), roles);
}

void TestShareCards::sharedBitAloneGoesIntoTheStore()
{
    // Stored while the share ran; the model shows that stale run as failed, in memory only.
    ChatEngine *engine = ChatEngine::instance();
    // The store holds 0xC000 and the shown copy 0x14000. Making the card turns the copy into
    // 0x54000 and must turn the store into 0x4C000. Writing the shown state back whole would put
    // 0x54000 there, losing 0x8000 and storing the failure that was meant for memory.
    ChatMsg sent = *shareMessage(true, 0x4000 | 0x8000);
    const ChatMsgPtr stored = engine->addMessage(sent);
    // A separate object, so the state set on the next line does not reach the message the engine
    // returned.
    ChatMsgPtr shown = std::make_shared<ChatMsg>(*stored);
    shown->encodeToExtra(QStringLiteral("transferState"), 0x4000 | 0x10000);
    Card card = make(true, shown);
    QCOMPARE(card.item->fileTransferStatus(), 0x4000 | 0x10000 | 0x40000);
    ChatMsgPtr kept;
    // Read back from the engine by its ids, because the shown copy says nothing about what was
    // stored.
    QVERIFY(engine->getChatMsg(stored->clusterID(), stored->msgID(), kept));
    QCOMPARE(kept->decodeFromExtra(QStringLiteral("transferState"), 0).toInt(), 0x4000 | 0x8000 | 0x40000);
}

// The rows show how the bits combine. 0x10000 with 0x4000 is a failed share and brings the line
// and the Upload button. With 0x8000 set as well the share is running again, so the failure is not
// shown although its bit is still there. A failed download, 0x80 with 0x200, has a line but no
// button.
void TestShareCards::failureLines_data()
{
    QTest::addColumn<bool>("exam");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QList<ButtonType>>("buttons");
    QTest::addColumn<QList<int>>("roles"); // of a click at the inner bottom-right corner

    QTest::newRow("share failed: Upload") << true << (0x4000 | 0x10000) << "ID_ChatMessageExam_ShareFailed"
                                          << QList<ButtonType>{ButtonType::Upload}
                                          << QList<int>{ChatItemModelRole::FileUploadRole};
    QTest::newRow("homework share failed") << false << (0x4000 | 0x10000) << "ID_ChatMessageExam_ShareFailed"
                                           << QList<ButtonType>{ButtonType::Upload}
                                           << QList<int>{ChatItemModelRole::FileUploadRole};
    QTest::newRow("download failed: no button") << true << (0x80 | 0x200) << "ID_downloadfailed"
                                                << QList<ButtonType>{} << QList<int>{ChatItemModelRole::ShowMenuRole};
    QTest::newRow("sharing: no line") << true << (0x4000 | 0x8000 | 0x10000) << QString() << QList<ButtonType>{}
                                      << QList<int>{ChatItemModelRole::ShowMenuRole};
}

void TestShareCards::failureLines()
{
    QFETCH(bool, exam);
    QFETCH(int, state);
    QFETCH(QString, failure);
    QFETCH(QList<ButtonType>, buttons);
    QFETCH(QList<int>, roles);

    // Sending: the state stays as given.
    Card card = make(exam, shareMessage(exam, state, ChatMsg::Sending));
    QCOMPARE(card.item->buttonTypes(), buttons);
    const QStringList texts = painted(card);
    // The failure line takes the place of the template line: exactly one of the two is painted.
    if (failure.isEmpty()) {
        QVERIFY(texts.contains(card.item->templateText()));
    } else {
        QVERIFY2(texts.contains(failure), qPrintable(texts.join('|')));
        QVERIFY(!texts.contains(card.item->templateText()));
    }
    QCOMPARE(texts.contains(QStringLiteral("ID_Upload")), !buttons.isEmpty());
    // The same point in all rows. It hits the Upload label where there is one and the menu dots
    // otherwise, so the role shows which of them holds the corner.
    QVERIFY(click(card, card.card.bottomRight() - QPoint(16, 16)));
    QCOMPARE(actions(), roles);
}

void TestShareCards::menuDotsAskForTheMenu()
{
    Card card = make(true, shareMessage(true, 0x40000));
    const QPoint dots = card.card.bottomRight() - QPoint(18, 16);
    QVERIFY(click(card, dots));
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::ShowMenuRole});
    // The request carries the position of the click, so it can serve as the place for the menu.
    QCOMPARE(m_rows.model()->values.last().toPoint(), dots);
}

void TestShareCards::copyCarriesSizeZeroAndTheTemplate()
{
    Card card = make(true, shareMessage(true, 0x4000 | 0x40000));
    // The caller owns the returned data.
    std::unique_ptr<QMimeData> data(card.item->createMimeDataFromSelection());
    QVERIFY(data);
    // The message has no localPath, so there is no file to offer by URL.
    QVERIFY(data->urls().isEmpty());
    QXmlStreamReader reader(data->data(QStringLiteral("Kiv_RichEdit_Format")));
    // The first call enters the root element, the second its first child, which describes the
    // card.
    QVERIFY(reader.readNextStartElement());
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("file"));
    const QXmlStreamAttributes attributes = reader.attributes();
    QCOMPARE(attributes.value(QStringLiteral("size")).toString(), QStringLiteral("0"));
    QCOMPARE(attributes.value(QStringLiteral("text")).toString(), QStringLiteral("ID_ChatMessageExam_TestTemplate"));
    QCOMPARE(attributes.value(QStringLiteral("msgType")).toString(), QString::number(int(ChatMsgType::Exam)));
    QCOMPARE(attributes.value(QStringLiteral("icon")).toString(), QStringLiteral(":/chat/images/chat/file_exam.svg"));
    QCOMPARE(attributes.value(QStringLiteral("name")).toString(), QStringLiteral("Unit test.kivdt"));
}

void TestShareCards::paperReadsTheShare()
{
    Card card = makePaper(paperMessage(0x40000));
    QCOMPARE(int(card.item->type()), int(ChatMessageItem::ItemType::TestPaper));
    QCOMPARE(card.item->fileId(), quint64(9001));
    QCOMPARE(card.item->resourceId(), quint64(31));
    QCOMPARE(card.item->shareUid(), quint64(2002));
    QCOMPARE(card.item->fileName(), QStringLiteral("Algebra quiz"));
    QCOMPARE(card.item->cardSize(), QSize(272, 68));
    QCOMPARE(card.item->iconPath(), QStringLiteral(":/chat/images/chat/file_testPaper.svg"));
    const QStringList texts = painted(card);
    QVERIFY2(texts.contains(QStringLiteral("ID_ChatMessageTestPaper_TestPaper")), qPrintable(texts.join('|')));
    QVERIFY(texts.join(QString()).contains(QStringLiteral("Algebra")));
}

// The pie is done * 360 / total in whole degrees, at most 360: 100 * 360 / 3600 = 10 and 250 * 360
// / 500 = 180. The last row rules out multiplying first in 64 bits, as 2^61 * 360 does not fit.
// The row for half of 500 rules out dividing by total / 360 in whole numbers, which would be 1 and
// give 250. A total below 360 gives the whole circle whatever is done.
void TestShareCards::paperProgress_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<int>("degrees");

    QTest::newRow("below 360: whole circle") << qint64(359) << qint64(1) << 360;
    QTest::newRow("tenth of a degree a byte") << qint64(3600) << qint64(100) << 10;
    QTest::newRow("half of 500") << qint64(500) << qint64(250) << 180;
    QTest::newRow("all of 500") << qint64(500) << qint64(500) << 360;
    QTest::newRow("more than the total") << qint64(500) << qint64(900) << 360;
    QTest::newRow("nothing yet") << qint64(500) << qint64(0) << 0;
    QTest::newRow("very large") << (qint64(1) << 62) << (qint64(1) << 61) << 180;
}

void TestShareCards::paperProgress()
{
    QFETCH(qint64, total);
    QFETCH(qint64, done);
    QFETCH(int, degrees);

    Card card = makePaper(paperMessage(0x4000 | 0x8000, ChatMsg::Sending));
    // The call takes the bytes done before the total, the reverse of the columns' order.
    card.item->updateFileTransfer(QString(), QString(), done, total);
    QCOMPARE(card.item->progress(), degrees);
    // Draws the card once with the pie at this angle. The texts are of no interest here.
    painted(card);
    // The end of a transfer sets the pie back to 0, even when not all bytes were reported.
    card.item->finishFileTransfer();
    QCOMPARE(card.item->progress(), 0);
}

void TestShareCards::paperFailedShare_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("upload");

    QTest::newRow("share failed: Upload") << (0x4000 | 0x10000) << "ID_ChatMessageExam_ShareFailed" << true;
    QTest::newRow("sharing again: busy, no button") << (0x4000 | 0x8000 | 0x10000) << QString() << false;
    QTest::newRow("download failed: text only") << (0x80 | 0x200) << "ID_downloadfailed" << false;
}

// The paper follows the same rules as the twins in failureLines(): the Upload label appears just
// for a failed share that is not running again, and it takes the corner from the menu dots.
void TestShareCards::paperFailedShare()
{
    QFETCH(int, state);
    QFETCH(QString, failure);
    QFETCH(bool, upload);

    Card card = makePaper(paperMessage(state, ChatMsg::Sending));
    QCOMPARE(card.item->buttonTypes().isEmpty(), !upload);
    const QStringList texts = painted(card);
    QCOMPARE(texts.contains(QStringLiteral("ID_Upload")), upload);
    if (failure.isEmpty()) {
        QVERIFY(texts.contains(QStringLiteral("ID_ChatMessageTestPaper_TestPaper")));
    } else {
        QVERIFY2(texts.contains(failure), qPrintable(texts.join('|')));
        QVERIFY(!texts.contains(QStringLiteral("ID_ChatMessageTestPaper_TestPaper")));
    }
    // The Upload label sits at the inner bottom-right corner, where the dots are otherwise.
    QVERIFY(click(card, card.card.bottomRight() - QPoint(16, 16)));
    QCOMPARE(actions(), upload ? QList<int>{ChatItemModelRole::FileUploadRole}
                               : QList<int>{ChatItemModelRole::ShowMenuRole});
}

// In the second row the failed share, 0x4000 | 0x10000, brings the Upload button, and with it the
// dots are gone. The click misses the label, lands on the card itself, and 0x40000 makes that a
// preview.
void TestShareCards::paperMenuDotsOnlyWithoutButtons_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("roles");

    QTest::newRow("shared: the menu") << 0x40000 << QList<int>{ChatItemModelRole::ShowMenuRole};
    QTest::newRow("failed share of a shared paper: preview, no menu")
        << (0x4000 | 0x10000 | 0x40000) << QList<int>{ChatItemModelRole::FilePreviewRole};
}

void TestShareCards::paperMenuDotsOnlyWithoutButtons()
{
    QFETCH(int, state);
    QFETCH(QList<int>, roles);

    Card card = makePaper(paperMessage(state, ChatMsg::Sending));
    // Inside the dots area, below where the Upload label ends.
    const QPoint dots = card.card.bottomRight() - QPoint(20, 7);
    QVERIFY(click(card, dots));
    QCOMPARE(actions(), roles);
    // The position is checked for the menu alone, as the preview row is not about where the click
    // was.
    if (roles == QList<int>{ChatItemModelRole::ShowMenuRole})
        QCOMPARE(m_rows.model()->values.last().toPoint(), dots);
}

void TestShareCards::paperSharedMark_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("stored"); // the state after the first analysis
    QTest::addColumn<int>("saves");

    QTest::newRow("sent: marked and stored once") << int(ChatMsg::Sent) << 0x40000 << 1;
    QTest::newRow("sending: not marked") << int(ChatMsg::Sending) << 0 << 0;
    QTest::newRow("send failed: not marked") << int(ChatMsg::SendFailed) << 0 << 0;
}

// Covers the mark being set when the card is made and when it is read again later.
// finishFileTransfer() stands for the later reading.
void TestShareCards::paperSharedMark()
{
    QFETCH(int, status);
    QFETCH(int, stored);
    QFETCH(int, saves);

    ChatEngine *engine = ChatEngine::instance();
    const ChatMsgPtr msg = paperMessage(0, ChatMsg::SentStatus(status));
    Card card = makePaper(msg);
    QCOMPARE(card.item->fileTransferStatus(), stored);
    QCOMPARE(msg->decodeFromExtra(QStringLiteral("transferState"), -1).toInt(), stored);
    QCOMPARE(engine->recorder().count(QStringLiteral("saveChatMsgExtra")), saves);
    QVERIFY(click(card, card.card.topLeft() + QPoint(20, 20)));
    QCOMPARE(actions(), stored ? QList<int>{ChatItemModelRole::FilePreviewRole} : QList<int>{});

    // Sent later: the next analysis marks it, and only once.
    msg->setSentStatus(ChatMsg::Sent);
    card.item->finishFileTransfer();
    card.item->finishFileTransfer();
    QCOMPARE(card.item->fileTransferStatus(), 0x40000);
    QCOMPARE(engine->recorder().count(QStringLiteral("saveChatMsgExtra")), 1);
}

void TestShareCards::paperCopy_data()
{
    QTest::addColumn<bool>("fileThere");

    QTest::newRow("local file there: its URL too") << true;
    QTest::newRow("local file missing: the XML only") << false;
}

// The path is put into the message in both rows, so the one difference is whether a file is there
// when the copy is made.
void TestShareCards::paperCopy()
{
    QFETCH(bool, fileThere);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Algebra quiz.kivdt"));
    if (fileThere) {
        // Closed at the end of this block, so the content is on disk before the card is built.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("paper");
    }
    // Still sharing: the copy carries the share as done.
    Card card = makePaper(paperMessage(0x4000 | 0x8000, ChatMsg::Sending, path));
    std::unique_ptr<QMimeData> data(card.item->createMimeDataFromSelection());
    QVERIFY(data);
    // Asks for the format itself: an empty urls() would not tell a format that is not offered from
    // one with nothing in it.
    QCOMPARE(data->formats().contains(QStringLiteral("text/uri-list")), fileThere);
    if (fileThere)
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(!data->formats().contains(QStringLiteral("ViViro_Desktop_Format")));
    QXmlStreamReader reader(data->data(QStringLiteral("Kiv_RichEdit_Format")));
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("KivRichEditFormat"));
    QVERIFY(reader.readNextStartElement());
    const QXmlStreamAttributes attributes = reader.attributes();
    QCOMPARE(attributes.value(QStringLiteral("msgType")).toString(), QString::number(int(ChatMsgType::TestPaper)));
    QCOMPARE(attributes.value(QStringLiteral("icon")).toString(),
             QStringLiteral(":/chat/images/chat/file_testPaper.svg"));
    // The name comes from the share's content, not from the local file, whose name ends in
    // ".kivdt".
    QCOMPARE(attributes.value(QStringLiteral("name")).toString(), QStringLiteral("Algebra quiz"));
    QCOMPARE(attributes.value(QStringLiteral("size")).toString(), QStringLiteral("0"));
    QCOMPARE(attributes.value(QStringLiteral("text")).toString(), QStringLiteral("ID_ChatMessageTestPaper_TestPaper"));
    // The message's extra values travel as JSON text inside the attribute.
    const QJsonObject extra = QJsonDocument::fromJson(attributes.value(QStringLiteral("extra")).toUtf8()).object();
    // 0xC000 in the row becomes 0x4000 in the copy: the running bit is taken out and the share bit
    // stays. The mask leaves any other bits out of the comparison.
    QCOMPARE(extra.value(QStringLiteral("transferState")).toInt() & (0x4000 | 0x8000), 0x4000);
    // The row's own message is left as it was.
    QCOMPARE(card.item->fileTransferStatus(), 0x4000 | 0x8000);
}

QTEST_MAIN(TestShareCards)
#include "tst_sharecards.moc"
