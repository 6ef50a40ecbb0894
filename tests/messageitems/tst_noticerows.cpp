/*
 * Tests the centred notice rows of a chat by painting them, measuring what was drawn and sending
 * mouse events to the measured places. The helpers above the class build messages of a given age
 * or cluster, compute a row's option and deliver the events; the tests then compare the return
 * value, the cursor of m_view and the roles that the model was asked for. The model's request log
 * is cleared just before a click so that it holds the click's effects alone. Contacts are set up
 * before an item is created, since its link state depends on friendship and ownership.
 */
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "MessageItemsFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/textitems/ChatMessageEventItem.h>
#include <KivChat/textitems/ChatMessageMessageTopItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageUndoneItem.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// Bound to the fixture's own uid, so that messages by Me count as the user's own. The JSON texts
// below spell the same user as 1000, and the two have to agree.
constexpr quint64 Me = EngineFixture::MyUid;
const ClusterID PeerChat(7001, ClusterType::Private);
// The roles are kept as plain int because the model's log is compared with QList<int> values,
// where the order of the entries counts too.
constexpr int UndoneEdit = ChatItemModelRole::UndoneEditRole;
constexpr int Verify = ChatItemModelRole::VerifyRole;
constexpr int Invitation = ChatItemModelRole::InvitationRole;
constexpr int ClearSelectingState = ChatItemModelRole::ClearSelectingStateRole;

QStyleOptionViewItem rowOption(ChatMessageItem *item, const QModelIndex &index, const QWidget *widget = nullptr)
{
    // The height of a row depends on its width, so the option is built twice: once with height 0
    // to ask sizeHint(), then with the height it returned. The origin is 0,0, which makes
    // positions in the painted image valid as mouse positions.
    QStyleOptionViewItem option =
        optionFor(QRect(0, 0, Width, item->sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height()));
    // The widget is where an item sets the cursor. Tests that do not look at the cursor leave it
    // null.
    option.widget = widget;
    return option;
}

bool mouse(ChatMessageItem *item, QAbstractItemModel *model, const QStyleOptionViewItem &option,
           const QModelIndex &index, QEvent::Type type, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    // A move is sent with no button held. The position is in the coordinates of option.rect, and
    // the result is the item's own answer as to whether it took the event.
    QMouseEvent event(type, at, button, type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    return item->processEvent(&event, model, option, index);
}

ChatMsgPtr recalled(quint64 talker, ChatMsgType type, const QString &content, qint64 ageSecs)
{
    ChatMsgPtr msg = message(talker, type, content);
    // The age counts back from the engine's clock, not the system's, so it stays exact however
    // long the test takes. An age of 60 is a minute ago; -3600 puts the message an hour ahead of
    // the clock.
    msg->setTime(uint(CoreEngine::instance()->currentDateTime().toSecsSinceEpoch() - ageSecs));
    msg->setIsUndone(true);
    return msg;
}

// Places a system event in the given conversation. The cluster id decides whose friendship or
// ownership the row looks up.
ChatMsgPtr eventMessage(const ClusterID &id, const QString &content)
{
    ChatMsgPtr msg = message(Teacher, ChatMsgType::Event, content);
    msg->setClusterID(id);
    return msg;
}

// The pill behind a notice line: its bounds in the painted row.
QRect pillOf(const Painted &painted)
{
    // The colour is sampled, not assumed. In a one-line event row of 30 pixels the pill is 15 + 4
    // = 19 high and starts near 5.5, so y = 7 lies in its upper padding, above the letters, where
    // no glyph can be hit.
    const QColor pill = painted.image.pixelColor(Width / 2, 7);
    return colourBounds(painted.image, pill, painted.image.rect());
}

} // namespace

// The notice rows: the recalled-message line with its re-edit link, the system event line with
// its action link or the new owner's guide card, and the pill that the event, mute and pin
// lines stand on.
class TestNoticeRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recalledLink_data();
    void recalledLink();
    void recalledLinkGoesWhenTheDayIsOver();
    void recalledLinkClicks_data();
    void recalledLinkClicks();
    void recalledLinkHover();

    void eventLineWidth_data();
    void eventLineWidth();
    void verifyLinkOnItsOwnLine();
    void dimmedLinkDoesNothing();
    void ownerCard_data();
    void ownerCard();
    void formerOwnerCardIgnoresThePointer();
    void paintingDrawsTheLaidOutDocument_data();
    void paintingDrawsTheLaidOutDocument();
    void noticePill_data();
    void noticePill();

private:
    Rows m_rows;
    // Never shown; it just receives the cursor. A new one for each test starts with the arrow, so
    // a hand cursor must have come from the row under test.
    std::unique_ptr<QWidget> m_view;
};

void TestNoticeRows::init()
{
    m_rows.start();
    m_view = std::make_unique<QWidget>();
}

void TestNoticeRows::cleanup()
{
    // The view goes first, while the rows are still running, in the reverse order of init().
    m_view.reset();
    m_rows.stop();
}

// ---- The recalled-message row ----

void TestNoticeRows::recalledLink_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("link");
    const int text = int(ChatMsgType::Text);
    // The limit is exclusive: at 86399 seconds the link is there, at 86400, exactly 24 hours, it
    // is gone. The ages need the qint64 cast because QtTest wants the column's exact type.
    QTest::newRow("own text, a second before the day is over") << Me << text << "oops" << qint64(86399) << true;
    QTest::newRow("own text, a day old") << Me << text << "oops" << qint64(86400) << false;
    QTest::newRow("own image") << Me << int(ChatMsgType::Image) << "{\"fileId\":\"a\"}" << qint64(60) << false;
    QTest::newRow("own text without content") << Me << text << "" << qint64(60) << false;
    QTest::newRow("another member's text") << Student << text << "oops" << qint64(60) << false;
    // A message from the future has a negative age, which is below the limit, so the link is
    // offered.
    QTest::newRow("own text from ahead of the clock") << Me << text << "oops" << qint64(-3600) << true;
}

void TestNoticeRows::recalledLink()
{
    QFETCH(quint64, talker);
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(qint64, age);
    QFETCH(bool, link);
    // One flag is checked in four places that have to agree: hasLink(), the end of the text, the
    // link's rectangle and the timer.
    ChatMessageUndoneItem item(recalled(talker, ChatMsgType(type), content, age), m_rows.model());
    QCOMPARE(item.hasLink(), link);
    QCOMPARE(item.text().endsWith(QStringLiteral("ID_reedit")), link);
    const QModelIndex index = m_rows.add(false);
    QCOMPARE(item.getLinkRect(rowOption(&item, index).rect, index).isNull(), !link);
    // Only a row with a link watches the clock.
    auto *timer = item.findChild<QTimer *>();
    // A row without a link may have no timer or a stopped one; both count as not watching, hence
    // the null check before isActive().
    QCOMPARE(timer && timer->isActive(), link);
}

void TestNoticeRows::recalledLinkGoesWhenTheDayIsOver()
{
    // Two seconds are left when the row is built. Moving the clock by 3 makes the age 86401, past
    // the limit of 86400.
    ChatMessageUndoneItem item(recalled(Me, ChatMsgType::Text, QStringLiteral("oops"), 86398), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    paintRow(&item, index); // the row learns its index
    QVERIFY(item.hasLink());
    // The first paint may have left requests behind. Clearing them means that the UpdateRole found
    // later was sent when the link went.
    m_rows.model()->clearRequests();
    // This moves the engine's clock alone. The row's timer runs in real time, so the test still
    // has to wait, with the event loop running, for the next tick.
    CoreEngine::instance()->advanceClock(3);
    // Within one tick of five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!item.hasLink(), 5500);
    QCOMPARE(item.text(), QStringLiteral("ID_YouRetractedAMessage "));
    QVERIFY(m_rows.model()->requests.contains(qMakePair(index.row(), int(ChatItemModelRole::UpdateRole))));
    // With the link gone there is nothing left to wait for, so the timer stops instead of ticking
    // on for as long as the row exists.
    QVERIFY(!item.findChild<QTimer *>()->isActive());
    // A click where the link was sends nothing.
    const QStyleOptionViewItem option = rowOption(&item, index);
    // The row is painted again because its line is shorter now, and the pill has to be measured on
    // the new picture for the click to fall on it.
    const Painted painted = paintRow(&item, index);
    const QRect pill = pillOf(painted);
    m_rows.model()->clearRequests();
    // The click is still taken, as on other parts of the line; what must be absent is the re-edit
    // role.
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseButtonRelease,
                  QPoint(pill.right() - 8, pill.center().y())));
    QVERIFY(!m_rows.model()->roles().contains(UndoneEdit));
}

void TestNoticeRows::recalledLinkClicks_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("multiSelecting");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QList<int>>("roles");
    const int left = int(Qt::LeftButton);
    // Each expected list starts with ClearSelectingState, which goes out for a click wherever it
    // lands. The re-edit request follows for a left click on the link, and exactly once.
    QTest::newRow("the link: put back once") << "link" << left << false << true << QList<int>{ClearSelectingState, UndoneEdit};
    QTest::newRow("the line beside the link: taken, nothing sent")
        << "line" << left << false << true << QList<int>{ClearSelectingState};
    QTest::newRow("beside the line") << "outside" << left << false << true << QList<int>{ClearSelectingState};
    // The row answers false here, which leaves a right click to the handling that follows.
    QTest::newRow("a right click on the link: the frame's handling")
        << "link" << int(Qt::RightButton) << false << false << QList<int>{ClearSelectingState};
    QTest::newRow("multi-selecting: the tick, not the link")
        << "link" << left << true << true
        << QList<int>{ClearSelectingState, int(ChatItemModelRole::ItemCheckStateChangeRole)};
}

void TestNoticeRows::recalledLinkClicks()
{
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(bool, multiSelecting);
    QFETCH(bool, taken);
    QFETCH(QList<int>, roles);
    ChatMessageUndoneItem item(recalled(Me, ChatMsgType::Text, QStringLiteral("oops"), 60), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    const QStyleOptionViewItem option = rowOption(&item, index);
    // The link's rectangle is available before the first paint, whereas the pill can be measured
    // only in a painted image.
    const QRect link = item.getLinkRect(option.rect, index);
    const QRect pill = pillOf(paintRow(&item, index));
    // Three points at two heights: the middle of the link, 10 pixels inside the pill's left edge,
    // which is on the plain text, and 20 pixels to the left of the pill, which is outside it.
    const QPoint at = where == QLatin1String("link") ? link.center()
        : where == QLatin1String("line")              ? QPoint(pill.left() + 10, pill.center().y())
                                                      : QPoint(pill.left() - 20, pill.center().y());
    // The state lives in a process-wide object, so each row sets it explicitly, to false as well
    // as to true. It is set before the log is cleared, so that anything it triggers is not counted
    // as part of the click.
    ImSignalObject::instance()->setMultiSelectingState(multiSelecting);
    m_rows.model()->clearRequests();
    QCOMPARE(mouse(&item, m_rows.model(), option, index, QEvent::MouseButtonRelease, at, Qt::MouseButton(button)),
             taken);
    QCOMPARE(m_rows.model()->roles(), roles);
}

void TestNoticeRows::recalledLinkHover()
{
    ChatMessageUndoneItem item(recalled(Me, ChatMsgType::Text, QStringLiteral("oops"), 60), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    const QStyleOptionViewItem option = rowOption(&item, index, m_view.get());
    const QRect link = item.getLinkRect(option.rect, index);
    // The link ends the line: at the pill's right, inside its padding.
    const QRect pill = pillOf(paintRow(&item, index));
    // The pill is 12 pixels wider than the text, 6 on each side, so a link that ends the line ends
    // 6 pixels before the pill does.
    QCOMPARE(link.right(), pill.right() - 6);
    // The expected width is computed from the 12-pixel font itself and not written as a number,
    // because it depends on the fonts of the machine. One pixel is allowed for rounding.
    const int linkWidth = QFontMetrics([] {
                              QFont font;
                              font.setPixelSize(12);
                              return font;
                          }())
                              .horizontalAdvance(QStringLiteral("ID_reedit"));
    QVERIFY(qAbs(link.width() - linkWidth) <= 1);
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseMove, link.center(), Qt::NoButton));
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    // Six pixels to the left of the link is still on the line, so the move is taken, but the
    // cursor has to go back from the hand to the arrow.
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseMove, QPoint(link.left() - 6, link.center().y()),
                  Qt::NoButton));
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
}

// ---- The system event row ----

void TestNoticeRows::eventLineWidth_data()
{
    QTest::addColumn<int>("natural");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("600 pixels: wraps at 475") << 600 << true;
    QTest::newRow("300 pixels: keeps its width") << 300 << false;
}

void TestNoticeRows::eventLineWidth()
{
    QFETCH(int, natural);
    QFETCH(bool, wraps);
    // A renamed class: the line reads the id and the two names; the new name fills it up.
    const ShowArgsTranslator translator;
    // The same 12-pixel font as the row's, so that widths measured here match the widths laid out
    // there.
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    QString name;
    QString line;
    do {
        // The name grows word by word until the whole line reaches the wanted width. Whole words
        // leave places to wrap, and the result can be somewhat wider than asked, which is why the
        // expected box is measured again below.
        name += QStringLiteral("Wide ");
        // arg() fills the lowest marker, %1, with the new name and leaves %3, just as the row's
        // own text does with the translator installed. The name is trimmed because the loop leaves
        // a blank at its end.
        line = QStringLiteral("ID_ChatMessage_ClassNameIsChanged2To1 %1 Old %3").arg(name.trimmed());
    } while (fm.horizontalAdvance(line) < natural);
    const QString content = QStringLiteral("{\"type\":2,\"newName\":\"%1\",\"oldName\":\"Old\"}").arg(name.trimmed());
    ChatMessageEventItem item(eventMessage(Group, content), m_rows.model());
    QCOMPARE(item.text(), line);
    const QModelIndex index = m_rows.add(false);
    const Painted painted = paintRow(&item, index);
    const QRect pill = pillOf(painted);
    // The pill is the text's box and 12 pixels more, centred (in whole halves: a pixel either way).
    const int box = wraps ? 475 : fm.horizontalAdvance(line);
    QVERIFY2(qAbs(pill.width() - (box + 12)) <= 1, qPrintable(QString::number(pill.width())));
    QVERIFY(qAbs(pill.center().x() - Width / 2) <= 1);
    // One line of 15 (30 with the margins and the foot), or two.
    if (wraps)
        QVERIFY2(painted.image.height() >= 43 && painted.image.height() <= 45, qPrintable(QString::number(painted.image.height())));
    else
        QCOMPARE(painted.image.height(), 30);
}

void TestNoticeRows::verifyLinkOnItsOwnLine()
{
    // The peer is not a friend, which is the condition for a live link. It has to be registered
    // before the item is created.
    ContactsEngine::instance()->addCluster(ClusterBuilder(PeerChat).friendly(false).members({Me, Student}));
    ChatMessageEventItem item(eventMessage(PeerChat, QStringLiteral("{\"type\":5}")), m_rows.model());
    QVERIFY(!item.isLinkDisabled());
    const QModelIndex index = m_rows.add(false);
    // record() keeps the drawn texts with their rectangles and pens, so the two lines can be found
    // by their keys and compared without searching pixels.
    const auto painted = record(&item, index);
    const PaintRecorder::Text message = painted->find(QStringLiteral("ID_ChatMessage_NotHisFriendYet"));
    const PaintRecorder::Text link = painted->find(QStringLiteral("ID_ChatMessage_SentVerify"));
    QVERIFY(!message.text.isEmpty());
    QVERIFY(!link.text.isEmpty());
    // Below the message, centred under it, one and a half lines further down.
    QVERIFY(link.rect.top() >= message.rect.bottom() - 1);
    QVERIFY(qAbs(link.rect.center().x() - Width / 2.0) <= 1.0);
    // Measured from top to top: with lines of 15 pixels, one and a half are 22.5, inside the
    // accepted 21 to 24.
    const qreal step = link.rect.top() - message.rect.top();
    QVERIFY2(step >= 21 && step <= 24, qPrintable(QString::number(step)));

    const QStyleOptionViewItem option = rowOption(&item, index, m_view.get());
    const QPoint onLink = link.rect.center().toPoint();
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseMove, onLink, Qt::NoButton));
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    // Moving from the link to the message shows that the cursor is set back. Testing the message
    // first would prove nothing, since the view starts with the arrow.
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseMove, message.rect.center().toPoint(),
                  Qt::NoButton));
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);

    m_rows.model()->clearRequests();
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseButtonRelease, onLink));
    // Compared as a whole list, so a second Verify or another role would fail as well.
    QCOMPARE(m_rows.model()->roles(), (QList<int>{ClearSelectingState, Verify}));
    // On the message: taken, nothing asked.
    m_rows.model()->clearRequests();
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseButtonRelease, message.rect.center().toPoint()));
    QCOMPARE(m_rows.model()->roles(), QList<int>{ClearSelectingState});
}

void TestNoticeRows::dimmedLinkDoesNothing()
{
    // The peer became a friend before the row was built.
    ContactsEngine::instance()->addCluster(ClusterBuilder(PeerChat).friendly(true).members({Me, Student}));
    ChatMessageEventItem item(eventMessage(PeerChat, QStringLiteral("{\"type\":5}")), m_rows.model());
    QVERIFY(item.isLinkDisabled());
    const QModelIndex index = m_rows.add(false);
    const auto painted = record(&item, index);
    const PaintRecorder::Text link = painted->find(QStringLiteral("ID_ChatMessage_SentVerify"));
    // The dimmed link is still drawn, in a paler pen, so its rectangle can be used below to aim at
    // it.
    QCOMPARE(link.pen, QColor(QStringLiteral("#98CBBB")));
    const QStyleOptionViewItem option = rowOption(&item, index, m_view.get());
    // The I-beam is a marker: the row's pointer handling sets a hand or an arrow, so finding the
    // I-beam again shows that the row did not touch the cursor.
    m_view->setCursor(Qt::IBeamCursor);
    QVERIFY(!mouse(&item, m_rows.model(), option, index, QEvent::MouseMove, link.rect.center().toPoint(), Qt::NoButton));
    QCOMPARE(m_view->cursor().shape(), Qt::IBeamCursor);
    m_rows.model()->clearRequests();
    // The click is not taken, and no Verify is asked for, although the selection is still cleared
    // as with other clicks.
    QVERIFY(!mouse(&item, m_rows.model(), option, index, QEvent::MouseButtonRelease, link.rect.center().toPoint()));
    QCOMPARE(m_rows.model()->roles(), QList<int>{ClearSelectingState});
}

void TestNoticeRows::ownerCard_data()
{
    // A valid value stands for a request to the model, a page of 0 or more for a signal on the
    // bus, and an empty guideCard for no tracking event. The two buttons use different routes: the
    // upper one asks the model, the lower one the bus.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("painted");
    QTest::addColumn<QList<int>>("roles");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("forwardPage");
    QTest::addColumn<QString>("guideCard");
    QTest::addColumn<int>("page"); // asked of the bus; -1 for none
    // The row is 600 wide: the 432-pixel card from 84, under the 8-pixel margin; the title takes
    // 51, the upper button 76 from 59, the lower one 76 from 146.
    QTest::newRow("upper button: invite members")
        << QPoint(300, 97) << true << QList<int>{ClearSelectingState, Invitation} << QVariant(1)
        << QString::fromUtf8("班级聊天页") << QString::fromUtf8("添加班级成员引导") << -1;
    QTest::newRow("lower button: the course page")
        << QPoint(300, 184) << true << QList<int>{ClearSelectingState} << QVariant() << QString()
        << QString::fromUtf8("创建课程引导") << 4;
    // The upper button covers y from 59 to 134 and the lower one starts at 146, so 140 falls in
    // the gap. The card still takes the event.
    QTest::newRow("between the buttons: nothing, taken")
        << QPoint(300, 140) << true << QList<int>{ClearSelectingState} << QVariant() << QString() << QString() << -1;
    QTest::newRow("the title: nothing, taken")
        << QPoint(300, 30) << true << QList<int>{ClearSelectingState} << QVariant() << QString() << QString() << -1;
    // Same point as in the first row, but without a paint. The places of the buttons are not known
    // yet, so no click can reach them.
    QTest::newRow("before the first paint: no button")
        << QPoint(300, 97) << false << QList<int>{ClearSelectingState} << QVariant() << QString() << QString() << -1;
}

void TestNoticeRows::ownerCard()
{
    QFETCH(QPoint, at);
    QFETCH(bool, painted);
    QFETCH(QList<int>, roles);
    QFETCH(QVariant, value);
    QFETCH(QString, forwardPage);
    QFETCH(QString, guideCard);
    QFETCH(int, page);
    // Being named as newOwner in the event is not enough for live buttons: the user must own the
    // class when the item is built. formerOwnerCardIgnoresThePointer() leaves this call out.
    QVERIFY(ContactsEngine::instance()->setClusterOwner(Group, Me));
    ChatMessageEventItem item(eventMessage(Group, QStringLiteral("{\"type\":3,\"oldOwner\":2002,\"newOwner\":1000}")),
                              m_rows.model());
    QVERIFY(item.showsOwnerCard());
    QVERIFY(!item.isLinkDisabled());
    const QModelIndex index = m_rows.add(false);
    const QStyleOptionViewItem option = rowOption(&item, index, m_view.get());
    // The card and its margins; texts of one line keep the buttons at their least height.
    QCOMPARE(option.rect.height(), 231 - 1 + 16);
    if (painted)
        paintRow(&item, index);
    // The spy has to be listening before the click, because it records only signals emitted after
    // its creation.
    QSignalSpy opened(ImSignalObject::instance(), &ImSignalObject::chatWithAndActive);
    m_rows.model()->clearRequests();

    // A row that expects an effect, by either route, is on a button. The lower button has page 4
    // and no value, the upper one value 1 and page -1; for the other rows both tests fail and the
    // cursor must be the arrow.
    const bool onButton = page >= 0 || value.isValid();
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseMove, at, Qt::NoButton));
    QCOMPARE(m_view->cursor().shape(), onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QVERIFY(mouse(&item, m_rows.model(), option, index, QEvent::MouseButtonRelease, at));
    QCOMPARE(m_rows.model()->roles(), roles);
    if (value.isValid())
        QCOMPARE(m_rows.model()->values.last(), value);
    // The tracker remembers this page beyond the click. Only the invitation sets it, so the other
    // rows expect it to be empty.
    QCOMPARE(KivTrack::instance()->classContactsForwardPage(), forwardPage);
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ClassGuidanceClick"));
    QCOMPARE(events.size(), guideCard.isEmpty() ? 0 : 1);
    if (!guideCard.isEmpty()) {
        const QMap<QString, QVariant> &p = events.first().properties;
        QCOMPARE(p.value(QStringLiteral("guidecard_name")).toString(), guideCard);
        QCOMPARE(p.value(QStringLiteral("class_name")).toString(), QStringLiteral("Class 7B"));
        QCOMPARE(p.value(QStringLiteral("school_id")).toString(), QStringLiteral("77"));
        QCOMPARE(p.value(QStringLiteral("class_id")).toString(), QStringLiteral("501"));
    }
    QCOMPARE(opened.size(), page >= 0 ? 1 : 0);
    if (page >= 0) {
        // The arguments are the conversation, the page and a flag. Page 4 is expected for Group,
        // with the flag false.
        QCOMPARE(opened.first().at(0).value<ClusterID>(), Group);
        QCOMPARE(opened.first().at(1).toInt(), page);
        QCOMPARE(opened.first().at(2).toBool(), false);
    }
}

void TestNoticeRows::formerOwnerCardIgnoresThePointer()
{
    // The event made the user the owner, but the class has another owner by now.
    ChatMessageEventItem item(eventMessage(Group, QStringLiteral("{\"type\":3,\"oldOwner\":2002,\"newOwner\":1000}")),
                              m_rows.model());
    QVERIFY(item.showsOwnerCard());
    QVERIFY(item.isLinkDisabled());
    const QModelIndex index = m_rows.add(false);
    const auto painted = record(&item, index);
    // The card is drawn with its texts as before; what the change of owner takes away is the
    // reaction to the pointer.
    QVERIFY(painted->textStrings().contains(QStringLiteral("ID_ClusterCreateChat_CreateTitle")));
    QVERIFY(painted->textStrings().contains(QStringLiteral("ID_MeetingClusterMember_AddMembers")));
    const QStyleOptionViewItem option = rowOption(&item, index, m_view.get());
    m_view->setCursor(Qt::IBeamCursor);
    // This is the point that hits the upper button in ownerCard(). Here it is refused, and the
    // I-beam set above stays.
    QVERIFY(!mouse(&item, m_rows.model(), option, index, QEvent::MouseMove, QPoint(300, 97), Qt::NoButton));
    QCOMPARE(m_view->cursor().shape(), Qt::IBeamCursor);
    m_rows.model()->clearRequests();
    QVERIFY(!mouse(&item, m_rows.model(), option, index, QEvent::MouseButtonRelease, QPoint(300, 97)));
    QCOMPARE(m_rows.model()->roles(), QList<int>{ClearSelectingState});
    // The whole log is checked, not one event name, so no report of another kind may slip through
    // either.
    QVERIFY(KivTrack::instance()->events().isEmpty());
}

void TestNoticeRows::paintingDrawsTheLaidOutDocument_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("event line with a link") << "event";
    QTest::newRow("recalled line with a link") << "recalled";
}

// Guards against painting that lays out its text again. A layout started inside paint() costs time
// on each repaint and can announce changes that ask for yet another one.
void TestNoticeRows::paintingDrawsTheLaidOutDocument()
{
    QFETCH(QString, row);
    ContactsEngine::instance()->addCluster(ClusterBuilder(PeerChat).friendly(false).members({Me, Student}));
    std::unique_ptr<ChatMessageItem> item;
    if (row == QLatin1String("event"))
        item.reset(new ChatMessageEventItem(eventMessage(PeerChat, QStringLiteral("{\"type\":5}")), m_rows.model()));
    else
        item.reset(new ChatMessageUndoneItem(recalled(Me, ChatMsgType::Text, QStringLiteral("oops"), 60), m_rows.model()));
    const QModelIndex index = m_rows.add(false);
    // The row makes its document when it is first painted.
    {
        // The painter is declared after the image, so it is destroyed first and never outlives the
        // surface it draws on.
        QImage image(600, 60, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        item->paint(&painter, optionFor(QRect(0, 0, 600, 60)), index);
    }
    auto *document = item->findChild<QTextDocument *>();
    QVERIFY(document);
    // Three signals are watched because a new layout can show itself as an update, as a changed
    // size or as changed contents.
    QSignalSpy laidOut(document->documentLayout(), &QAbstractTextDocumentLayout::update);
    QSignalSpy resized(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged);
    QSignalSpy changed(document, &QTextDocument::contentsChanged);
    // The same row is painted at its first width, then narrower and wider. Position may follow the
    // width, but the document must stay as it is.
    for (int width : {600, 300, 900}) {
        const QStyleOptionViewItem option = optionFor(QRect(0, 0, width, 60));
        QImage image(width, 60, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        item->paint(&painter, option, index);
    }
    QCOMPARE(laidOut.size(), 0);
    QCOMPARE(resized.size(), 0);
    QCOMPARE(changed.size(), 0);
    // What the spies would see of a new layout.
    document->setTextWidth(document->textWidth() + 50);
    QVERIFY(laidOut.size() + resized.size() > 0);
}

void TestNoticeRows::noticePill_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("extra");
    // An invalid colour makes noticePill() skip the comparison of the pen, as for the event line.
    QTest::addColumn<QColor>("ink"); // invalid: the document's own
    const QColor grey(56, 64, 74, 125);
    const QColor pinInk(QStringLiteral("#38404A"));
    QTest::newRow("event line") << "event"
                                << "{\"type\":1,\"clusterStatus\":1}"
                                << "" << QColor();
    QTest::newRow("mute notice, a duration") << "mute"
                                             << "{\"Type\":1,\"OperatorUID\":2002,\"IsMute\":true,"
                                                "\"TargetUID\":2001,\"Duration\":45}"
                                             << "" << grey;
    QTest::newRow("mute notice, the class") << "mute"
                                            << "{\"Type\":0,\"OperatorUID\":1000,\"IsMute\":true}"
                                            << "" << grey;
    QTest::newRow("pin notice") << "pin"
                                << "{}"
                                << "{\"operation\":1}" << pinInk;
    QTest::newRow("unpin notice") << "pin"
                                  << "{}"
                                  << "{\"operation\":2}" << pinInk;
}

void TestNoticeRows::noticePill()
{
    QFETCH(QString, row);
    QFETCH(QString, content);
    QFETCH(QString, extra);
    QFETCH(QColor, ink);
    const ShowArgsTranslator translator;
    std::unique_ptr<ChatMessageItem> item;
    // The pin row starts as an Event and gets its real type further down, still before its item is
    // created.
    ChatMsgPtr msg = message(Teacher, row == QLatin1String("mute") ? ChatMsgType::Mute : ChatMsgType::Event, content);
    // The pin rows read their operation from here; the other rows pass an empty extra and are
    // described by their content.
    msg->setExtra(extra);
    if (row == QLatin1String("event")) {
        item.reset(new ChatMessageEventItem(msg, m_rows.model()));
    } else if (row == QLatin1String("mute")) {
        item.reset(new ChatMessageMuteItem(msg, m_rows.model()));
    } else {
        msg->setType(ChatMsgType::MessageTop);
        item.reset(new ChatMessageMessageTopItem(msg, m_rows.model()));
    }
    const QModelIndex index = m_rows.add(true);
    const auto painted = record(item.get(), index);

    // One line of 12-pixel grey text, as the row's one text.
    QCOMPARE(painted->texts().size(), 1);
    const PaintRecorder::Text text = painted->texts().constFirst();
    QVERIFY(!text.text.isEmpty());
    QCOMPARE(text.font.pixelSize(), 12);
    if (ink.isValid())
        QCOMPARE(text.pen, ink);

    // The pill: 12 pixels wider and 4 higher than the text, both centred in the row (the rows
    // measure in whole pixels, the run is laid out in fractions of one).
    QRectF pill;
    // Looks for the pill among the fills by its colour. If none matches, the rectangle stays empty
    // and the next check fails, instead of comparing sizes with nothing.
    for (const PaintRecorder::Fill &fill : painted->fills()) {
        if (fill.colour == QColor(QStringLiteral("#1C1F25")))
            pill = fill.rect;
    }
    QVERIFY(!pill.isEmpty());
    const QFontMetrics fm(text.font);
    // The width may be off by almost 2 pixels because the text's width is rounded to whole pixels
    // before the padding is added, while the recorded run keeps its fraction.
    QVERIFY2(qAbs(pill.width() - (text.rect.width() + 12)) < 2.0,
             qPrintable(QStringLiteral("%1 %2").arg(pill.width()).arg(text.rect.width())));
    // The height comes from the font's line height, not from the run: a font 15 pixels high gives
    // a pill of 19.
    QVERIFY2(qAbs(pill.height() - (fm.height() + 4)) <= 1.0, qPrintable(QString::number(pill.height())));
    QVERIFY(qAbs(pill.center().x() - Width / 2.0) <= 1.0);
    QVERIFY(qAbs(pill.center().y() - text.rect.center().y()) <= 1.0);
    QVERIFY(qAbs(text.rect.center().x() - Width / 2.0) <= 1.0);
    // The row's height is asked from sizeHint() again, which ties the painted pill to the space
    // that a view would reserve for it.
    const QStyleOptionViewItem option = rowOption(item.get(), index);
    QVERIFY(qAbs(pill.center().y() - option.rect.height() / 2.0) <= 1.0);
}

// The tests create a QWidget, so QTEST_MAIN has to provide a widget application before the first
// init(). The moc include follows because the test class is defined in this source.
QTEST_MAIN(TestNoticeRows)
#include "tst_noticerows.moc"
