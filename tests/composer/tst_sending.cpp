/*
 * Drives the chat composer as a user would and compares what reaches the engine. Each test sets up
 * a class record, opens a composer on it, fills the editor through build() and clicks the send
 * button, then reads the engine's record of sent parts, the tip and what is left in the editor.
 * The record has to exist before the composer opens, and the quoted message before a quote step
 * runs. The pause after pictures and files is one timer shared by the composers, so init() stops
 * it before each data row.
 */
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"

#include <KivWidgets/ChatObjectProperty.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractButton>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

// addClass() stores a message under this ID in each class it makes. The expected parts spell the
// number out as "quote 10001", so the two have to change together.
constexpr quint64 Quoted = 10001;
const QString Blank = QStringLiteral("You cannot send an empty message");

// Only whole seconds appear in the tip, so an expected value is the time left after rounding, not
// the milliseconds on the timer.
QString tooFast(int seconds)
{
    return QStringLiteral("Sending pictures and files too fast: wait %1 s").arg(seconds);
}

// The class with the user in a role, a teacher (its owner) and a student; the student's
// message that a reply quotes.
void addClass(const ClusterID &id, int myRole, quint64 owner = 1001)
{
    // The owner is separate from the roles: with owner set to Me, the user owns the class while
    // still listed as a student. Member 2001 is given no role and keeps the fixture's default.
    addCluster(id, owner,
               {{Me, QStringLiteral("Me"), myRole},
                {1001, QStringLiteral("Mr. Okafor"), KivEngine::ClusterMemberInfo::Teacher},
                {2001, QStringLiteral("Amara Diallo")}});
    // The message goes into the engine itself, since the "quote" step fetches it by ID and some
    // rows recall, block or delete it before the send.
    ChatMsg quoted;
    quoted.setClusterID(id);
    quoted.setMsgID(Quoted);
    quoted.setTalkerUID(2001);
    quoted.setStrTalker(QStringLiteral("Amara"));
    quoted.setContent(QStringLiteral("Is the test on Friday?"));
    ChatEngine::instance()->addMessage(quoted);
}

void send(ChatSendWidget *composer)
{
    // click() acts before it returns, so callers can look at the sent parts on the next line. On a
    // disabled button it does nothing.
    button(composer, QStringLiteral("btnSend"))->click();
}

} // namespace

// Sending: the document in order into the engine's sends, the quote with the first, the blank
// and frequency tips, the shared pause after pictures and files.
class TestSending : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void partsGoInDocumentOrderWithTheQuoteOnTheFirst_data();
    void partsGoInDocumentOrderWithTheQuoteOnTheFirst();
    void everyoneIsMentionedOnlyWhereTheUserMay_data();
    void everyoneIsMentionedOnlyWhereTheUserMay();
    void blankInputIsNotSent_data();
    void blankInputIsNotSent();
    void picturesAndFilesHoldBackFurtherOnesInEveryComposer();
    void frequencyTipTellsTheSecondsLeft_data();
    void frequencyTipTellsTheSecondsLeft();
    void reinsertedMessagesAndObjectsHoldNothingBack();

private:
    // Builds the editor's document from steps: "text:<t>" typed, "line" a new line, "image",
    // "file", "emoji", "content", "object", "kind:<n>" an object of that kind, "mention:<uid>",
    // "quote". Everything goes at the end.
    void build(ChatSendWidget *composer, const QStringList &steps);

    // Shared by the rows of the whole run and removed with the test object, so the picture and the
    // notes stay on disk while composers refer to them.
    QTemporaryDir m_files;
};

void TestSending::initTestCase()
{
    // The expected tips are English sentences, so the texts are installed before the first
    // composer is made.
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
    QVERIFY(m_files.isValid());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(m_files.filePath(QStringLiteral("pic.png"))));
    // The file is closed, and its contents flushed, when this local object goes out of scope at
    // the end of the function. The tests therefore find a complete file.
    QFile notes(m_files.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
}

void TestSending::init()
{
    EngineFixture::reset();
    // A pause left running by the row before would have the next row's picture refused. A null
    // timer is passed over.
    if (QTimer *pause = ChatSendWidget::fileSendingTimer())
        pause->stop();
}

void TestSending::cleanup()
{
    settle();
}

void TestSending::build(ChatSendWidget *composer, const QStringList &steps)
{
    ChatTextEdit *edit = editor(composer);
    for (const QString &step : steps) {
        // Text is inserted at the cursor. Moving it to the end before each step makes the order of
        // the steps the order of the document, wherever the last insertion left the cursor.
        edit->moveCursor(QTextCursor::End);
        const QString what = step.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so a typed text may hold colons itself:
        // "text:a:b" gives "a:b". A step without a colon gives an empty value.
        const QString value = step.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("text")) {
            edit->insertPlainText(value);
        } else if (what == QLatin1String("line")) {
            edit->insertPlainText(QStringLiteral("\n"));
        } else if (what == QLatin1String("image")) {
            edit->insertUrls({QUrl::fromLocalFile(m_files.filePath(QStringLiteral("pic.png")))});
        } else if (what == QLatin1String("file")) {
            edit->insertUrls({QUrl::fromLocalFile(m_files.filePath(QStringLiteral("notes.txt")))});
        } else if (what == QLatin1String("emoji")) {
            edit->insertEmoji(QStringLiteral(":/emoji/images/emoji/1.svg"), QStringLiteral("[smile]"));
        } else if (what == QLatin1String("content")) {
            // A message put back is expected as "content 3" followed by the first JSON string. The
            // second JSON string does not show in the expected part.
            edit->insertMsgContent(QStringLiteral("{\"uid\":7}"), int(ChatMsgType::Card),
                                   QStringLiteral("{\"from\":\"picker\"}"));
        } else if (what == QLatin1String("object")) {
            // The two values identify the object in the expected part, "object 41,42". The local
            // file only serves as its picture in the editor.
            insertEditorObject(edit, ChatObjectKind::ObjectImage,
                               {{ChatObjectProperty::ObjectValue1Property, qulonglong(41)},
                                {ChatObjectProperty::ObjectValue2Property, qulonglong(42)}},
                               QUrl::fromLocalFile(m_files.filePath(QStringLiteral("pic.png"))));
        } else if (what == QLatin1String("kind")) {
            insertEditorObject(edit, value.toInt());
        } else if (what == QLatin1String("mention")) {
            const quint64 uid = value.toULongLong();
            // User 0 stands for everyone and appears as "@All", although the name passed is empty.
            // Any ID other than 2001 also gets an empty name, so a new member in a row needs a
            // name here.
            composer->mentionOne(uid == 2001 ? QStringLiteral("Amara Diallo") : QString(), uid, false);
        } else if (what == QLatin1String("quote")) {
            ChatMsgPtr quoted;
            // The lookup is fixed to Group, so a row with a quote needs addClass(Group) to have
            // run.
            QVERIFY(ChatEngine::instance()->getChatMsg(Group, Quoted, quoted));
            composer->insertMessageQuote(quoted, true);
        } else {
            // QFAIL and QVERIFY return from build() only. The row counts as failed, but the
            // calling test carries on with the steps done so far.
            QFAIL(qPrintable(QStringLiteral("unknown step %1").arg(step)));
        }
    }
}

void TestSending::partsGoInDocumentOrderWithTheQuoteOnTheFirst_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("change"); // to the quoted message before the send
    // One string for each part: its kind and payload, the quoted ID or 0, and for texts the
    // mentioned IDs. A text without mentions ends in "mentions " with the trailing space.
    QTest::addColumn<QStringList>("parts");

    // The document is "line one", a line break, the picture, a line break, "line two". The breaks
    // beside the picture are dropped from the texts, and only the first of the three parts carries
    // 10001.
    QTest::newRow("text, picture, text") << QStringList{"quote", "text:line one", "line",
                                                        "image", "line",          "text:line two"}
                                         << QString()
                                         << QStringList{"text line one | quote 10001 | mentions ",
                                                        "image pic.png | quote 0",
                                                        "text line two | quote 0 | mentions "};
    QTest::newRow("picture alone") << QStringList{"quote", "image"} << QString()
                                   << QStringList{"image pic.png | quote 10001"};
    // Text of nothing but spaces and tabs makes no part, so the picture becomes the first part and
    // takes the quote.
    QTest::newRow("spaces and tabs before a picture")
        << QStringList{"quote", "text: \t  ", "image"} << QString() << QStringList{"image pic.png | quote 10001"};
    QTest::newRow("mention inside a line") << QStringList{"text:see ", "mention:2001", "text:today"} << QString()
                                           << QStringList{"text see @Amara Diallo  today | quote 0 | mentions 2001"};
    QTest::newRow("mention of everyone") << QStringList{"mention:0", "text:the test is on Friday"} << QString()
                                         << QStringList{"text @All  the test is on Friday | quote 0 | mentions 0"};
    // The file cuts the document into two texts, and each lists just the mention inside it: 2001
    // for the first, 0 for the second.
    QTest::newRow("mentions go with their own text")
        << QStringList{"mention:2001", "text:first", "file", "mention:0", "text:second"} << QString()
        << QStringList{"text @Amara Diallo  first | quote 0 | mentions 2001", "file notes.txt | quote 0",
                       "text @All  second | quote 0 | mentions 0"};
    // Line breaks at the end are cut while the one inside stays: "one\ntwo\n\n" is sent as
    // "one\ntwo".
    QTest::newRow("trailing empty lines") << QStringList{"text:one", "line", "text:two", "line", "line"} << QString()
                                          << QStringList{"text one\ntwo | quote 0 | mentions "};
    // The tab is removed and not replaced by a space, while the real space stays: "a\tb c" becomes
    // "ab c".
    QTest::newRow("tab inside the text") << QStringList{"text:a\tb c"} << QString()
                                         << QStringList{"text ab c | quote 0 | mentions "};
    QTest::newRow("emoji become their codes") << QStringList{"text:well done ", "emoji", "emoji"} << QString()
                                              << QStringList{"text well done [smile][smile] | quote 0 | mentions "};
    QTest::newRow("every kind in order") << QStringList{"quote", "file", "content", "object", "image"} << QString()
                                         << QStringList{"file notes.txt | quote 10001",
                                                        "content 3 {\"uid\":7} | quote 0", "object 41,42 | quote 0",
                                                        "image pic.png | quote 0"};
    // Kinds 4, 5 and 2 send nothing themselves, yet kind 4 still ends the text before it. The
    // result is two texts, not one "beforeafter".
    QTest::newRow("objects that are not sent split the text")
        << QStringList{"text:before", "kind:4", "text:after", "kind:5", "kind:2"} << QString()
        << QStringList{"text before | quote 0 | mentions ", "text after | quote 0 | mentions "};
    // A recalled or blocked message loses its quote at the send, and the part goes out with quote
    // 0. A message merely deleted from the store keeps its ID, as the last row shows.
    QTest::newRow("quoted message recalled") << QStringList{"quote", "text:and yet"} << QStringLiteral("recall")
                                             << QStringList{"text and yet | quote 0 | mentions "};
    QTest::newRow("quoted message blocked")
        << QStringList{"quote", "image"} << QStringLiteral("shield") << QStringList{"image pic.png | quote 0"};
    QTest::newRow("quoted message not stored") << QStringList{"quote", "text:still"} << QStringLiteral("delete")
                                               << QStringList{"text still | quote 10001 | mentions "};
}

void TestSending::partsGoInDocumentOrderWithTheQuoteOnTheFirst()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, change);
    QFETCH(QStringList, parts);
    // A teacher may mention everyone, which the rows expecting "mentions 0" depend on.
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    build(composer.get(), steps);
    // Changed while the composer is hidden: the quote stays, drawn anew, and no box tells it.
    composer->hide();
    auto *chat = ChatEngine::instance();
    if (change == QLatin1String("recall"))
        QVERIFY(chat->recallMessage(Group, Quoted));
    else if (change == QLatin1String("shield"))
        QVERIFY(chat->shieldMessage(Group, Quoted));
    else if (change == QLatin1String("delete"))
        QVERIFY(chat->deleteMessage(Group, Quoted));
    // Lets the engine's change reach the hidden composer before it is shown and the send reads the
    // quote.
    settle();
    composer->show();

    send(composer.get());
    QCOMPARE(sentParts(Group), parts);
    QVERIFY(editor(composer.get())->isEmpty());
    QCOMPARE(tipText(composer.get()), QString());
}

void TestSending::everyoneIsMentionedOnlyWhereTheUserMay_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<quint64>("owner");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("teacher") << int(ClusterMemberInfo::Teacher) << quint64(1001) << QStringLiteral("0,2001");
    QTest::newRow("assistant teacher") << int(ClusterMemberInfo::AssistantTeacher) << quint64(1001)
                                       << QStringLiteral("0,2001");
    // Ownership is enough: as owner, a student gets the 0 that the plain student row lacks.
    QTest::newRow("student who owns the class") << int(ClusterMemberInfo::Student) << Me << QStringLiteral("0,2001");
    QTest::newRow("student") << int(ClusterMemberInfo::Student) << quint64(1001) << QStringLiteral("2001");
    QTest::newRow("auditor") << int(ClusterMemberInfo::Auditor) << quint64(1001) << QStringLiteral("2001");
}

void TestSending::everyoneIsMentionedOnlyWhereTheUserMay()
{
    QFETCH(int, role);
    QFETCH(quint64, owner);
    QFETCH(QString, mentions);
    addClass(Group, role, owner);
    auto composer = openComposer(Group);
    // However the mention of everyone came into the editor (a draft, a paste).
    build(composer.get(), {"mention:0", "mention:2001", "text:see you"});
    send(composer.get());
    // The text keeps "@All" in every row. Only the list of IDs differs, so a user without the
    // right sends the words but notifies no one beyond 2001.
    QCOMPARE(sentParts(Group),
             QStringList{QStringLiteral("text @All  @Amara Diallo  see you | quote 0 | mentions ") + mentions});
}

void TestSending::blankInputIsNotSent_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("blank");

    QTest::newRow("empty") << QStringList{} << true;
    QTest::newRow("spaces, tabs and lines") << QStringList{"text: \t ", "line", "text:   ", "line"} << true;
    QTest::newRow("quote and spaces") << QStringList{"quote", "text:   "} << true;
    QTest::newRow("quote alone") << QStringList{"quote"} << true;
    QTest::newRow("objects that are not sent") << QStringList{"kind:2", "kind:4", "kind:5"} << true;
    // A no-break space alone counts as content, but the same character followed by an object of
    // kind 5 counts as blank. The two rows pin down that difference.
    QTest::newRow("no-break space") << QStringList{"text:\u00a0"} << false;
    QTest::newRow("no-break space before an object of no kind") << QStringList{"text:\u00a0", "kind:5"} << true;
    QTest::newRow("one emoji") << QStringList{"emoji"} << false;
    QTest::newRow("a mention") << QStringList{"mention:2001"} << false;
    QTest::newRow("a file") << QStringList{"file"} << false;
    QTest::newRow("a picture after spaces") << QStringList{"text:  ", "image"} << false;
    QTest::newRow("a message put back") << QStringList{"content"} << false;
    QTest::newRow("an object picture") << QStringList{"object"} << false;
    QTest::newRow("a word") << QStringList{"text:  ok  "} << false;
}

void TestSending::blankInputIsNotSent()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, blank);
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    build(composer.get(), steps);
    // Kept to show that a refused send leaves the editor as it was, spaces and objects included.
    const QString before = editorText(composer.get());

    send(composer.get());
    if (blank) {
        QCOMPARE(tipText(composer.get()), Blank);
        QCOMPARE(editorText(composer.get()), before);
        QVERIFY(sentParts(Group).isEmpty());
    } else {
        QCOMPARE(tipText(composer.get()), QString());
        QVERIFY(editor(composer.get())->isEmpty());
    }
}

void TestSending::picturesAndFilesHoldBackFurtherOnesInEveryComposer()
{
    addClass(Group, ClusterMemberInfo::Teacher);
    addClass(Other, ClusterMemberInfo::Teacher);
    auto first = openComposer(Group);
    auto second = openComposer(Other);
    build(first.get(), {"image", "text:and", "image"});
    send(first.get());
    // Both pictures of one document go out together. The pause they start, 3 s for each and so
    // 6000 ms, holds back later sends only.
    QCOMPARE(sentParts(Group).size(), 3);
    QTimer *pause = ChatSendWidget::fileSendingTimer();
    QVERIFY(pause->isActive());
    QCOMPARE(pause->interval(), 6000);

    // The other composer waits too, and keeps what it holds; a moment later less than 6 s are left.
    QTest::qWait(50);
    build(second.get(), {"text:the notes", "file"});
    send(second.get());
    // After the wait about 5950 ms are left, which is cut to 5 and not rounded to 6.
    QCOMPARE(tipText(second.get()), tooFast(5));
    // The text before the file is held back as well: a document is refused whole, not sent in
    // part.
    QVERIFY(sentParts(Other).isEmpty());
    QCOMPARE(editorText(second.get()), QStringLiteral("the notes") + QChar(QChar::ObjectReplacementCharacter));

    // Text alone goes at once and leaves the pause as it was.
    QTest::qWait(20);
    const int left = pause->remainingTime();
    build(first.get(), {"text:just text"});
    send(first.get());
    QCOMPARE(sentParts(Group).size(), 4);
    // A restarted pause would be back near 6000 ms, above the value read before the send.
    QVERIFY(pause->remainingTime() <= left);
    QCOMPARE(pause->interval(), 6000);

    // Once it ran out, the file goes and holds back for its own 3 s.
    pause->stop();
    // The refused document is still in the editor, so a second click is enough to send it.
    send(second.get());
    QCOMPARE(sentParts(Other), (QStringList{"text the notes | quote 0 | mentions ", "file notes.txt | quote 0"}));
    QVERIFY(pause->isActive());
    QCOMPARE(pause->interval(), 3000);
}

void TestSending::frequencyTipTellsTheSecondsLeft_data()
{
    QTest::addColumn<int>("leftMs");
    QTest::addColumn<int>("seconds");

    QTest::newRow("3.5 s") << 3500 << 3;
    QTest::newRow("2.6 s") << 2600 << 2;
    QTest::newRow("1 s") << 1000 << 1;
    // Seconds are cut to whole ones but do not fall below 1: 3500 ms gives 3, while 400 ms would
    // give 0 and is told as 1.
    QTest::newRow("0.4 s") << 400 << 1;
}

void TestSending::frequencyTipTellsTheSecondsLeft()
{
    QFETCH(int, leftMs);
    QFETCH(int, seconds);
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    // This first picture goes out and starts the pause, which is then restarted with the row's
    // length. The extra 50 ms cover the time until the second send reads the timer.
    build(composer.get(), {"image"});
    send(composer.get());
    // As many milliseconds left as the row says.
    ChatSendWidget::fileSendingTimer()->start(leftMs + 50);
    build(composer.get(), {"image"});
    send(composer.get());
    QCOMPARE(tipText(composer.get()), tooFast(seconds));
    // Still the first picture alone, so the second was refused and not queued.
    QCOMPARE(sentParts(Group).size(), 1);
}

void TestSending::reinsertedMessagesAndObjectsHoldNothingBack()
{
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    build(composer.get(), {"content", "object"});
    send(composer.get());
    QCOMPARE(sentParts(Group).size(), 2);
    // init() stopped the timer, so finding it idle here means that neither part started a pause.
    QVERIFY(!ChatSendWidget::fileSendingTimer()->isActive());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestSending)
#include "tst_sending.moc"
