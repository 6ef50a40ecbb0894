/*
 * Plays mouse events on a small list of text rows and checks which characters end up selected and
 * what a copy or a drag makes of them. Each test starts with the same three messages and addresses
 * them by row and character position. A press sets the starting point, drags extend the selection
 * from there and may pass into other rows, and a release ends it. The handlers' results matter as
 * much as the selection: true means that the row took the event, false leaves it to the view.
 */
#include "ClusterBuilder.h"
#include "TextRows.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QDrag>
#include <QMimeData>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;
using namespace TextRows;

namespace {

constexpr quint64 Me = 1000;
// A copy is offered under exactly these format names, the first for the rich form and the second
// for a plain one, so a renamed format has to be changed here as well.
const QString RichEdit = QStringLiteral("Kiv_RichEdit_Format");
const QString Desktop = QStringLiteral("ViViro_Desktop_Format");

// What a copy of the list's selection gives: the plain text, checked to be the same in both
// plain forms, and the rich form.
struct Copied
{
    QStringList formats;
    QString plain;
    QString rich;
};

// The row hands over a new QMimeData, which the unique_ptr deletes. It is used without a null
// check, so the row has to return an object, with no formats in it, even when nothing is selected.
Copied copy(const ChatMessageTextItem *row)
{
    std::unique_ptr<QMimeData> data(row->createMimeDataFromSelection());
    Copied copied;
    copied.formats = data->formats();
    copied.plain = data->text();
    copied.rich = QString::fromUtf8(data->data(RichEdit));
    // A difference is printed but does not fail the test. The value that tests compare is the
    // standard text form.
    if (QString::fromUtf8(data->data(Desktop)) != copied.plain)
        qWarning() << "the two plain forms differ:" << data->data(Desktop);
    return copied;
}

} // namespace

// Selecting text in the rows of a list, within a row and across rows through the model, and
// copying or dragging the selection with the senders' names.
class TestTextSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dragSelectsWithinARow();
    void oneRowIsCopiedWithoutASender();
    void dragDownSelectsIntoTheRowsBelow();
    void dragUpSelectsToTheEndsOfTheRowsAbove();
    void severalRowsAreCopiedWithTheirSenders();
    void pressOutsideTheSelectionClearsEveryRow();
    void pressInsideTheSelectionKeepsItAndDragsIt();
    void dragStartsOnlyFromACharacter();
    void doubleClickSelectsTheMessage();
    void releaseAfterADoubleClickChangesNothing();
    void rightClickSelectsTheWholeMessage_data();
    void rightClickSelectsTheWholeMessage();
    void whoLeftTheClassSelectsNothing();
    void copyWithoutASelectionIsEmpty();
    void clearingASelectionRepaintsTheRow();
    void emojiAreCopiedAsTheirCodes();
    void senderNames_data();
    void senderNames();
    void aReleasedDocumentComesBackWithItsPixelsAndSelection();

private:
    TextList m_rows;
};

// The tests count characters in these texts: in row 0 "trip on" is 6 to 13 and "Friday" 14 to 20,
// so changed wording breaks their positions. A message that a test adds becomes row 3. Tests that
// change the class, by a nickname or a missing member, rely on the restart to undo it.
void TestTextSelection::init()
{
    m_rows.start();
    m_rows.add(Teacher, QStringLiteral("Field trip on Friday"));
    m_rows.add(Me, QStringLiteral("Noted"));
    m_rows.add(Student, QStringLiteral("See you there"));
}

void TestTextSelection::cleanup()
{
    m_rows.stop();
}

void TestTextSelection::dragSelectsWithinARow()
{
    QVERIFY(m_rows.press(0, m_rows.beforeChar(0, 6)));
    QVERIFY(m_rows.drag(0, m_rows.beforeChar(0, 10)));
    // The second drag extends from the press at 6, not from the previous stop at 10, so the result
    // is characters 6 to 13.
    QVERIFY(m_rows.drag(0, m_rows.beforeChar(0, 13)));
    QCOMPARE(m_rows.selections(), (QStringList{"trip on", "", ""}));
    // The release that ends the drag keeps the selection.
    QVERIFY(m_rows.release(0, m_rows.beforeChar(0, 13)));
    QCOMPARE(m_rows.selections(), (QStringList{"trip on", "", ""}));
}

void TestTextSelection::oneRowIsCopiedWithoutASender()
{
    m_rows.press(0, m_rows.beforeChar(0, 6));
    m_rows.drag(0, m_rows.beforeChar(0, 13));
    // Row 2 has nothing selected, yet its copy holds the text from row 0: the selection belongs to
    // the list. With a single row selected, no name is put in front.
    const Copied copied = copy(m_rows.row(2));
    QCOMPARE(copied.formats, (QStringList{RichEdit, Desktop, "text/plain"}));
    QCOMPARE(copied.plain, QStringLiteral("trip on"));
    QVERIFY(copied.rich.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KivRichEditFormat>")));
    QVERIFY(copied.rich.contains(QStringLiteral("<![CDATA[trip on]]>")));
}

void TestTextSelection::dragDownSelectsIntoTheRowsBelow()
{
    m_rows.press(0, m_rows.beforeChar(0, 6));
    m_rows.drag(0, m_rows.beforeChar(0, 20));
    m_rows.drag(1, m_rows.beforeChar(1, 2));
    m_rows.drag(1, m_rows.beforeChar(1, 5));
    m_rows.drag(2, m_rows.beforeChar(2, 3));
    // Each row from its start to where the pointer left it.
    QCOMPARE(m_rows.selections(), (QStringList{"trip on Friday", "Noted", "See"}));
}

// Upwards the start is the lower end. Row 2 keeps what lies before the press at 4, "See ", and the
// rows above are selected from the pointer to their ends, so stopping at 1 in "Noted" gives
// "oted".
void TestTextSelection::dragUpSelectsToTheEndsOfTheRowsAbove()
{
    m_rows.press(2, m_rows.beforeChar(2, 4));
    m_rows.drag(2, m_rows.beforeChar(2, 0));
    m_rows.drag(1, m_rows.beforeChar(1, 1));
    m_rows.drag(0, m_rows.beforeChar(0, 14));
    QCOMPARE(m_rows.selections(), (QStringList{"Friday", "oted", "See "}));
}

void TestTextSelection::severalRowsAreCopiedWithTheirSenders()
{
    m_rows.press(0, m_rows.beforeChar(0, 14));
    m_rows.drag(0, m_rows.beforeChar(0, 20));
    m_rows.drag(1, m_rows.beforeChar(1, 5));
    m_rows.drag(2, m_rows.beforeChar(2, 3));
    m_rows.release(2, m_rows.beforeChar(2, 3));

    // Whichever row is asked, the copy holds every selected row in row order.
    const Copied copied = copy(m_rows.row(1));
    // Each name is followed by a colon and a line feed, then comes that row's selected part, not
    // its whole message. The user's own row has the text id ID_me instead of a name.
    QCOMPARE(copied.plain, QStringLiteral("Mr. Okafor:\nFriday\nID_me:\nNoted\nAmara Diallo:\nSee"));
    QCOMPARE(copied.rich.count(QStringLiteral("<![CDATA[")), 8);
    QVERIFY(copied.rich.contains(QStringLiteral("<![CDATA[Amara Diallo:\n]]>")));
}

void TestTextSelection::pressOutsideTheSelectionClearsEveryRow()
{
    m_rows.press(0, m_rows.beforeChar(0, 6));
    m_rows.drag(0, m_rows.beforeChar(0, 20));
    m_rows.drag(1, m_rows.beforeChar(1, 5));
    m_rows.release(1, m_rows.beforeChar(1, 5));

    // The press lands on row 2, which was not part of the selection, and still has to empty rows 0
    // and 1. A press alone selects nothing, so row 2 stays empty too.
    QVERIFY(m_rows.press(2, m_rows.beforeChar(2, 2)));
    QCOMPARE(m_rows.selections(), (QStringList{"", "", ""}));
}

void TestTextSelection::pressInsideTheSelectionKeepsItAndDragsIt()
{
    m_rows.press(0, m_rows.beforeChar(0, 0));
    m_rows.drag(0, m_rows.beforeChar(0, 10));
    m_rows.release(0, m_rows.beforeChar(0, 10));

    // Not taken: the view may start a drag from here.
    QVERIFY(!m_rows.press(0, m_rows.beforeChar(0, 3) + QPoint(2, 0)));
    QCOMPARE(m_rows.selections(), (QStringList{"Field trip", "", ""}));
    // After a press inside the selection the same move starts a drag and drop and no longer
    // extends the selection, which therefore stays at "Field trip" although the pointer has
    // reached 12.
    QVERIFY(m_rows.drag(0, m_rows.beforeChar(0, 12)));
    const QList<QDrag *> drags = m_rows.view()->findChildren<QDrag *>();
    QCOMPARE(drags.size(), 1);
    QCOMPARE(m_rows.selections(), (QStringList{"Field trip", "", ""}));
}

void TestTextSelection::dragStartsOnlyFromACharacter()
{
    // The longer second line makes the text area wider than "Hi", so a point to the right of "Hi"
    // is still inside it.
    m_rows.add(Student, QStringLiteral("Hi\nthere everyone"));
    m_rows.doubleClick(3, m_rows.beforeChar(3, 1));

    // Right of "Hi": inside the text and the selection, but on no character.
    const QPoint beyond = m_rows.beforeChar(3, 2) + QPoint(30, 0);
    // The press is refused as it is inside any selection, and the move is then taken, but no QDrag
    // is created and the selection stays whole.
    QVERIFY(!m_rows.press(3, beyond));
    QVERIFY(m_rows.drag(3, m_rows.beforeChar(3, 1)));
    QVERIFY(m_rows.view()->findChildren<QDrag *>().isEmpty());
    QCOMPARE(m_rows.row(3)->selection().toPlainText(), QStringLiteral("Hi\nthere everyone"));
}

void TestTextSelection::doubleClickSelectsTheMessage()
{
    m_rows.press(1, m_rows.beforeChar(1, 0));
    m_rows.drag(1, m_rows.beforeChar(1, 3));
    QVERIFY(m_rows.doubleClick(2, m_rows.beforeChar(2, 5)));
    // Row 1 keeps "Not": a double click sets the selection of its own row and leaves the others
    // alone.
    QCOMPARE(m_rows.selections(), (QStringList{"", "Not", "See you there"}));
    // Outside the text a double click is not the row's.
    QVERIFY(!m_rows.doubleClick(0, m_rows.bubble(0).topLeft() + QPoint(2, 2)));
}

// Follows the event order of a real double click: press, release, double click, release. The last
// release must not be taken for a plain click, which would clear the message just selected.
void TestTextSelection::releaseAfterADoubleClickChangesNothing()
{
    m_rows.press(2, m_rows.beforeChar(2, 5));
    m_rows.release(2, m_rows.beforeChar(2, 5));
    m_rows.doubleClick(2, m_rows.beforeChar(2, 5));
    QVERIFY(!m_rows.release(2, m_rows.beforeChar(2, 5)));
    QCOMPARE(m_rows.selections(), (QStringList{"", "", "See you there"}));

    // Once the double click is over, a click clears it.
    QTest::qWait(200);
    m_rows.click(2, m_rows.beforeChar(2, 5));
    QCOMPARE(m_rows.selections(), (QStringList{"", "", ""}));
}

void TestTextSelection::rightClickSelectsTheWholeMessage_data()
{
    QTest::addColumn<int>("selectedBefore"); // characters selected from 0 first, 0 for none
    QTest::addColumn<QString>("selected");
    QTest::newRow("no selection: the whole message") << 0 << QStringLiteral("Field trip on Friday");
    QTest::newRow("a selection is kept") << 5 << QStringLiteral("Field");
}

void TestTextSelection::rightClickSelectsTheWholeMessage()
{
    QFETCH(int, selectedBefore);
    QFETCH(QString, selected);
    if (selectedBefore > 0) {
        m_rows.press(0, m_rows.beforeChar(0, 0));
        m_rows.drag(0, m_rows.beforeChar(0, selectedBefore));
        m_rows.release(0, m_rows.beforeChar(0, selectedBefore));
    }
    // Character 8 lies beyond "Field", which ends at 5, so the second case shows that a right
    // click keeps a selection even when it lands outside it. A left press there would clear it.
    const QPoint onText = m_rows.beforeChar(0, 8);
    m_rows.press(0, onText, Qt::RightButton);
    m_rows.release(0, onText, Qt::RightButton);
    QCOMPARE(m_rows.selections(), (QStringList{selected, "", ""}));
}

void TestTextSelection::whoLeftTheClassSelectsNothing()
{
    // This is a copy of the class, so removing the user takes effect with updateCluster(). From
    // then on double click, drag and right click are all refused.
    ClusterInfo left = *ContactsEngine::instance()->clusterInfo(Group);
    left.members.erase(Me);
    QVERIFY(ContactsEngine::instance()->updateCluster(left));

    QVERIFY(!m_rows.doubleClick(0, m_rows.beforeChar(0, 3)));
    m_rows.press(0, m_rows.beforeChar(0, 0));
    QVERIFY(!m_rows.drag(0, m_rows.beforeChar(0, 5)));
    QVERIFY(!m_rows.release(0, m_rows.beforeChar(0, 5), Qt::RightButton));
    QCOMPARE(m_rows.selections(), (QStringList{"", "", ""}));
}

void TestTextSelection::copyWithoutASelectionIsEmpty()
{
    QVERIFY(copy(m_rows.row(0)).formats.isEmpty());
}

void TestTextSelection::clearingASelectionRepaintsTheRow()
{
    m_rows.doubleClick(1, m_rows.beforeChar(1, 1));
    // The double click has asked for repaints of its own, so the log is emptied to leave just what
    // clearing causes.
    m_rows.model()->requests.clear();
    QVERIFY(m_rows.row(1)->clearSelection());
    QCOMPARE(m_rows.model()->rolesOf(1), QList<int>{ChatItemModelRole::UpdateRole});
    // With nothing left to clear, the call returns false and sends no second request: the list
    // below still has one entry.
    QVERIFY(!m_rows.row(1)->clearSelection());
    QCOMPARE(m_rows.model()->rolesOf(1), QList<int>{ChatItemModelRole::UpdateRole});
}

void TestTextSelection::emojiAreCopiedAsTheirCodes()
{
    m_rows.add(Student, QStringLiteral("Great [thumbsup][thumbsup]"));
    m_rows.doubleClick(3, m_rows.beforeChar(3, 1));
    const Copied copied = copy(m_rows.row(3));
    QCOMPARE(copied.plain, QStringLiteral("Great [thumbsup][thumbsup]"));
    // Two equal emoji side by side must be written as two elements. Merged into one run they would
    // be counted once.
    QCOMPARE(copied.rich.count(QStringLiteral("<emoji code=\"[thumbsup]\" src=\":/emoji/images/emoji/9.svg\"/>")), 2);
}

// The cases give the order of preference in a class: the user's own text id, the nickname, the
// user name, and last the name carried by the message. In a one-to-one chat the partner's alias is
// used.
void TestTextSelection::senderNames_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("oneToOne");
    QTest::addColumn<QString>("nickname"); // in the class, "" for none
    QTest::addColumn<QString>("name");
    QTest::newRow("the user") << Me << false << QString() << QStringLiteral("ID_me");
    QTest::newRow("a member: the nickname in the class")
        << Student << false << QStringLiteral("Amy") << QStringLiteral("Amy");
    QTest::newRow("a member without one: the user name")
        << Student << false << QString() << QStringLiteral("Amara Diallo");
    QTest::newRow("someone the engine cannot name: the message's talker name")
        << quint64(4040) << false << QString() << QStringLiteral("talker-4040");
    QTest::newRow("one-to-one: the alias the user gave the partner")
        << Student << true << QString() << QStringLiteral("Coach Amara");
}

void TestTextSelection::senderNames()
{
    QFETCH(quint64, talker);
    QFETCH(bool, oneToOne);
    QFETCH(QString, nickname);
    QFETCH(QString, name);
    const ClusterID peer(7001, ClusterType::Private);
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(peer).alias(QStringLiteral("Coach Amara")).members({Me, Student}));
    if (!nickname.isEmpty())
        ContactsEngine::instance()->setMemberNickname(Group, talker, nickname);

    ChatMsgPtr msg = message(talker, ChatMsgType::Text, QStringLiteral("hello"));
    // Each message carries a talker name, also where the engine knows a better one, so the cases
    // with Student prove that it is not preferred.
    msg->setStrTalker(QStringLiteral("talker-%1").arg(talker));
    if (oneToOne)
        msg->setClusterID(peer);
    QCOMPARE(m_rows.add(msg)->getSenderName(), name);
}

void TestTextSelection::aReleasedDocumentComesBackWithItsPixelsAndSelection()
{
    m_rows.press(0, m_rows.beforeChar(0, 6));
    m_rows.drag(0, m_rows.beforeChar(0, 13));
    m_rows.release(0, m_rows.beforeChar(0, 13));
    ChatMessageTextItem *row = m_rows.row(0);
    // Painted while "trip on" is selected, so the comparison further down also covers the
    // highlight.
    const QImage before = m_rows.paint(0).image;
    QVERIFY(row->hasHeavyPart());

    // The view let it go: the selection stays without the document.
    row->unloadHeavyPart();
    QVERIFY(!row->hasHeavyPart());
    QVERIFY(row->hasSelection());

    // Painting is what brings the document back. The image has to match pixel for pixel, so the
    // rebuilt document needs the same layout and the same selected range.
    QCOMPARE(m_rows.paint(0).image, before);
    QVERIFY(row->hasHeavyPart());
    QCOMPARE(m_rows.selections(), (QStringList{"trip on", "", ""}));
    QCOMPARE(copy(row).plain, QStringLiteral("trip on"));
}

// As the class is declared in a .cpp, the moc output included below supplies its meta-object.
QTEST_MAIN(TestTextSelection)
#include "tst_textselection.moc"
