/*
 * Checks how mentions and a quote live in the composer's document, when the members pop-up opens
 * and what it lists, and what clicks on the toolbar report. A test fills the engine with a cluster
 * and messages, opens a composer over it, types or calls the composer, and reads the result back
 * from the document, the pop-up's model, the recorded dialogs or the tracked events. The engine is
 * shared by the whole program, so init resets it before each row. Expected texts and cursor
 * positions count an image object as one character.
 */
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"
#include "ModalAnswerer.h"
#include "PaintRecorder.h"

#include <KivWidgets/ChatObjectProperty.h>
#include <KivChat/common/ChatObjects.h>
#include <KivChat/common/ChatPictureFolder.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/composer/MentionsModel.h>
#include <KivChat/composer/MentionsView.h>
#include <KivChat/composer/MentionsWidget.h>
#include <KivChat/messagelist/MessageQuote.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

// The id shows up again as "601" and "Cluster 601" in the expected tracking properties, so a
// change here has to be made there too.
const ClusterID Course(601, ClusterType::Course);
// The character that stands for an image in a document's plain text. A mention, a quote and an
// emoji look the same in it, so tests that need to tell them apart also call objects.
const QChar Object = QChar::ObjectReplacementCharacter;

// The user in a role, a teacher who owns it and three students.
void addClass(const ClusterID &id, int myRole, quint64 owner = 1001)
{
    // Order and spelling both matter to the pop-up tests. They expect the names in this order
    // without the user, and "an" has to occur in the names of 2002 and 2003 but in no other.
    addCluster(id, owner,
               {{Me, QStringLiteral("Me"), myRole},
                {1001, QStringLiteral("Mr. Okafor"), ClusterMemberInfo::Teacher},
                {2001, QStringLiteral("Amara Diallo")},
                {2002, QStringLiteral("Daniel Banda")},
                {2003, QStringLiteral("Ana Lima")}});
}

// Stores a message and returns the engine's pointer to it. The talker's name is "Talker 2001" and
// the like, unlike the member's name, so a mention made from a quote shows whether its text came
// from the member record.
ChatMsgPtr storeMessage(const ClusterID &id, quint64 msgID, quint64 talker, const QString &text)
{
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setMsgID(msgID);
    msg.setTalkerUID(talker);
    msg.setStrTalker(QStringLiteral("Talker %1").arg(talker));
    msg.setContent(text);
    return ChatEngine::instance()->addMessage(msg);
}

// A composer over the class replying to a student's message (10001), with the text typed after
// the quote.
std::unique_ptr<ChatSendWidget> replying(const ClusterID &id, const QString &typed = QString())
{
    addClass(id, ClusterMemberInfo::Teacher);
    const ChatMsgPtr quoted = storeMessage(id, 10001, 2001, QStringLiteral("Is the test on Friday?"));
    auto composer = openComposer(id);
    // With true the quote comes without a mention, even in a course. With false, a course may add
    // one for the sender, as quotingMentionsTheSenderInCoursesOnly shows.
    composer->insertMessageQuote(quoted, true);
    if (!typed.isEmpty())
        type(composer.get(), typed);
    return composer;
}

// The image objects of the editor, in order: kind, and the uid of a mention or the id of a quote.
QStringList objects(const QWidget *composer)
{
    // An object of another kind, such as an emoji, still leaves an entry, so an unexpected one
    // fails the comparison instead of going unnoticed.
    QStringList seen;
    KivChat::readDocument(*editor(composer)->document(), [&seen](const KivChat::DocumentPiece &piece) {
        if (piece.what != KivChat::DocumentPiece::Image)
            return;
        if (piece.kind == ChatObjectKind::Mention)
            seen << QStringLiteral("mention %1 %2")
                        .arg(piece.image.property(ChatObjectProperty::MentionUidProperty).toULongLong())
                        .arg(piece.image.stringProperty(ChatObjectProperty::MentionTextProperty));
        else if (piece.kind == ChatObjectKind::Quote)
            seen << QStringLiteral("quote %1")
                        .arg(piece.image.property(ChatObjectProperty::QuotedMsgIdProperty).toULongLong());
        else
            seen << QStringLiteral("kind %1").arg(piece.kind);
    });
    return seen;
}

// The callback goes on being called after the first image, so the flag keeps later ones from
// overwriting it. A document without images gives a default format, whose name is empty.
QTextImageFormat firstImage(const QWidget *composer)
{
    QTextImageFormat found;
    bool seen = false;
    KivChat::readDocument(*editor(composer)->document(), [&](const KivChat::DocumentPiece &piece) {
        if (!seen && piece.what == KivChat::DocumentPiece::Image) {
            found = piece.image;
            seen = true;
        }
    });
    return found;
}

// The picture the first object shows.
QImage firstPicture(const QWidget *composer)
{
    // The picture is looked up in the document under the image's name, so this returns what the
    // editor has to paint and not a fresh drawing. It is a null image when the document has none
    // under that name.
    const QUrl name(firstImage(composer).name());
    return editor(composer)->document()->resource(QTextDocument::ImageResource, name).value<QImage>();
}

// The pop-up is found through the object tree, though it is placed on the screen like a window of
// its own: its geometry is compared with global positions below.
MentionsWidget *popup(const QWidget *composer)
{
    return composer->findChild<MentionsWidget *>();
}

// The names the pop-up shows while it is open; nothing while it is hidden.
QStringList shownNames(const QWidget *composer)
{
    // An empty result can mean a hidden pop-up or an open one without rows. Tests that need to
    // know which look at isVisible as well.
    QStringList names;
    MentionsWidget *mentions = popup(composer);
    if (!mentions->isVisible())
        return names;
    QAbstractItemModel *model = mentions->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

void click(const QWidget *composer, const QString &name)
{
    button(composer, name)->click();
}

} // namespace

// The composer's own objects: mentions and the quote, the "@" trigger, the quote kept first and
// taken away when its message is, and what the toolbar's clicks report.
class TestQuotesAndMentions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mentionShowsTheNameOrEveryone_data();
    void mentionShowsTheNameOrEveryone();
    void pickedMemberTakesThePlaceOfTheQuery();
    void atAfterAWordGetsASpaceBeforeTheMention();
    void atOpensTheMembersNarrowedByTheQuery_data();
    void atOpensTheMembersNarrowedByTheQuery();
    void popupStandsOverTheCursor();
    void popupIsAsWideAsItsLongestNameWithinTheComposer_data();
    void popupIsAsWideAsItsLongestNameWithinTheComposer();
    void escapeClosesThePopupAndLeavesTheText();
    void typingInsideAnEarlierQueryOpensItAgain();
    void aDraftOfManyAtsAnswersAsAShortOne_data();
    void aDraftOfManyAtsAnswersAsAShortOne();
    void atButtonTypesAnAt();

    void quoteGoesFirstAndReplacesTheOldOne();
    void quotingMentionsTheSenderInCoursesOnly_data();
    void quotingMentionsTheSenderInCoursesOnly();
    void drawingTheQuoteAgainNeverMentions();
    void theQuoteIsDrawnOncePerSize();
    void nothingStaysInFrontOfTheQuote();
    void draftRestoredOverTypedText_data();
    void draftRestoredOverTypedText();
    void restoredTextNeverOpensTheMentions_data();
    void restoredTextNeverOpensTheMentions();
    void quotedMessageTakenAwayRemovesTheQuote_data();
    void quotedMessageTakenAwayRemovesTheQuote();
    void hiddenComposerDrawsTheQuoteAnew();
    void sameIdInAnotherConversationLeavesTheQuote();
    void renderedPicturesAreKeptInThePrivateFolder();

    void toolClicksAreTracked_data();
    void toolClicksAreTracked();
    void noTrackingWithoutRecordOrMembership();
    void noticeButtonClearsItsDotForGood();

    void messageNotSentIsNeverQuoted_data();
    void messageNotSentIsNeverQuoted();
};

void TestQuotesAndMentions::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

void TestQuotesAndMentions::init()
{
    EngineFixture::reset();
}

// Runs after each row, so work the row left pending is dealt with before the next init resets the
// engine.
void TestQuotesAndMentions::cleanup()
{
    settle();
}

// Uid 0 stands for everyone. The expected texts end in two spaces, which belong to the mention and
// count in its drawn width.
void TestQuotesAndMentions::mentionShowsTheNameOrEveryone_data()
{
    QTest::addColumn<quint64>("uid");
    QTest::addColumn<QString>("text");

    QTest::newRow("member") << quint64(2001) << QStringLiteral("@Amara Diallo  ");
    QTest::newRow("everyone") << quint64(0) << QStringLiteral("@All  ");
}

void TestQuotesAndMentions::mentionShowsTheNameOrEveryone()
{
    QFETCH(quint64, uid);
    QFETCH(QString, text);
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("hi "));
    // The name is the same in both rows, yet uid 0 gives "@All": for everyone the name passed in
    // is not used.
    composer->mentionOne(QStringLiteral("Amara Diallo"), uid, false);
    QCOMPARE(objects(composer.get()), QStringList{QStringLiteral("mention %1 %2").arg(uid).arg(text)});
    QCOMPARE(editorText(composer.get()), QStringLiteral("hi ") + Object);

    // The text drawn in the editor's font, one line high, at the screen's ratio (1 here).
    const QTextImageFormat format = firstImage(composer.get());
    const QFontMetrics metrics(editor(composer.get())->font());
    const QImage drawn = firstPicture(composer.get());
    QCOMPARE(drawn.size(), QSize(metrics.horizontalAdvance(text), metrics.height()));
    // The format holds the size in the layout's units and the picture its size in pixels. The two
    // agree only because the ratio is 1.
    QCOMPARE(QSizeF(format.width(), format.height()), QSizeF(drawn.size()));
    QCOMPARE(format.verticalAlignment(), QTextCharFormat::AlignMiddle);
}

void TestQuotesAndMentions::pickedMemberTakesThePlaceOfTheQuery()
{
    addClass(Group, ClusterMemberInfo::Student);
    auto composer = openComposer(Group);
    // The query "amar" is lower case and only part of the name. It leaves a single row, which is
    // already the current one when Return comes.
    type(composer.get(), QStringLiteral("thanks @amar"));
    QCOMPARE(shownNames(composer.get()), QStringList{"Amara Diallo"});

    // Return chooses the current row.
    QTest::keyClick(editor(composer.get()), Qt::Key_Return);
    // There is no line break after the mention, so the pop-up used up the Return and the editor
    // did not get it.
    QCOMPARE(editorText(composer.get()), QStringLiteral("thanks ") + Object);
    QCOMPARE(objects(composer.get()), QStringList{"mention 2001 @Amara Diallo  "});
    QVERIFY(!popup(composer.get())->isVisible());
    // The seven characters of "thanks " and one for the mention make 8. The five of "@amar" are
    // gone.
    QCOMPARE(composer->cursorPosition(), 8);

    // Writing goes on after it.
    type(composer.get(), QStringLiteral("see you"));
    QCOMPARE(editorText(composer.get()), QStringLiteral("thanks ") + Object + QStringLiteral("see you"));
}

void TestQuotesAndMentions::atAfterAWordGetsASpaceBeforeTheMention()
{
    addClass(Group, ClusterMemberInfo::Student);
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("hello"));
    // Shift+Return starts a second line, so the word before the "@" does not begin at the start of
    // the document. A position counted within the line but used for the document would replace the
    // wrong text.
    QTest::keyClick(editor(composer.get()), Qt::Key_Return, Qt::ShiftModifier);
    type(composer.get(), QStringLiteral("ask2@"));
    // The user is a student here, so the list lacks the "Everyone" row that a teacher gets.
    QCOMPARE(shownNames(composer.get()), (QStringList{"Mr. Okafor", "Amara Diallo", "Daniel Banda", "Ana Lima"}));
    // Down moves from the first row to the second, member 2001, so this also shows that Return
    // takes the current row and not simply the first.
    QTest::keyClick(editor(composer.get()), Qt::Key_Down);
    QTest::keyClick(editor(composer.get()), Qt::Key_Return);
    // The "@" has gone and a space has come in its place, so the mention does not stick to "ask2".
    QCOMPARE(editorText(composer.get()), QStringLiteral("hello\nask2 ") + Object);
    QCOMPARE(objects(composer.get()), QStringList{"mention 2001 @Amara Diallo  "});
}

void TestQuotesAndMentions::atOpensTheMembersNarrowedByTheQuery_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");

    // The test opens the composer as a teacher, which puts "Everyone" in front of the four other
    // members.
    const QStringList everyone{"Everyone", "Mr. Okafor", "Amara Diallo", "Daniel Banda", "Ana Lima"};
    QTest::newRow("at alone") << QStringLiteral("@") << everyone;
    QTest::newRow("after a space") << QStringLiteral("hello @") << everyone;
    // The query matches anywhere in a name, not just at its start: "an" is found inside the name
    // of 2002.
    QTest::newRow("two letters") << QStringLiteral("@an") << QStringList{"Daniel Banda", "Ana Lima"};
    QTest::newRow("ignores case") << QStringLiteral("@LIMA") << QStringList{"Ana Lima"};
    QTest::newRow("spaces only") << QStringLiteral("@    ") << everyone;
    QTest::newRow("simplified") << QStringLiteral("@  ana   ") << QStringList{"Ana Lima"};
    QTest::newRow("nobody matches") << QStringLiteral("@zed") << QStringList{};
    // The query runs back from the cursor to the closest "@", so this one is "ana" and the earlier
    // "@zed" plays no part.
    QTest::newRow("the nearest at") << QStringLiteral("@zed @ana") << QStringList{"Ana Lima"};
    // The length is measured before the spaces are simplified. "ana" and 48 spaces make 51
    // characters and still find 2003, and 51 spaces list everyone, while 52 spaces in the last row
    // of this group open nothing.
    QTest::newRow("51 characters, simplified to 3")
        << QStringLiteral("@ana") + QString(48, QLatin1Char(' ')) << QStringList{"Ana Lima"};
    QTest::newRow("51 spaces") << QStringLiteral("@") + QString(51, QLatin1Char(' ')) << everyone;
    QTest::newRow("51 characters over 50") << QStringLiteral("@") + QString(51, QLatin1Char('a')) << QStringList{};
    QTest::newRow("52 characters") << QStringLiteral("@") + QString(52, QLatin1Char(' ')) << QStringList{};
    QTest::newRow("emoji in the query") << QStringLiteral("@a[smile]") << QStringList{};
    QTest::newRow("mention in the query") << QStringLiteral("@a<mention>") << QStringList{};
    // A query does not reach across a line break: the cursor stands after "bc", and the "@" is on
    // the line above.
    QTest::newRow("query on the next line") << QStringLiteral("@ana\nbc") << QStringList{};
}

void TestQuotesAndMentions::atOpensTheMembersNarrowedByTheQuery()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    QString rest = typed;
    // "[smile]" and "<mention>" are marks of this table and not typed as text. The part before the
    // mark is typed, then the object is inserted through its own call.
    const int emoji = rest.indexOf(QStringLiteral("[smile]"));
    const int mention = rest.indexOf(QStringLiteral("<mention>"));
    if (emoji >= 0) {
        type(composer.get(), rest.left(emoji));
        editor(composer.get())->insertEmoji(QStringLiteral(":/emoji/images/emoji/1.svg"), QStringLiteral("[smile]"));
    } else if (mention >= 0) {
        type(composer.get(), rest.left(mention));
        composer->mentionOne(QStringLiteral("Ana Lima"), 2003, false);
        // The mention is followed by a typed character because typing is what makes the composer
        // look for a query. This one must not open the pop-up across the object.
        type(composer.get(), QStringLiteral("x"));
    } else {
        type(composer.get(), typed);
    }
    QCOMPARE(shownNames(composer.get()), names);
    if (!names.isEmpty()) {
        const MentionsView *view = popup(composer.get())->view();
        // The first row is current as soon as the pop-up opens, so Return works without an arrow
        // key before it.
        QCOMPARE(view->currentIndex().row(), 0);
        // At least 188 wide: wider for a name that would not fit (popupIsAsWideAsItsLongestName...).
        QVERIFY(popup(composer.get())->width() >= 188);
        // The height grows with the rows up to six and has 46 on top. Five names give five row
        // heights plus 46; no list in this table is long enough to reach the limit.
        QCOMPARE(popup(composer.get())->height(), int(qMin(names.size(), 6)) * view->sizeHintForRow(0) + 46);
    }
}

void TestQuotesAndMentions::popupStandsOverTheCursor()
{
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("a question for @"));
    MentionsWidget *mentions = popup(composer.get());
    QVERIFY(mentions->isVisible());
    ChatTextEdit *edit = editor(composer.get());
    // cursorRect is in the viewport's coordinates, so the viewport has to do the mapping and not
    // the editor around it.
    const QPoint cursorTop = edit->viewport()->mapToGlobal(edit->cursorRect().topLeft());
    // QRect's bottom is the last row of pixels inside it. One more is the first row below the
    // pop-up, which has to be the top of the cursor: they touch without overlapping.
    QCOMPARE(mentions->geometry().bottomLeft() + QPoint(0, 1), cursorTop);
}

void TestQuotesAndMentions::popupIsAsWideAsItsLongestNameWithinTheComposer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("width"); // 0: wider than the narrowest pop-up, narrower than the composer
    QTest::newRow("short names: the narrowest pop-up") << QStringLiteral("Ana Lima") << true << 188;
    QTest::newRow("a long name: shown whole") << QStringLiteral("Maximiliana Featherstonehaugh-Oyelaran") << true
                                              << 0;
    // Four copies of the long name are wider than the composer, so the pop-up stops at the
    // composer's 600 and the name is cut.
    QTest::newRow("a name wider than the composer: elided in the composer's width")
        << QStringLiteral("Maximiliana Featherstonehaugh-Oyelaran ").repeated(4).trimmed() << false << 600;
}

void TestQuotesAndMentions::popupIsAsWideAsItsLongestNameWithinTheComposer()
{
    QFETCH(QString, name);
    QFETCH(bool, whole);
    QFETCH(int, width);
    // The cluster is built here and not by addClass, because member 2001 has to carry the row's
    // name.
    addCluster(Group, 1001,
               {{Me, QStringLiteral("Me"), ClusterMemberInfo::Teacher},
                {1001, QStringLiteral("Mr. Okafor"), ClusterMemberInfo::Teacher},
                {2001, name},
                {2003, QStringLiteral("Ana Lima")}});
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("@"));
    MentionsWidget *mentions = popup(composer.get());
    QVERIFY(mentions->isVisible());
    if (width != 0)
        QCOMPARE(mentions->width(), width);
    else
        QVERIFY(mentions->width() > 188 && mentions->width() < composer->width());
    // Inside the composer from side to side.
    QVERIFY(mentions->geometry().left() >= composer->mapToGlobal(QPoint(0, 0)).x());
    // QRect's right edge is the last pixel inside, so it is compared with the composer's pixel at
    // width - 1.
    QVERIFY(mentions->geometry().right() <= composer->mapToGlobal(QPoint(composer->width() - 1, 0)).x());

    // What the row of the longest name paints, as wide as the list shows it.
    MentionsView *view = mentions->view();
    QModelIndex row;
    // In the row with short names two members have the same name. The last match is kept, which
    // does no harm as both paint the same text.
    for (int i = 0; i < view->model()->rowCount(); ++i) {
        if (view->model()->index(i, 0).data().toString() == name)
            row = view->model()->index(i, 0);
    }
    QVERIFY(row.isValid());
    // The recorder is wider than any pop-up here, so a name can only be cut by the option's
    // rectangle.
    PaintRecorder recorder(QSize(1000, 40));
    {
        // The inner block ends the painter before the recorder is read.
        QPainter painter(&recorder);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        // The rectangle has the width of the list's viewport. A wider one could show a name whole
        // that is cut on the screen.
        option.rect = QRect(0, 0, view->viewport()->width(), view->sizeHintForRow(0));
        view->itemDelegate()->paint(&painter, option, row);
    }
    const QStringList painted = recorder.textStrings();
    // One string for the row means the name is painted in one piece, so the first string is all of
    // it.
    QCOMPARE(painted.size(), 1);
    if (whole)
        QCOMPARE(painted.first(), name);
    else
        QVERIFY(painted.first().endsWith(QChar(0x2026)));
}

void TestQuotesAndMentions::escapeClosesThePopupAndLeavesTheText()
{
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("a question for @an"));
    MentionsWidget *mentions = popup(composer.get());
    QVERIFY(mentions->isVisible());
    QTest::keyClick(editor(composer.get()), Qt::Key_Escape);
    QVERIFY(!mentions->isVisible());
    // Escape dismisses only the pop-up. The text stays as typed, with neither the query removed
    // nor a mention made from it.
    QCOMPARE(editorText(composer.get()), QStringLiteral("a question for @an"));
    QVERIFY(objects(composer.get()).isEmpty());
}

void TestQuotesAndMentions::typingInsideAnEarlierQueryOpensItAgain()
{
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("@lima and the others"));
    // The query has grown to "lima and the others", which is in nobody's name, so the pop-up that
    // "@lima" opened is gone.
    QCOMPARE(shownNames(composer.get()), QStringList{});

    // Moving the cursor alone changes nothing; typing there does.
    composer->setCursorPosition(3);
    QCOMPARE(shownNames(composer.get()), QStringList{});
    // Position 3 is just after "@li". With the "m" the text up to the cursor is "@lim", and only
    // that part is the query, although "ma and the others" follows directly.
    editor(composer.get())->insertPlainText(QStringLiteral("m"));
    QCOMPARE(shownNames(composer.get()), QStringList{"Ana Lima"});
    QTest::keyClick(editor(composer.get()), Qt::Key_Return);
    // Only "@lim", the part up to the cursor, was replaced. What stood behind the cursor is left
    // as it was.
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("ma and the others"));
}

void TestQuotesAndMentions::aDraftOfManyAtsAnswersAsAShortOne_data()
{
    QTest::addColumn<QString>("before"); // the draft in front of the cursor
    QTest::addColumn<QString>("after");  // and behind it
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");

    // 2,000 times five characters make a draft of 10,000, with an "@" at every fifth.
    const QString ats = QStringLiteral("@zed ").repeated(2000);
    QTest::newRow("after the last of 2,000") << ats << QString() << "@an" << QStringList{"Daniel Banda", "Ana Lima"};
    QTest::newRow("far past the last") << ats << QString() << QString(60, QLatin1Char('x')) << QStringList{};
    // The "@" signs behind the cursor do not count: the query is "li", though "@zed" follows right
    // after it.
    QTest::newRow("in front of them all") << QString() << ats << "@li" << QStringList{"Ana Lima"};
    // The typed "a" completes "@lim" to "@lima". The lookup has to find this nearest "@" and not
    // one of the 2,000 before it.
    QTest::newRow("inside an earlier query") << ats + QStringLiteral("@lim") << QStringLiteral(" ") + ats << "a"
                                             << QStringList{"Ana Lima"};
    // From the cursor back to the nearest "@" there are "zed ", 60 letters and the typed "b", 65
    // characters in all. That is beyond the 51 a query may have.
    QTest::newRow("between two, none near") << ats + QString(60, QLatin1Char('y')) << ats << "b" << QStringList{};
}

// No time is measured. Each typed key goes through the lookup in the long draft, so a search whose
// cost grew with the whole draft would show in how long the test runs.
void TestQuotesAndMentions::aDraftOfManyAtsAnswersAsAShortOne()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    addClass(Group, ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    ChatTextEdit *edit = editor(composer.get());
    edit->insertPlainText(before + after);
    // The draft is plain text on one line, so the length of the front part is also the cursor's
    // position.
    composer->setCursorPosition(before.size());
    // Typed where the cursor stands, a key at a time.
    for (const QChar key : typed)
        edit->insertPlainText(key);
    QCOMPARE(shownNames(composer.get()), names);
}

// The button has to act like the typed character: it leaves an "@" in the text and opens the
// pop-up, with four names as the user is a student.
void TestQuotesAndMentions::atButtonTypesAnAt()
{
    addClass(Group, ClusterMemberInfo::Student);
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("for "));
    click(composer.get(), QStringLiteral("btnAt"));
    QCOMPARE(editorText(composer.get()), QStringLiteral("for @"));
    QCOMPARE(shownNames(composer.get()).size(), 4);
}

void TestQuotesAndMentions::quoteGoesFirstAndReplacesTheOldOne()
{
    addClass(Group, ClusterMemberInfo::Teacher);
    const ChatMsgPtr first = storeMessage(Group, 10001, 2001, QStringLiteral("Is the test on Friday?"));
    const ChatMsgPtr second = storeMessage(Group, 10002, 2002, QStringLiteral("And the homework?"));
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("yes, at nine"));
    composer->setCursorPosition(3);

    // The quote is inserted with the cursor in the middle of the text, and still goes to the front
    // on a line of its own.
    composer->insertMessageQuote(first, false);
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nyes, at nine"));
    QCOMPARE(composer->quotedMsgID(), quint64(10001));
    // The quote and its line break put two characters in front of the text, so the cursor moves
    // from 3 to 5 and stays between the same two letters.
    QCOMPARE(composer->cursorPosition(), 5);

    // The block is the message's, at the editor's width less 10.
    QCOMPARE(firstPicture(composer.get()), MessageQuote::createImage(first, editor(composer.get())->width() - 10, 1.0));

    composer->insertMessageQuote(second, false);
    QCOMPARE(objects(composer.get()), QStringList{"quote 10002"});
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nyes, at nine"));
    // The new quote takes up the same two characters as the one it replaces, so the cursor does
    // not move.
    QCOMPARE(composer->cursorPosition(), 5);

    // No message: nothing changes.
    composer->insertMessageQuote(nullptr, false);
    QCOMPARE(objects(composer.get()), QStringList{"quote 10002"});
}

// The enum goes through the table as an int, since a column's type has to be known to Qt's
// meta-type system, and is turned back in the test.
void TestQuotesAndMentions::quotingMentionsTheSenderInCoursesOnly_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("loggedOut");
    QTest::addColumn<QStringList>("objects");

    const int course = int(ClusterType::Course);
    QTest::newRow("another member in a course")
        << course << quint64(2001) << false << QStringList{"quote 10001", "mention 2001 @Amara Diallo  "};
    // The mention needs all three: a course, a sender other than the user, and a sender who is not
    // logged out. Each row from here on breaks one of them.
    QTest::newRow("own message in a course") << course << Me << false << QStringList{"quote 10001"};
    QTest::newRow("logged-out member in a course") << course << quint64(2001) << true << QStringList{"quote 10001"};
    QTest::newRow("group") << int(ClusterType::Group) << quint64(2001) << false << QStringList{"quote 10001"};
    QTest::newRow("one-to-one") << int(ClusterType::Private) << quint64(2001) << false << QStringList{"quote 10001"};
}

void TestQuotesAndMentions::quotingMentionsTheSenderInCoursesOnly()
{
    QFETCH(int, type);
    QFETCH(quint64, talker);
    QFETCH(bool, loggedOut);
    QFETCH(QStringList, objects);
    // For a one-to-one conversation the id is the other person's uid, here 2001, the talker in
    // that row.
    const ClusterID id(type == int(ClusterType::Private) ? 2001 : 601, ClusterType(type));
    addClass(id, ClusterMemberInfo::Teacher);
    if (loggedOut)
        ContactsEngine::instance()->setLoggedOutUser(talker, true);
    const ChatMsgPtr quoted = storeMessage(id, 10001, talker, QStringLiteral("Is the test on Friday?"));
    auto composer = openComposer(id);
    composer->insertMessageQuote(quoted, false);
    // The column fetched above has the same name as the helper and hides it, so the helper needs
    // the "::".
    QCOMPARE(::objects(composer.get()), objects);
    // characterCount includes the document's final block end, so one less is the last cursor
    // position: the user can go on writing after the quote and the mention.
    QCOMPARE(composer->cursorPosition(), editor(composer.get())->document()->characterCount() - 1);
}

void TestQuotesAndMentions::drawingTheQuoteAgainNeverMentions()
{
    // This has to be a course, as a new quote of a member's message can bring a mention only
    // there.
    auto composer = replying(Course, QStringLiteral("yes"));
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
    const QString before = firstImage(composer.get()).name();

    composer->resize(composer->width() + 80, composer->height());
    settle();
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
    // The file name changes with the width, which shows that the quote was really drawn again.
    // Without this the check for mentions could pass with nothing having happened.
    QVERIFY(firstImage(composer.get()).name() != before);
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nyes"));

    const QTextDocumentFragment draft = composer->draftFragment();
    // Setting the cluster empties the editor even when it is the same one. Otherwise "yes" would
    // stand there twice after the draft is restored.
    composer->setCluster(Course);
    composer->restoreDraft(draft);
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nyes"));
}

void TestQuotesAndMentions::theQuoteIsDrawnOncePerSize()
{
    auto composer = replying(Group, QStringLiteral("see you"));
    const QDir folder(ChatPictureFolder::path());
    // Counted after the quote was drawn at its first width, so that file is already included.
    const int filesBefore = folder.entryList(QDir::Files).size();
    const int narrow = composer->width();
    const QString first = firstImage(composer.get()).name();
    QString wide;
    // The window is dragged back and forth, and a window edge moves it up and down.
    for (int i = 0; i < 200; ++i) {
        // Even turns are wide and odd ones narrow, so the last turn, 199, ends at the first width.
        // The height grows by one at every third turn and must not cause a new drawing.
        composer->resize(i % 2 ? narrow : narrow + 80, composer->height() + (i % 3 == 0 ? 1 : 0));
        settle();
        if (i == 0)
            wide = firstImage(composer.get()).name();
    }
    // Back at the first width the first file is used again, not an equal copy under a new name.
    QCOMPARE(firstImage(composer.get()).name(), first);
    QVERIFY(wide != first);
    // 200 changes of size between two widths have added one file, the one for the wide drawing.
    QCOMPARE(folder.entryList(QDir::Files).size(), filesBefore + 1);
    // The picture is in pixels while the editor's width is in the layout's units, hence the
    // screen's ratio. The product is cut to a whole number.
    QCOMPARE(firstPicture(composer.get()).width(),
             int((editor(composer.get())->width() - 10) * KivUtils::screenDeviceRatio(composer.get())));
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nsee you"));

    // Many widths: the files stay few.
    for (int i = 1; i <= 20; ++i) {
        composer->resize(narrow + 4 * i, composer->height());
        settle();
    }
    // Twenty more widths may leave at most four files above the first count, so drawings of widths
    // no longer shown have to be deleted. The next check makes sure the one on display was not
    // among them.
    QVERIFY(folder.entryList(QDir::Files).size() <= filesBefore + 4);
    QVERIFY(!firstPicture(composer.get()).isNull());
}

void TestQuotesAndMentions::nothingStaysInFrontOfTheQuote()
{
    auto composer = replying(Group, QStringLiteral("answer"));
    ChatTextEdit *edit = editor(composer.get());

    composer->setCursorPosition(0);
    // The key has no effect at all: no text appears and the cursor stays at 0.
    QTest::keyClick(edit, Qt::Key_X);
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nanswer"));
    QCOMPARE(composer->cursorPosition(), 0);

    // insertPlainText does not go through key events, so the rule has to hold for changes of the
    // document and not just for keys.
    edit->insertPlainText(QStringLiteral("pasted in front"));
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nanswer"));
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});

    // After it, typing is free.
    composer->setCursorPosition(2);
    edit->insertPlainText(QStringLiteral("my "));
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nmy answer"));
}

void TestQuotesAndMentions::draftRestoredOverTypedText_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("ownQuote");
    QTest::newRow("quoted message stored") << true << false;
    QTest::newRow("quoted message no longer stored") << false << false;
    QTest::newRow("over a quote of its own") << true << true;
}

void TestQuotesAndMentions::draftRestoredOverTypedText()
{
    QFETCH(bool, stored);
    QFETCH(bool, ownQuote);
    addClass(Group, ClusterMemberInfo::Teacher);
    // A message the engine holds, or one it holds no longer.
    ChatMsgPtr quoted = std::make_shared<ChatMsg>();
    // The message is put together by hand because storeMessage would store it, and one row needs a
    // message the engine does not hold.
    quoted->setClusterID(Group);
    quoted->setMsgID(10001);
    quoted->setTalkerUID(2001);
    quoted->setContent(QStringLiteral("Is the test on Friday?"));
    // From here on the engine's own pointer is used in place of the one made here.
    if (stored)
        quoted = ChatEngine::instance()->addMessage(*quoted);
    const ChatMsgPtr other = storeMessage(Group, 10002, 2002, QStringLiteral("Which room?"));
    auto composer = openComposer(Group);
    composer->insertMessageQuote(quoted, true);
    type(composer.get(), QStringLiteral("see you"));
    const QTextDocumentFragment draft = composer->draftFragment();

    // Back in the conversation the user has started writing (under a quote of its own).
    composer->setCluster(Group);
    // This second quote, 10002, has to give way to the draft's 10001. The document never ends up
    // with two.
    if (ownQuote)
        composer->insertMessageQuote(other, true);
    type(composer.get(), QStringLiteral("half typed "));
    composer->restoreDraft(draft);

    // One quote, the draft's, first; the typed text whole, the draft's after it.
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
    // The text typed in the meantime comes first and the draft's is added behind it, so neither is
    // lost.
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nhalf typed see you"));
    QCOMPARE(composer->quotedMsgID(), quint64(10001));
    QCOMPARE(composer->cursorPosition(), editor(composer.get())->document()->characterCount() - 1);
}

void TestQuotesAndMentions::restoredTextNeverOpensTheMentions_data()
{
    QTest::addColumn<bool>("asDraft");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The text ends in "@Am", which would open the pop-up for 2001 if it were typed. The "[smile]"
    // turns into an object when the content is inserted.
    const QString emojiAndAt = QStringLiteral("[smile] see you @Am");
    QTest::newRow("recalled text with an emoji") << false << emojiAndAt << Object + QStringLiteral(" see you @Am");
    QTest::newRow("recalled text") << false << QStringLiteral("see you @Am") << QStringLiteral("see you @Am");
    QTest::newRow("draft with an emoji") << true << emojiAndAt << Object + QStringLiteral(" see you @Am");
}

void TestQuotesAndMentions::restoredTextNeverOpensTheMentions()
{
    QFETCH(bool, asDraft);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    addClass(Group, ClusterMemberInfo::Student);
    auto composer = openComposer(Group);
    if (asDraft) {
        // The draft is made from content inserted in the editor, then put back over a fresh
        // conversation, so what is tested is the restoring and not the first insertion.
        editor(composer.get())->insertMsgContent(text);
        const QTextDocumentFragment draft = composer->draftFragment();
        composer->setCluster(Group);
        composer->restoreDraft(draft);
    } else {
        composer->insertMsgContent(text);
    }
    QCOMPARE(editorText(composer.get()), shown);
    // The pop-up is looked at after pending events have run, so one that opened with a delay would
    // be noticed too.
    settle();
    QVERIFY(!popup(composer.get())->isVisible());

    // What the user types next is the user's: its "@" opens the members.
    type(composer.get(), QStringLiteral(" @Da"));
    QCOMPARE(shownNames(composer.get()), QStringList{"Daniel Banda"});
}

void TestQuotesAndMentions::quotedMessageTakenAwayRemovesTheQuote_data()
{
    QTest::addColumn<bool>("recall");
    QTest::addColumn<QString>("told");

    QTest::newRow("recalled") << true << QStringLiteral("The message you are replying to has been recalled");
    QTest::newRow("blocked") << false << QStringLiteral("The message you are replying to has been blocked");
}

void TestQuotesAndMentions::quotedMessageTakenAwayRemovesTheQuote()
{
    QFETCH(bool, recall);
    QFETCH(QString, told);
    auto composer = replying(Group, QStringLiteral("my answer"));

    // The answerer has to exist before the message is taken away, since the dialog comes up during
    // that call: it is counted right after it, without waiting for events.
    ModalAnswerer answers;
    auto *chat = ChatEngine::instance();
    QVERIFY(recall ? chat->recallMessage(Group, 10001) : chat->shieldMessage(Group, 10001));
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).first().text, told);
    QCOMPARE(objects(composer.get()), QStringList{});
    QCOMPARE(editorText(composer.get()), QStringLiteral("my answer"));
    // The quote and its line break are gone, so the cursor at the end of "my answer" moves from 11
    // to 9.
    QCOMPARE(composer->cursorPosition(), 9);

    // Another message of the conversation taken away tells nothing.
    storeMessage(Group, 10002, 2002, QStringLiteral("never mind"));
    QVERIFY(chat->recallMessage(Group, 10002));
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
}

void TestQuotesAndMentions::hiddenComposerDrawsTheQuoteAnew()
{
    auto composer = replying(Group, QStringLiteral("my answer"));
    composer->hide();

    ModalAnswerer answers;
    QVERIFY(ChatEngine::instance()->recallMessage(Group, 10001));
    // With the composer hidden no dialog appears and the quote stays. It is only drawn again.
    QVERIFY(answers.asked().isEmpty());
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
    QCOMPARE(editorText(composer.get()), Object + QStringLiteral("\nmy answer"));
    // The block shows the recalled message.
    ChatMsgPtr recalled;
    // The message is fetched from the engine anew, since the expected picture has to be drawn from
    // its recalled state.
    QVERIFY(ChatEngine::instance()->getChatMsg(Group, 10001, recalled));
    QVERIFY(recalled->isUndone());
    QCOMPARE(firstPicture(composer.get()),
             MessageQuote::createImage(recalled, editor(composer.get())->width() - 10, 1.0));
}

void TestQuotesAndMentions::sameIdInAnotherConversationLeavesTheQuote()
{
    addClass(Other, ClusterMemberInfo::Teacher);
    // Both conversations hold a message with the id 10001. An id is unique only within its
    // cluster, so the composer has to compare the cluster as well.
    storeMessage(Other, 10001, 2002, QStringLiteral("something else"));
    auto composer = replying(Group);

    ModalAnswerer answers;
    QVERIFY(ChatEngine::instance()->recallMessage(Other, 10001));
    QVERIFY(answers.asked().isEmpty());
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
}

void TestQuotesAndMentions::renderedPicturesAreKeptInThePrivateFolder()
{
    auto composer = replying(Group);
    composer->mentionOne(QStringLiteral("Amara Diallo"), 2001, false);
    composer->mentionOne(QStringLiteral("Amara Diallo"), 2001, false);
    QSet<QString> names;
    KivChat::readDocument(*editor(composer.get())->document(), [&names](const KivChat::DocumentPiece &piece) {
        if (piece.what != KivChat::DocumentPiece::Image)
            return;
        const QFileInfo file(QUrl(piece.image.name()).toLocalFile());
        // A check that fails inside the lambda leaves only the lambda. The failure is still
        // recorded, but the remaining pieces are read all the same.
        QCOMPARE(file.absolutePath(), ChatPictureFolder::path());
        QVERIFY(file.isFile());
        names.insert(file.fileName());
    });
    // Two mentions of one member in one second are two files.
    QCOMPARE(names.size(), 3);
}

void TestQuotesAndMentions::toolClicksAreTracked_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("role");
    QTest::addColumn<quint64>("owner");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QVariantMap>("properties");

    const int course = int(ClusterType::Course);
    // What a course reports. The role and the tool vary from row to row, the rest comes from the
    // cluster.
    const auto courseEvent = [](const QString &role, const QString &tool) {
        return QVariantMap{{"chat_type", QStringLiteral("群聊")}, {"class_name", QStringLiteral("Cluster 601")},
                           {"school_id", QStringLiteral("1")},    {"class_role", role},
                           {"class_id", QStringLiteral("601")},   {"tool_name", tool}};
    };
    QTest::newRow("student, emoji") << course << int(ClusterMemberInfo::Student) << quint64(1001) << "btnemote"
                                    << courseEvent(QStringLiteral("学生"), QStringLiteral("表情"));
    QTest::newRow("auditor, card") << course << int(ClusterMemberInfo::Auditor) << quint64(1001) << "btnCard"
                                   << courseEvent(QStringLiteral("旁听生"), QStringLiteral("名片"));
    QTest::newRow("teacher, at") << course << int(ClusterMemberInfo::Teacher) << quint64(1001) << "btnAt"
                                 << courseEvent(QStringLiteral("教师"), QStringLiteral("@"));
    // An assistant teacher is reported with the same role as a teacher.
    QTest::newRow("assistant teacher, notice")
        << course << int(ClusterMemberInfo::AssistantTeacher) << quint64(1001) << "btnNotice"
        << courseEvent(QStringLiteral("教师"), QStringLiteral("通知"));
    // Owning the class goes before the member's role: the user is stored as a student here, but is
    // reported as the owner.
    QTest::newRow("owner") << course << int(ClusterMemberInfo::Student) << Me << "btnAt"
                           << courseEvent(QStringLiteral("班主任"), QStringLiteral("@"));
    // A member without a lesson role is still tracked. The role is sent as an empty string and not
    // left out.
    QTest::newRow("no lesson role") << course << int(ClusterMemberInfo::NoLessonIdentity) << quint64(1001) << "btnemote"
                                    << courseEvent(QString(), QStringLiteral("表情"));
    // Outside courses the school and the role are missing from the event altogether. A group also
    // sends its chat type and class name empty, as the next row shows.
    QTest::newRow("one-to-one") << int(ClusterType::Private) << int(ClusterMemberInfo::Student) << quint64(0)
                                << "btnCard"
                                << QVariantMap{{"chat_type", QStringLiteral("单聊")},
                                               {"class_name", QStringLiteral("Mr. Okafor")},
                                               {"class_id", QStringLiteral("1001")},
                                               {"tool_name", QStringLiteral("名片")}};
    QTest::newRow("group") << int(ClusterType::Group) << int(ClusterMemberInfo::Teacher) << quint64(1001) << "btnAt"
                           << QVariantMap{{"chat_type", QString()},
                                          {"class_name", QString()},
                                          {"class_id", QStringLiteral("501")},
                                          {"tool_name", QStringLiteral("@")}};
}

void TestQuotesAndMentions::toolClicksAreTracked()
{
    QFETCH(int, type);
    QFETCH(int, role);
    QFETCH(quint64, owner);
    QFETCH(QString, button);
    QFETCH(QVariantMap, properties);
    ClusterID id = type == int(ClusterType::Private) ? Peer : type == int(ClusterType::Group) ? Group : Course;
    // A one-to-one conversation has just the two people and no owner, so the row's role is not
    // used.
    if (type == int(ClusterType::Private))
        addCluster(Peer, 0, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor")}});
    else
        addClass(id, role, owner);
    auto composer = openComposer(id);
    ModalAnswerer answers;
    click(composer.get(), button);
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ClickToolsOnTheChatPage"));
    // One click has to give exactly one event, not one for each place that handles it.
    QCOMPARE(events.size(), 1);
    QVariantMap seen;
    for (auto it = events.first().properties.constBegin(); it != events.first().properties.constEnd(); ++it) {
        // The types are checked apart from the values, because comparing variants can convert
        // between types and a number 601 could then pass for the text "601".
        QCOMPARE(it.value().userType(), int(QMetaType::QString));
        seen.insert(it.key(), it.value());
    }
    QCOMPARE(seen, properties);
}

void TestQuotesAndMentions::noTrackingWithoutRecordOrMembership()
{
    // A course the user has no member record in, and a conversation without a record.
    addCluster(Course, 1001, {{1001, QStringLiteral("Mr. Okafor"), ClusterMemberInfo::Teacher}});
    auto composer = openComposer(Course);
    click(composer.get(), QStringLiteral("btnemote"));
    // No cluster was added for 777, so the composer shows a conversation the engine has no record
    // of.
    composer->setCluster(ClusterID(777, ClusterType::Course));
    click(composer.get(), QStringLiteral("btnemote"));
    // Checked once after both clicks, as neither may leave an event.
    QVERIFY(KivTrack::instance()->events(QStringLiteral("ClickToolsOnTheChatPage")).isEmpty());
}

void TestQuotesAndMentions::noticeButtonClearsItsDotForGood()
{
    addClass(Course, ClusterMemberInfo::Teacher);
    // The setting is made before the composer opens, so the dot is there from the start.
    KivSettings::instance()->setIsShowNoticeNewIcon(true);
    auto composer = openComposer(Course);
    auto *dot = composer->findChild<RedDotLabel *>();
    QVERIFY(dot && dot->isVisible());
    // The spy has to be connected before the click, or it would miss the signal.
    QSignalSpy asked(ImSignalObject::instance(), &ImSignalObject::signalCreateClusterNotice);

    click(composer.get(), QStringLiteral("btnNotice"));
    QVERIFY(!dot->isVisible());
    QVERIFY(!KivSettings::instance()->getIsShowNoticeNewIcon());
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(0).toBool(), false);
    QCOMPARE(asked.first().at(2).value<ClusterID>(), Course);
    // Setting the cluster again gives the composer a chance to bring the dot back from the
    // setting, which the click has cleared.
    composer->setCluster(Course);
    QVERIFY(!dot->isVisible());
}

void TestQuotesAndMentions::messageNotSentIsNeverQuoted_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("being sent") << int(ChatMsg::Sending);
    QTest::newRow("failed") << int(ChatMsg::SendFailed);
}

// A message not sent yet carries the server id of the newest sent one: quoting it would quote
// that one. The quote already there stays.
void TestQuotesAndMentions::messageNotSentIsNeverQuoted()
{
    QFETCH(int, status);
    addClass(Group, ClusterMemberInfo::Teacher);
    const ChatMsgPtr newest = storeMessage(Group, 10002, 2001, QStringLiteral("Is the test on Friday?"));
    const ChatMsgPtr older = storeMessage(Group, 10001, 2002, QStringLiteral("And the homework?"));
    // The copy keeps the cluster and the id 10002 of the newest message. Only its local id,
    // talker, text and status are its own, and it is not added to the engine.
    auto own = std::make_shared<ChatMsg>(*newest);
    own->setLocalID(77);
    own->setTalkerUID(Me);
    own->setContent(QStringLiteral("On Friday."));
    own->setSentStatus(ChatMsg::SentStatus(status));
    auto composer = openComposer(Group);

    composer->insertMessageQuote(own, false);
    QCOMPARE(objects(composer.get()), QStringList());
    // An id of 0 means that nothing is quoted.
    QCOMPARE(composer->quotedMsgID(), quint64(0));

    // The older message is used on purpose. If the unsent one took its place, the id would change
    // to 10002 and the checks below would see it.
    composer->insertMessageQuote(older, false);
    composer->insertMessageQuote(own, false);
    QCOMPARE(objects(composer.get()), QStringList{"quote 10001"});
    QCOMPARE(composer->quotedMsgID(), quint64(10001));
}

QTEST_MAIN(TestQuotesAndMentions)
#include "tst_quotesandmentions.moc"
