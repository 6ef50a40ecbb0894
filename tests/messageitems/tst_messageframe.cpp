/*
 * Builds chat rows one at a time, paints them into images and compares rectangles and single
 * pixels with fixed numbers. A case makes a message, gives it to an item together with the model
 * of the shared m_rows, adds a row to that model and paints the item at the index it gets back.
 * Avatars, nicknames and the multi-selecting state live in singletons and are set before the paint
 * that reads them. The quote tests instead change messages in the engine and read what the item
 * holds afterwards. The numbers assume a row 600 wide, an avatar of 34 and fixed font metrics.
 */
#include "MessageItemsFixture.h"

#include <KivChat/carditems/ChatMessageAssistantItem.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/messagelist/ChatMessageFileTransferItem.h>
#include <KivChat/textitems/ChatMessageBlockItem.h>
#include <KivChat/textitems/ChatMessageMessageTopItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageSeparatorItem.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChat/textitems/ChatMessageUndoneItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivUtils/ImageOp.h>
#include <KivUtils/KivTrack.h>

#include <QCoreApplication>
#include <QPainter>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

constexpr quint64 Me = 1000; // the signed-in user of the engine fixture

// Every text shown as the one given: the flat-row test writes letters that reach below the line.
class FixedTextTranslator : public QTranslator
{
public:
    // The text must be set here: translate() is const and hands out this one string for every
    // lookup.
    explicit FixedTextTranslator(const QString &text)
        : m_text(text)
    {
    }
    // A QTranslator that has loaded no file counts as empty, and Qt does not report installing an
    // empty one as a success, so this one says it has content.
    bool isEmpty() const override { return false; }
    // Context, source text, disambiguation and plural number are all ignored, so whichever key a
    // row looks up, it gets the same letters.
    QString translate(const char *, const char *, const char *, int) const override { return m_text; }

private:
    QString m_text;
};

} // namespace

// The frame every row kind shares: kinds, heights, places of avatar, name, bubble, check box and
// send state, what is painted where, and the quoted message the frame keeps.
class TestMessageFrame : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around each data row, not just once for each test function, so
    // every case works on a freshly started m_rows.
    void init();
    void cleanup();

    // A slot ending in _data is no test of its own: QtTest calls it first to fill the table for
    // the slot with the same name, so the two names must be changed together.
    void everyRowClassAnswersItsKind_data();
    void everyRowClassAnswersItsKind();
    void rowHeight_data();
    void rowHeight();
    void bubbleIsCentredOnTheAvatar();
    void framePlaces_data();
    void framePlaces();
    void checkBoxWhileMultiSelecting_data();
    void checkBoxWhileMultiSelecting();
    void classRoleBadge_data();
    void classRoleBadge();
    void longSenderNameIsElided();
    void sendStateIcon_data();
    void sendStateIcon();
    void avatarPicture_data();
    void avatarPicture();
    void bubbleFill_data();
    void bubbleFill();
    void flatRowTextHasItsWholeLine_data();
    void flatRowTextHasItsWholeLine();

    void quoteIsReservedInTheBubble();
    void quotedMessageFetchedAtConstruction();
    void quotedMessageShielded();
    void quoteUntouchedBySameIdElsewhere_data();
    void quoteUntouchedBySameIdElsewhere();

    void badInputStillPaints_data();
    void badInputStillPaints();
    void rowWithoutItsMessageStillPaints_data();
    void rowWithoutItsMessageStillPaints();

private:
    // Supplies the model the items are built on and the rows they are painted at. The items are
    // locals of the tests, so they are gone before cleanup() stops it.
    Rows m_rows;
};

void TestMessageFrame::init()
{
    m_rows.start();
}

void TestMessageFrame::cleanup()
{
    // This runs after a failed check too, since QCOMPARE and QVERIFY only return from the test
    // function.
    m_rows.stop();
}

void TestMessageFrame::everyRowClassAnswersItsKind_data()
{
    QTest::addColumn<int>("entry");
    // The column holds the position in rowKinds() and not the entry itself, because a column's
    // type has to be known to Qt's meta-type system and int already is.
    for (int i = 0; i < rowKinds().size(); ++i)
        QTest::newRow(rowKinds().at(i).name) << i;
}

void TestMessageFrame::everyRowClassAnswersItsKind()
{
    QFETCH(int, entry);
    const RowKind &kind = rowKinds().at(entry);
    // Every kind is offered the same text message, whatever it normally shows. The kinds marked
    // minor are offered it as well, yet hold none, which the constChatMessage() check below relies
    // on.
    std::unique_ptr<ChatMessageItem> item(
        kind.make(message(Student, ChatMsgType::Text, QStringLiteral("hello")), m_rows.model()));
    QCOMPARE(item->type(), kind.kind);
    QCOMPARE(item->isFlat(), kind.flat);
    QCOMPARE(item->isMinor(), kind.minor);
    QCOMPARE(item->constChatMessage() == nullptr, kind.minor);
    QCOMPARE(item->itemModel(), m_rows.model());
    // Every kind paints, at its own height, without a model answer for the name line.
    const Painted painted = paintRow(item.get(), m_rows.add(false));
    QVERIFY(painted.image.height() > 0);
    // The item knows its index once it has been painted: m_rows.add() appended the row, so it is
    // the model's last one.
    QCOMPARE(item->itemIndex().row(), m_rows.model()->rowCount() - 1);
}

void TestMessageFrame::rowHeight_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<int>("height");
    const int text = int(ChatMessageItem::ItemType::Text);
    const int event = int(ChatMessageItem::ItemType::Event);
    // Content + foot (-1), the name line, at least the avatar, then the margins (10 + 10).
    QTest::newRow("short, no name: the avatar's height") << text << 10 << false << 54;
    // The name line takes 19, but 10 - 1 + 19 = 28 is still less than the avatar's 34, so the name
    // does not raise the row: 34 + 20 = 54.
    QTest::newRow("short with name") << text << 10 << true << 54;
    // Here the content decides: 60 - 1 = 59 is more than 34, and 59 + 20 = 79.
    QTest::newRow("tall, no name") << text << 60 << false << 79;
    // The same content with the name line on top: 59 + 19 + 20 = 98.
    QTest::newRow("tall with name") << text << 60 << true << 98;
    // The name is asked for and still adds nothing: 10 - 1 + 20 = 29, below the 54 that a row with
    // an avatar cannot go under.
    QTest::newRow("flat: no minimum, no name line") << event << 10 << true << 29;
}

void TestMessageFrame::rowHeight()
{
    QFETCH(int, kind);
    QFETCH(int, contentHeight);
    QFETCH(bool, showName);
    QFETCH(int, height);
    ProbeItem item(message(Student, ChatMsgType::Text, QString()), m_rows.model(), ChatMessageItem::ItemType(kind),
                   QSize(80, contentHeight));
    // The option's rectangle has no height yet; only its width counts, and it comes back unchanged
    // in the hint.
    const QSize hint = item.sizeHint(optionFor(QRect(0, 0, Width, 0)), m_rows.add(showName));
    QCOMPARE(hint, QSize(Width, height));
}

void TestMessageFrame::bubbleIsCentredOnTheAvatar()
{
    ProbeItem item(message(Student, ChatMsgType::Text, QString()), m_rows.model(), ChatMessageItem::ItemType::Text,
                   QSize(80, 10));
    const QModelIndex index = m_rows.add(false);
    // The height of 54 is what sizeHint gives for this content, so the option matches the row as a
    // view would lay it out.
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, Width, 54));
    // The available area is the row without its margins: 600 - 2 * 22 = 556 wide and 54 - 2 * 10 =
    // 34 high, exactly the avatar's height.
    QCOMPARE(item.available(option), QRect(22, 10, 556, 34));
    // 12 pixels above and below the 10-pixel content, in the avatar's 34 and the foot's one more.
    QCOMPARE(item.bubble(option, index), QRect(66, 22, 80, 11));
}

void TestMessageFrame::framePlaces_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("multiSelecting");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<int>("avatarLeft");
    QTest::addColumn<int>("bubbleLeft");
    QTest::addColumn<int>("nameLeft");
    QTest::addColumn<int>("nameRight");
    QTest::addColumn<int>("checkBoxLeft");
    // Row 600 wide; margins 22: the available area runs from 22 to 577 (0 to 577 while
    // multi-selecting).
    QTest::newRow("other") << false << false << true << 22 << 66 << 66 << 577 << 34;
    // Own rows are laid out from the right: the avatar covers 544 to 577, and the bubble ends at
    // 577 - 44 = 533, so with a width of 120 it starts at 414.
    QTest::newRow("own") << true << false << false << 544 << 414 << 22 << 533 << 34;
    // Another's row makes room for the check box: avatar, bubble and name all move right by the
    // same 18 pixels, while the right end of the name strip stays.
    QTest::newRow("other, multi-selecting") << false << true << true << 40 << 84 << 84 << 577 << 12;
    // An own row keeps avatar and bubble where they were, since the right edge does not move; only
    // the left end of the name strip follows the area to 0.
    QTest::newRow("own, multi-selecting") << true << true << false << 544 << 414 << 0 << 533 << 12;
}

void TestMessageFrame::framePlaces()
{
    QFETCH(bool, own);
    QFETCH(bool, multiSelecting);
    QFETCH(bool, showName);
    QFETCH(int, avatarLeft);
    QFETCH(int, bubbleLeft);
    QFETCH(int, nameLeft);
    QFETCH(int, nameRight);
    QFETCH(int, checkBoxLeft);
    // The state is global and moves the places as well as the painting, so it is set before the
    // item is painted or asked for a rectangle.
    ImSignalObject::instance()->setMultiSelectingState(multiSelecting);
    const quint64 talker = own ? Me : Student;
    // A solid colour that occurs nowhere else in the row lets the avatar be found by its pixels.
    AvatarManager::instance()->setUserAvatar(talker, solid(Qt::red));
    ProbeItem item(message(talker, ChatMsgType::Text, QString()), m_rows.model(), ChatMessageItem::ItemType::Text,
                   QSize(120, 40));
    const QModelIndex index = m_rows.add(showName);
    const Painted painted = paintRow(&item, index);

    // The places are asked for with the same option the row was painted with; another rectangle
    // would give places that do not match the image.
    const QRect avatar = item.avatarRect(painted.option);
    QCOMPARE(avatar, QRect(avatarLeft, 10, 34, 34));
    QCOMPARE(painted.image.pixelColor(avatar.center()), QColor(Qt::red));
    // Red must not appear outside the avatar's square. It need not fill the square, so this asks
    // for containment and not for equal rectangles.
    QVERIFY(avatar.contains(colourBounds(painted.image, Qt::red, painted.image.rect())));

    // The own bubble ends 44 pixels left of the available area's right edge (577).
    const QRect bubble = item.bubble(painted.option, index);
    // With the name shown the bubble starts below the strip, at 10 + 19 = 29; without it, at the
    // top margin.
    QCOMPARE(bubble, QRect(bubbleLeft, showName ? 29 : 10, 120, 40));
    // What is painted: the own colour on the user's messages, white on the others'.
    QCOMPARE(painted.image.pixelColor(bubble.center()), own ? OwnBubble : QColor(Qt::white));

    const QRect name = item.nameStrip(painted.option);
    // Both corner points belong to a QRect, so 10 to 28 is 19 pixels high, the same 19 the bubble
    // moves down. The strip has its place even in the rows that show no name.
    QCOMPARE(name, QRect(QPoint(nameLeft, 10), QPoint(nameRight, 28)));
    // The box lies 12 pixels inside the available area (22 + 12 = 34, or 0 + 12 while
    // multi-selecting) and is centred on the avatar: 10 + (34 - 16) / 2 = 19. The place is
    // answered whether or not a box is painted.
    QCOMPARE(item.checkBox(painted.option), QRect(checkBoxLeft, 19, 16, 16));
}

void TestMessageFrame::checkBoxWhileMultiSelecting_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("checkState");
    QTest::addColumn<bool>("multiSelecting");
    QTest::addColumn<QColor>("boxColour"); // invalid: no box
    // The tint takes the place of the row's grey instead of lying over it, so the canvas shows
    // through. For red that gives 218 * 76 / 255 + 255 * 179 / 255 = 65 + 179 = 244, the 0xF4
    // expected below.
    QTest::addColumn<bool>("tinted");
    const QColor on(QStringLiteral("#21B383"));
    const QColor off(Qt::white);
    QTest::newRow("sent, unchecked") << int(ChatMsg::Sent) << int(Qt::Unchecked) << true << off << false;
    QTest::newRow("sent, checked") << int(ChatMsg::Sent) << int(Qt::Checked) << true << on << true;
    // The message is ticked, yet neither box nor tint is expected: the tint goes with a box that
    // is shown, not with the check state alone.
    QTest::newRow("being sent: no box") << int(ChatMsg::Sending) << int(Qt::Checked) << true << QColor() << false;
    QTest::newRow("failed: no box") << int(ChatMsg::SendFailed) << int(Qt::Unchecked) << true << QColor() << false;
    // A check state left over from an earlier selection must not show once multi-selecting has
    // ended.
    QTest::newRow("not multi-selecting") << int(ChatMsg::Sent) << int(Qt::Checked) << false << QColor() << false;
}

void TestMessageFrame::checkBoxWhileMultiSelecting()
{
    QFETCH(int, status);
    QFETCH(int, checkState);
    QFETCH(bool, multiSelecting);
    QFETCH(QColor, boxColour);
    QFETCH(bool, tinted);
    ImSignalObject::instance()->setMultiSelectingState(multiSelecting);
    ChatMessageTextItem item(message(Student, ChatMsgType::Text, QStringLiteral("hi"), ChatMsg::SentStatus(status)),
                             m_rows.model());
    // The check state belongs to the item and not to the message, so it is set on the finished
    // row, before the paint.
    item.setItemCheckState(Qt::CheckState(checkState));
    const Painted painted = paintRow(&item, m_rows.add(true));
    // Inside the box, clear of its border and of the tick.
    const QPoint inBox(12 + 3, 10 + 9 + 3);
    if (boxColour.isValid())
        QCOMPARE(painted.image.pixelColor(inBox), boxColour);
    else
        QVERIFY(painted.image.pixelColor(inBox) != QColor(QStringLiteral("#21B383")));
    // The tint of ticked rows, RGBA (218, 222, 228, 76), over the magenta canvas.
    QCOMPARE(painted.image.pixelColor(Width - 2, 1), tinted ? QColor(0xF4, 0x42, 0xF7) : RowBackground);
}

void TestMessageFrame::classRoleBadge_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<int>("nameShift"); // how far the badge moves the name right
    QTest::newRow("student: no badge") << Student << 0;
    // "ID_LessonIdentity_Teacher" at 10 px is 133 x 13: the badge is 133 + 13 wide.
    QTest::newRow("teacher: badge") << Teacher << 146;
}

void TestMessageFrame::classRoleBadge()
{
    QFETCH(quint64, talker);
    QFETCH(int, nameShift);
    // The same name for both, so that only the badge moves it.
    ContactsEngine::instance()->setMemberNickname(Group, talker, QStringLiteral("Sam"));
    // The reference row below is always the Student's, so the Student needs the name even when the
    // talker is the Teacher. For the student case this repeats the call above.
    ContactsEngine::instance()->setMemberNickname(Group, Student, QStringLiteral("Sam"));
    // A row of the same size and name without a badge gives the ink to compare with, so the name's
    // own width need not be written down as a number.
    ProbeItem reference(message(Student, ChatMsgType::Text, QString()), m_rows.model(), ChatMessageItem::ItemType::Text,
                        QSize(80, 40));
    ProbeItem item(message(talker, ChatMsgType::Text, QString()), m_rows.model(), ChatMessageItem::ItemType::Text,
                   QSize(80, 40));
    const QModelIndex index = m_rows.add(true);
    const Painted painted = paintRow(&item, index);
    const Painted plain = paintRow(&reference, index);
    const QRect strip = item.nameStrip(painted.option);

    // Without a badge the name starts 5 pixels into the strip (66 + 5).
    const QPair<int, int> plainInk = inkColumns(plain.image, strip, RowBackground);
    // This also shows that the first letter has no blank column before it, so the ink's start is
    // the name's start and can be compared directly in the shifted case.
    QCOMPARE(plainInk.first, 71);
    const QPair<int, int> ink = inkColumns(painted.image, strip, RowBackground);
    // Without a badge the two rows must have the same ink from end to end, and there is no shifted
    // name left to look for.
    if (nameShift == 0) {
        QCOMPARE(ink, plainInk);
        return;
    }
    // The badge sits at the strip's corner and the name moves right by its width.
    QCOMPARE(ink.first, strip.left());
    // Cutting the badge's 146 pixels off the strip leaves only the name, which now starts at 66 +
    // 146 + 5 = 217. Both ends are compared, so a name that was cut or stretched would be noticed
    // as well.
    const QPair<int, int> nameInk = inkColumns(painted.image, strip.adjusted(nameShift, 0, 0, 0), RowBackground);
    QCOMPARE(nameInk.first, plainInk.first + nameShift);
    QCOMPARE(nameInk.second, plainInk.second + nameShift);
}

void TestMessageFrame::longSenderNameIsElided()
{
    ProbeItem item(message(LongNamed, ChatMsgType::Text, QString()), m_rows.model(), ChatMessageItem::ItemType::Text,
                   QSize(80, 40));
    const QModelIndex index = m_rows.add(true);
    const Painted painted = paintRow(&item, index);
    // The name, 467 pixels at 12 px, is cut to 240 with an ellipsis: "Maximiliana Theodora
    // Alexandrina Wi…", 239 pixels from 71 on.
    const QPair<int, int> ink = inkColumns(painted.image, item.nameStrip(painted.option), RowBackground);
    // The text starts at 71, but its first letter leaves one column blank, so the ink begins at
    // 72.
    QCOMPARE(ink.first, 72);
    // 239 pixels from 71 on end at 309, and the ink stops one column before that. A name that was
    // not cut would reach far beyond, to about 71 + 467 = 538.
    QCOMPARE(ink.second, 308);
}

void TestMessageFrame::sendStateIcon_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("status");
    QTest::addColumn<QRect>("icon"); // null: nothing shown
    // The bubble (434 to 533, 10 to 50) with the icon 16 pixels left of it, centred in integer
    // halves from both edges.
    QTest::newRow("own, being sent: the loading frame") << true << int(ChatMsg::Sending) << QRect(403, 22, 16, 17);
    // The same reckoning with a size of 20: 30 - 10 to 30 + 10 is 21 high, and the right edge is
    // again 418, so both icons keep the same distance from the bubble.
    QTest::newRow("own, failed: the resend icon") << true << int(ChatMsg::SendFailed) << QRect(399, 20, 20, 21);
    QTest::newRow("own, sent: nothing") << true << int(ChatMsg::Sent) << QRect();
    // The send state is shown on the user's own messages only, so a failed state on another's
    // message changes nothing.
    QTest::newRow("other, failed: nothing") << false << int(ChatMsg::SendFailed) << QRect();
}

void TestMessageFrame::sendStateIcon()
{
    QFETCH(bool, own);
    QFETCH(int, status);
    QFETCH(QRect, icon);
    ProbeItem item(message(own ? Me : Student, ChatMsgType::Text, QString(), ChatMsg::SentStatus(status)),
                   m_rows.model(), ChatMessageItem::ItemType::Text, QSize(100, 41));
    const QModelIndex index = m_rows.add(false);
    const Painted painted = paintRow(&item, index);
    const QRect bubble = item.bubble(painted.option, index);

    // Left of the bubble nothing but the avatar and the icon is painted.
    QRect beside;
    // Collects the bounds of every pixel that is neither background nor avatar. Uniting with a
    // null rectangle yields the other one, so the bounds start with the first pixel found and stay
    // null if there is none.
    for (int y = 0; y < painted.image.height(); ++y) {
        for (int x = 0; x < bubble.left(); ++x) {
            if (painted.image.pixelColor(x, y) != RowBackground && !item.avatarRect(painted.option).contains(x, y))
                beside |= QRect(x, y, 1, 1);
        }
    }
    if (icon.isNull()) {
        QVERIFY(beside.isNull());
        return;
    }
    QCOMPARE(item.resendIconRect(painted.option, index), icon);
    // QRect::contains is false for a null rectangle, so this fails both when something is painted
    // outside the icon's place and when nothing is painted at all.
    QVERIFY(icon.contains(beside));
    if (status == ChatMsg::Sending) {
        // The first frame of the animation, scaled into the square: its green head and grey tail.
        QCOMPARE(painted.image.pixelColor(icon.topLeft() + QPoint(12, 9)).name(), QStringLiteral("#21b383"));
        QCOMPARE(painted.image.pixelColor(icon.topLeft() + QPoint(3, 3)).name(), QStringLiteral("#d8dce3"));
        // Between head and tail the frame is transparent, so the row's background has to show
        // through.
        QCOMPARE(painted.image.pixelColor(icon.topLeft() + QPoint(6, 6)), RowBackground);
    } else {
        // The red disc of the resend icon, clear of its white mark.
        QCOMPARE(painted.image.pixelColor(icon.topLeft() + QPoint(4, icon.height() / 2)).name(),
                 QStringLiteral("#f5484a"));
    }
}

void TestMessageFrame::avatarPicture_data()
{
    QTest::addColumn<int>("clusterType");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<QString>("expected"); // "user", "official", "own official", "questionnaire"
    const int group = int(ClusterType::Group);
    const int assistant = int(ClusterType::Assistant);
    const int course = int(ClusterType::Course);
    QTest::newRow("group: the talker's avatar") << group << Student << "user";
    // The talker has an avatar in this case too, so the kind of conversation must win over the
    // talker.
    QTest::newRow("questionnaire: its own picture") << int(ClusterType::Questionnaire) << Student << "questionnaire";
    QTest::newRow("assistant, other talker: the account's picture") << assistant << Student << "official";
    QTest::newRow("assistant, own message: the user's avatar") << assistant << Me << "user";
    // Talker 0 stands for no member here, so the picture comes from the assistant conversation
    // whose id is the signed-in user's own.
    QTest::newRow("course, talker 0: the official account") << course << quint64(0) << "own official";
    QTest::newRow("course, a member: the member's avatar") << course << Student << "user";
}

void TestMessageFrame::avatarPicture()
{
    QFETCH(int, clusterType);
    QFETCH(quint64, talker);
    QFETCH(QString, expected);
    const ClusterID cid(501, ClusterType(clusterType));
    // Each source of a picture gets its own colour, so one pixel tells which was used: red for the
    // talker, green for the conversation, blue for the user's own assistant conversation.
    AvatarManager::instance()->setUserAvatar(talker, solid(Qt::red));
    AvatarManager::instance()->setClusterAvatar(cid, solid(Qt::green));
    AvatarManager::instance()->setClusterAvatar(ClusterID(Me, ClusterType::Assistant), solid(Qt::blue));
    ChatMsgPtr msg = message(talker, ChatMsgType::Text, QString());
    // The conversation decides which picture is used, so it is set on the message before the item
    // is built from it.
    msg->setClusterID(cid);
    ProbeItem item(msg, m_rows.model(), ChatMessageItem::ItemType::Text, QSize(80, 20));
    const Painted painted = paintRow(&item, m_rows.add(false));
    const QPoint centre = item.avatarRect(painted.option).center();

    QColor colour = Qt::red;
    if (expected == QLatin1String("official"))
        colour = Qt::green;
    else if (expected == QLatin1String("own official"))
        colour = Qt::blue;
    // This picture is a resource and not a plain colour, so the expected pixel is taken from the
    // same image after the same scaling to 34 x 34.
    if (expected == QLatin1String("questionnaire")) {
        const QPixmap picture = ImageOp::magicAvatarSvg(
            QPixmap(QStringLiteral(":/chat/images/chat/questionnaires_avatar.png")), QSize(34, 34), 1.0);
        QVERIFY(!picture.isNull());
        colour = picture.toImage().pixelColor(17, 17);
    }
    QCOMPARE(painted.image.pixelColor(centre), colour);
}

void TestMessageFrame::bubbleFill_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("withQuote");
    // For a transparent bubble this is the row's own background, which is what distinguishes it
    // from a white one.
    QTest::addColumn<QColor>("fill"); // what shows at the bubble's centre
    using T = ChatMessageItem::ItemType;
    // RGBA (28, 31, 37, 13) over the row's #F5F5F5.
    const QColor blocked(0xEA, 0xEB, 0xEB);
    const QColor white(Qt::white);
    const QString video = QStringLiteral("{\"fileName\":\"field-trip.MP4\"}");
    const QString pdf = QStringLiteral("{\"fileName\":\"form.pdf\"}");
    const QString sensitive = QStringLiteral("{\"IsSensitiveMsg\":true}");
    // The ending is in capitals, so the case holds only if videos are recognised without regard to
    // upper and lower case.
    QTest::newRow("other's video file: transparent") << int(T::File) << false << video << "" << false << RowBackground;
    QTest::newRow("own video file: transparent") << int(T::File) << true << video << "" << false << RowBackground;
    // The same file without a quote has a white bubble, as the next row shows; the quote alone
    // makes the difference.
    QTest::newRow("file with a quote: transparent") << int(T::File) << true << pdf << "" << true << RowBackground;
    QTest::newRow("plain file: white") << int(T::File) << true << pdf << "" << false << white;
    QTest::newRow("other's sensitive text: transparent")
        << int(T::Text) << false << "" << sensitive << false << RowBackground;
    // The sensitive mark clears the bubble for others' messages only; the sender still sees the
    // usual colour.
    QTest::newRow("own sensitive text: own colour") << int(T::Text) << true << "" << sensitive << false << OwnBubble;
    QTest::newRow("own assistant message: own colour") << int(T::Assistant) << true << "{}"
                                                       << "" << false << OwnBubble;
    // Differs from the row above only in the link, so the link in the content is what turns the
    // own colour into white.
    QTest::newRow("own assistant link card: white")
        << int(T::Assistant) << true << "{\"linkUrl\":\"https://example.org/a\"}"
        << "" << false << white;
    QTest::newRow("own unsupported: own colour") << int(T::Unsupported) << true << ""
                                                 << "" << false << OwnBubble;
    QTest::newRow("own image with a quote: own colour") << int(T::Image) << true << "{}"
                                                        << "" << true << OwnBubble;
    QTest::newRow("other's image with a quote: white") << int(T::Image) << false << "{}"
                                                       << "" << true << white;
    QTest::newRow("own card: white") << int(T::Card) << true << "{}"
                                     << "" << false << white;
    QTest::newRow("shielded: grey tint") << int(T::Shielding) << false << ""
                                         << "" << false << blocked;
    QTest::newRow("own sensitive row: grey tint") << int(T::Sensitive) << true << ""
                                                  << "" << false << blocked;
}

void TestMessageFrame::bubbleFill()
{
    QFETCH(int, kind);
    QFETCH(bool, own);
    QFETCH(QString, content);
    QFETCH(QString, extra);
    QFETCH(bool, withQuote);
    QFETCH(QColor, fill);
    ChatMsgPtr msg = message(own ? Me : Student, ChatMsgType::Text, content);
    // The sensitive mark is read from the extra data and not from the content, so both are given
    // before the item is built.
    msg->setExtra(extra);
    if (withQuote)
        msg->setQuoteMsgID(99999); // the bubble follows the id, held or not
    ProbeItem item(msg, m_rows.model(), ChatMessageItem::ItemType(kind), QSize(120, 40));
    const QModelIndex index = m_rows.add(false);
    const Painted painted = paintRow(&item, index);
    const QRect bubble = item.bubble(painted.option, index);
    QCOMPARE(painted.image.pixelColor(bubble.center()), fill);
    // Only image rows are outlined: the left edge of the bubble shows the grey line there.
    const QColor edge = painted.image.pixelColor(bubble.left(), bubble.center().y());
    if (kind == int(ChatMessageItem::ItemType::Image))
        QVERIFY2(edge != fill && qGray(edge.rgb()) < 250, qPrintable(edge.name()));
    else
        QCOMPARE(edge, fill);
}

void TestMessageFrame::flatRowTextHasItsWholeLine_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("lineTop");
    // The rows keep their heights: the 15-pixel line at 12 px, the foot's -1 and the margins.
    QTest::newRow("blocked-account note") << "block" << 34 << 10;
    QTest::newRow("mute line") << "mute" << 24 << 5;
    QTest::newRow("recalled line") << "undone" << 30 << 8;
    QTest::newRow("pinned-message line") << "pinned" << 30 << 8;
    // The new-messages line stands 25 high, its text centred in it.
    QTest::newRow("new-messages line") << "separator" << 34 << 10;
    QTest::newRow("show-more line") << "more" << 24 << 5;
}

void TestMessageFrame::flatRowTextHasItsWholeLine()
{
    QFETCH(QString, row);
    QFETCH(int, height);
    QFETCH(int, lineTop);
    // Every text reads the same, with letters that reach below the baseline.
    FixedTextTranslator translator(QStringLiteral("Typing gjpqy_"));
    // Installed before the row is built, since the rows take their text in the constructor.
    QCoreApplication::installTranslator(&translator);
    std::unique_ptr<ChatMessageItem> item;
    QAbstractListModel *model = m_rows.model();
    if (row == QLatin1String("block"))
        item.reset(new ChatMessageBlockItem(0x3060016, model));
    else if (row == QLatin1String("mute"))
        item.reset(new ChatMessageMuteItem(
            message(Student, ChatMsgType::Mute, QStringLiteral("{\"Type\":0,\"OperatorUID\":1000}")), model));
    else if (row == QLatin1String("undone"))
        item.reset(new ChatMessageUndoneItem(message(Me, ChatMsgType::Text, QStringLiteral("oops")), model));
    else if (row == QLatin1String("pinned"))
        item.reset(new ChatMessageMessageTopItem(message(Me, ChatMsgType::MessageTop, QStringLiteral("{}")), model));
    else if (row == QLatin1String("separator"))
        item.reset(new ChatMessageSeparatorItem(model));
    else
        item.reset(new ChatMessageMoreItem(model));
    // From here on the row has to paint the text it already holds; the checks on the ink depend on
    // that.
    QCoreApplication::removeTranslator(&translator);

    const Painted painted = paintRow(item.get(), m_rows.add(false));
    QCOMPARE(painted.image.height(), height);
    // From the top of the capitals to the last pixel of the line, which the descenders of g, j,
    // p, q, y and the underscore reach: nothing is cut.
    // A line on a pill (2 pixels beyond the line above and below) is read against the pill.
    const QColor pill = painted.image.pixelColor(Width / 2, lineTop - 1);
    // The row of pixels just above the line holds no letters, so its colour at the centre is
    // either the pill or the bare background.
    const bool onPill = pill != RowBackground;
    // Inside the pill's rounded corners.
    const QRect pillRow = colourBounds(painted.image, pill, QRect(0, lineTop - 1, Width, 1));
    // The pill runs from 2 pixels above the 15-pixel line to 2 below it, 19 rows in all. Without a
    // pill the whole image is searched, so ink outside the line would be found too.
    const QRect area =
        onPill ? QRect(pillRow.left() + 2, lineTop - 2, pillRow.width() - 4, 19) : painted.image.rect();
    if (onPill) {
        QCOMPARE(painted.image.pixelColor(Width / 2, lineTop - 2), pill);
        QCOMPARE(painted.image.pixelColor(Width / 2, lineTop + 16), pill);
        QCOMPARE(painted.image.pixelColor(Width / 2, lineTop + 17), RowBackground);
    }
    const QPair<int, int> ink = inkRows(painted.image, area, onPill ? pill : RowBackground);
    // The capitals begin 2 pixels below the top of the line, and offset 14 is the last of its 15
    // rows. For the mute line, which starts at 5, the ink runs from 7 to 19.
    QCOMPARE(ink.first, lineTop + 2);
    QCOMPARE(ink.second, lineTop + 14);
}

void TestMessageFrame::quoteIsReservedInTheBubble()
{
    const ChatMsgPtr quoted =
        storedMessage(Teacher, QStringLiteral("Field trip forms are due Friday, please bring them signed."));
    // A red avatar keeps white out of the avatar's square, so the bounds of white measured below
    // are those of the bubble.
    AvatarManager::instance()->setUserAvatar(Student, solid(Qt::red));
    const QString text = QStringLiteral("Thanks!");
    ChatMsgPtr quoting = message(Student, ChatMsgType::Text, text);
    // Set before the item is built, because the item looks up the quoted message in its
    // constructor.
    quoting->setQuoteMsgID(quoted->msgID());
    ChatMessageTextItem withQuote(quoting, m_rows.model());
    ChatMessageTextItem plain(message(Student, ChatMsgType::Text, text), m_rows.model());
    QVERIFY(withQuote.quoteMessage());
    QCOMPARE(withQuote.quoteMessage()->msgID(), quoted->msgID());
    QCOMPARE(withQuote.quoteMessage()->content(), quoted->content());
    QVERIFY(!plain.quoteMessage());

    // The bubble holds the quote, two lines of text under the name (336 x 48), a gap of 12 and
    // the text's line (17 at 14 px, and 2), inside its padding (15, 8, 15, 6).
    const QModelIndex index = m_rows.add(false);
    const Painted a = paintRow(&withQuote, index);
    const Painted b = paintRow(&plain, index);
    // Width 336 + 15 + 15 = 366; height 8 + 48 + 12 + 19 + 6 = 93.
    QCOMPARE(colourBounds(a.image, Qt::white, a.image.rect()), QRect(66, 10, 366, 93));
    // Without the quote the bubble is 8 + 19 + 6 = 33 high and centred beside the avatar: (35 -
    // 33) / 2 = 1 pixel below the margin of 10.
    QCOMPARE(colourBounds(b.image, Qt::white, b.image.rect()), QRect(66, 11, 86, 33));
    // 93 - 1 + 20 = 112. The plain row's 33 - 1 = 32 stays under the avatar's 34, which gives the
    // usual 54.
    QCOMPARE(a.image.height(), 112);
    QCOMPARE(b.image.height(), 54);
}

void TestMessageFrame::quotedMessageFetchedAtConstruction()
{
    const ChatMsgPtr quoted = storedMessage(Teacher, QStringLiteral("the quoted text"));
    ChatMsgPtr msg = message(Student, ChatMsgType::Text, QString());
    msg->setQuoteMsgID(quoted->msgID());
    ProbeItem found(msg, m_rows.model(), ChatMessageItem::ItemType::Text, QSize(10, 10));
    QCOMPARE(found.quoteSize(), QSize(110, 34));

    ChatMsgPtr missing = message(Student, ChatMsgType::Text, QString());
    // An id the engine does not hold; the item then keeps no quote, and its size stays an invalid
    // QSize, which is (-1, -1).
    missing->setQuoteMsgID(quoted->msgID() + 50);
    ProbeItem lost(missing, m_rows.model(), ChatMessageItem::ItemType::Text, QSize(10, 10));
    QVERIFY(!lost.quoteMessage());
    QCOMPARE(lost.quoteSize(), QSize(-1, -1));

    // A recall of the quoted message is taken into the item's copy; another id changes nothing.
    const ChatMsgPtr other = storedMessage(Teacher, QStringLiteral("another text"));
    // The other message is recalled first, while the quote is still intact, so a row that reacted
    // to any recall would be caught by the check that follows.
    QVERIFY(ChatEngine::instance()->recallMessage(Group, other->msgID()));
    QVERIFY(!found.quoteMessage()->isUndone());
    QVERIFY(ChatEngine::instance()->recallMessage(Group, quoted->msgID()));
    // The item takes in the recall as soon as it happens, without being painted or built again.
    QVERIFY(found.quoteMessage()->isUndone());
    // The block now says "[ID_MsgReply_MsgRecalled]".
    QCOMPARE(found.quoteSize(), QSize(183, 34));
}

void TestMessageFrame::quotedMessageShielded()
{
    const ChatMsgPtr quoted = storedMessage(Teacher, QString(80, QLatin1Char('w')));
    ChatMsgPtr msg = message(Student, ChatMsgType::Text, QString());
    msg->setQuoteMsgID(quoted->msgID());
    ProbeItem item(msg, m_rows.model(), ChatMessageItem::ItemType::Text, QSize(10, 10));
    // Eighty wide letters fill the quote to its full width of 336 and both of its text lines, so
    // the later change to a short line shows in both dimensions.
    QCOMPARE(item.quoteSize(), QSize(336, 48));

    QVERIFY(ChatEngine::instance()->shieldMessage(Group, quoted->msgID()));
    QCOMPARE(item.quoteMessage()->type(), ChatMsgType::Shielded);
    // The row changed a copy of its own, never a record another reader holds.
    QCOMPARE(quoted->type(), ChatMsgType::Text);
    ChatMsgPtr stored;
    // Asks the engine afresh, since the pointer held from before still shows the old type.
    QVERIFY(ChatEngine::instance()->getChatMsg(Group, quoted->msgID(), stored));
    QCOMPARE(stored->type(), ChatMsgType::Shielded);
    // The two-line text gave way to the one-line "[ID_MsgReply_MsgBlocked]".
    QCOMPARE(item.quoteSize(), QSize(180, 34));
}

void TestMessageFrame::quoteUntouchedBySameIdElsewhere_data()
{
    QTest::addColumn<bool>("shield");
    QTest::newRow("recall") << false;
    QTest::newRow("block") << true;
}

void TestMessageFrame::quoteUntouchedBySameIdElsewhere()
{
    // Ids are counted per conversation: the first message of another class has the same id.
    QFETCH(bool, shield);
    const ChatMsgPtr quoted = storedMessage(Teacher, QStringLiteral("the quoted text"));
    const ClusterID otherClass(502, ClusterType::Group);
    ChatMsg elsewhere;
    elsewhere.setClusterID(otherClass);
    elsewhere.setTalkerUID(Teacher);
    elsewhere.setContent(QStringLiteral("a text of the other class"));
    const ChatMsgPtr twin = ChatEngine::instance()->addMessage(elsewhere);
    // The test proves something only if the ids really coincide; were they different, the row
    // would rightly ignore the change for that reason alone.
    QCOMPARE(twin->msgID(), quoted->msgID());

    ChatMsgPtr msg = message(Student, ChatMsgType::Text, QString());
    msg->setQuoteMsgID(quoted->msgID());
    // Built before the other class's message changes, so the row is there to receive the notice
    // and has to tell the two conversations apart.
    ProbeItem item(msg, m_rows.model(), ChatMessageItem::ItemType::Text, QSize(10, 10));
    if (shield)
        QVERIFY(ChatEngine::instance()->shieldMessage(otherClass, twin->msgID()));
    else
        QVERIFY(ChatEngine::instance()->recallMessage(otherClass, twin->msgID()));
    QVERIFY(!item.quoteMessage()->isUndone());
    QCOMPARE(item.quoteMessage()->type(), ChatMsgType::Text);
    QCOMPARE(item.quoteSize(), QSize(110, 34));
}

void TestMessageFrame::badInputStillPaints_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("extra");
    for (int i = 0; i < rowKinds().size(); ++i) {
        // Minor rows hold no message, so there is no content that could be bad.
        if (rowKinds().at(i).minor)
            continue;
        // Two sorts of bad input: text that does not parse at all, and, further down, an array,
        // which parses but has no keys to look up.
        QTest::newRow(qPrintable(QStringLiteral("%1, not JSON").arg(QLatin1String(rowKinds().at(i).name))))
            << i << QStringLiteral("{\"fileName\": oops") << QStringLiteral("}{");
        QTest::newRow(qPrintable(QStringLiteral("%1, JSON array").arg(QLatin1String(rowKinds().at(i).name))))
            << i << QStringLiteral("[1, 2]") << QStringLiteral("[]");
    }
}

void TestMessageFrame::badInputStillPaints()
{
    QFETCH(int, entry);
    QFETCH(QString, content);
    QFETCH(QString, extra);
    ChatMsgPtr msg = message(Student, ChatMsgType::Text, content);
    msg->setExtra(extra);
    msg->setQuoteMsgID(99999); // not held by the engine
    std::unique_ptr<ChatMessageItem> item(rowKinds().at(entry).make(msg, m_rows.model()));
    QVERIFY(!item->quoteMessage());
    const Painted painted = paintRow(item.get(), m_rows.add(true));
    // The height depends on the kind and on what it makes of the content, so only a lower limit is
    // asked for.
    QVERIFY(painted.image.height() >= 10);
    // The row's background is painted whatever the content says.
    QCOMPARE(painted.image.pixelColor(Width - 1, 0), RowBackground);
}

void TestMessageFrame::rowWithoutItsMessageStillPaints_data()
{
    QTest::addColumn<int>("entry");
    for (int i = 0; i < rowKinds().size(); ++i) {
        // Only kinds that normally carry a message are tried; for minor rows having none is the
        // usual state.
        if (!rowKinds().at(i).minor)
            QTest::newRow(rowKinds().at(i).name) << i;
    }
}

void TestMessageFrame::rowWithoutItsMessageStillPaints()
{
    QFETCH(int, entry);
    // Has to come before the row is built, as the warning is given during construction. QtTest
    // also fails the test if the announced message never comes, so this checks that the warning is
    // given.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("message row built without a message")));
    std::unique_ptr<ChatMessageItem> item(rowKinds().at(entry).make(ChatMsgPtr(), m_rows.model()));
    QVERIFY(!item->constChatMessage());
    // With no talker to go by, the row does not count as left-aligned.
    QVERIFY(!item->isAlignLeft());
    const Painted painted = paintRow(item.get(), m_rows.add(true));
    QCOMPARE(painted.image.pixelColor(Width - 1, 0), RowBackground);
    // The calls from here on have no result to compare: each uses the message in normal rows and
    // must get by without one.
    item->changeSendState(ChatMsg::SendFailed);
    item->analyzeMessage();
    // Some calls exist in one class only; the cast is null for every other kind, so each block
    // runs just for the row it fits.
    if (auto *notice = qobject_cast<ChatMessageClusterNoticeItem *>(item.get()))
        notice->setNoticeReaded();
    if (auto *assistant = qobject_cast<ChatMessageAssistantItem *>(item.get())) {
        assistant->trackShowOfficialMessage();
        assistant->trackShowNPCGuide();
    }
    if (auto *file = qobject_cast<ChatMessageFileTransferItem *>(item.get())) {
        // Empty names and a half-done transfer (5 of 10) reach the row as a late progress report
        // would, and the end of the transfer follows.
        file->updateFileTransfer(QString(), QString(), 5, 10);
        file->finishFileTransfer();
        QVERIFY(!file->fileIsSavedToCloud());
    }
    // Marking a notice as read without its message must leave no tracking event behind; for the
    // other kinds the list is empty anyway.
    QVERIFY(KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement")).isEmpty());
}

QTEST_MAIN(TestMessageFrame)
#include "tst_messageframe.moc"
