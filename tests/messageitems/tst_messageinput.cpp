/*
 * Drives chat message rows with hand-built pointer events and checks what each row answers, which
 * requests it sends to its model and which cursor it sets on the view. A row is built around an
 * engine message, sized by its own size hint, and then given events in its own coordinates through
 * processEvent, with no real view in between. The recording model keeps roles and values until
 * they are cleared, so the order of clearing, acting and comparing matters in each test. Later
 * tests use the event loop and the engine instead of the pointer: the highlight fade, the outcome
 * of a send, and a quoted message that is recalled or shielded after the row exists.
 */
#include "MessageItemsFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/MessageQuote.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWidget>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

constexpr quint64 Me = 1000; // the signed-in user of the engine fixture
constexpr int Pad = 8;       // around the quote block inside the bubble

// Request roles, as the rows send them.
constexpr int Repaint = 513;
// The click tables below spell these roles as bare numbers, so a changed value has to be changed
// there too. For example 529, 530, 531, 516 reads as ClearSelection, PressIndex, ClearSelecting,
// LookInfo.
constexpr int LookInfo = 516;
constexpr int Resend = 520;
constexpr int ShowMenu = 521;
constexpr int ShowMore = 528;
constexpr int ClearSelection = 529;
constexpr int PressIndex = 530;
constexpr int ClearSelecting = 531;
constexpr int HeadMenu = 547;
constexpr int CheckStateChange = 562;

// A row whose content is the quote block of its message, drawn where the rows that quote draw
// it; a row without a quote has a plain bubble.
class QuoteRow : public ChatMessageItem
{
public:
    // The kind is chosen per row, so one class can stand in for text, unsupported, event and
    // shielded rows while drawing the same content.
    QuoteRow(const ChatMsgPtr &msg, QAbstractListModel *model, ItemType kind = ItemType::Text)
        : ChatMessageItem(msg, model)
        , m_kind(kind)
    {
    }

    // The expected requests differ by kind for the same message and the same spot, so this answer
    // is what steers the inherited event handling in the tables.
    ItemType type() const override { return m_kind; }
    QRect bubble(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        return shapeRect(option, index);
    }
    QRect nameStrip(const QStyleOptionViewItem &option) const { return senderNameRect(option); }
    // Places the block Pad pixels right of and below the bubble's corner, in row coordinates. Both
    // the drawing and the test's choice of a click point use it, so they cannot drift apart.
    // Without a quote it returns a null rectangle.
    QRect quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        if (!m_quoteMessage || !m_quoteSize.isValid())
            return QRect();
        return QRect(shapeRect(option, index).topLeft() + QPoint(Pad, Pad), m_quoteSize);
    }

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_quoteMessage && m_quoteSize.isValid())
            MessageQuote::draw(m_quoteMessage, painter, quoteRect(option, index), isAlignLeft(), 336);
    }
    // Must leave room for exactly what quoteRect places: the block plus Pad on each of the four
    // sides.
    QSize contentSize() const override
    {
        // Reads the inherited quote size anew at each call, so a quote that shrinks also shrinks
        // the bubble. A block of 336 x 48 gives 352 x 64; without a quote the fixed 120 x 24 gives
        // 136 x 40.
        const QSize inner = m_quoteMessage && m_quoteSize.isValid() ? m_quoteSize : QSize(120, 24);
        return inner + QSize(2 * Pad, 2 * Pad);
    }

private:
    // Initialised after the base class, so the base constructor cannot reach it through type().
    ItemType m_kind;
};

// A row of the model with its item, laid out at the item's height in a view.
struct Row
{
    // The unique pointer makes a Row movable but not copyable. Tests hold it as a local, so the
    // item is destroyed before cleanup() stops the model it was given.
    std::unique_ptr<QuoteRow> item;
    // A plain index, not a persistent one: it is good only while the model's rows stay as they
    // are, which is why each test uses it straight away.
    QModelIndex index;
    // The rectangle starts at 0,0, so points taken from it can be used as event positions without
    // translation. Its widget pointer is borrowed from the test class.
    QStyleOptionViewItem option;
};

// Builds one event, hands it directly to the item and returns whether the item took it. Nothing is
// queued, so the requests are already recorded when this returns.
bool mouse(ChatMessageItem *item, QAbstractItemModel *model, const QStyleOptionViewItem &option,
           const QModelIndex &index, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    // Follows Qt's own convention: buttons() holds what is down after the event, so a press
    // includes its button and a release no longer does. A move here is a hover, with nothing held.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button);
    // For a move, button() has to be NoButton as well, whatever the caller passed or left at the
    // default.
    QMouseEvent event(type, QPointF(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    return item->processEvent(&event, model, option, index);
}

} // namespace

// What a row does with the pointer: presses, clicks, double clicks and hovering over its parts,
// the requests each sends to its model, the highlight, the send state and the quoted message
// kept current.
class TestMessageInput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each data row of a
    // table. No row, request or cursor shape from one case is therefore expected in the next.
    void init();
    void cleanup();

    void clickRequests_data();
    void clickRequests();
    void avatarPressIsKeptUntilItsClick();
    void doubleClickClearsSelections();
    void hoverCursor_data();
    void hoverCursor();
    void eventsThatAreNotMouseEvents();
    void withoutModelOrWidget();

    void moreRowClick_data();
    void moreRowClick();
    void moreRowHover_data();
    void moreRowHover();

    void highlightFadesTwice();
    void sendResult_data();
    void sendResult();
    void quotedMessageChangedLater_data();
    void quotedMessageChangedLater();

private:
    // A row of the class's conversation (or a one-to-one one) quoting the teacher's message.
    Row makeRow(quint64 talker, ClusterType clusterType = ClusterType::Group,
                ChatMessageItem::ItemType kind = ChatMessageItem::ItemType::Text,
                ChatMsg::SentStatus status = ChatMsg::Sent, ChatMsgType messageType = ChatMsgType::Text);
    // Turns a name from the tables into a point of this particular row, so the tables need no
    // coordinates and follow layout changes.
    QPoint spot(const Row &row, const QString &name) const;
    // The roles recorded since the last clearing, in the order they were sent.
    QList<int> roles() const { return m_rows.model()->roles(); }

    Rows m_rows;
    // Stored in the engine in init(). Rows refer to it by message ID only, never by this pointer.
    ChatMsgPtr m_quoted;
    // Never shown. It serves as the option's widget, the place where a row sets its cursor.
    std::unique_ptr<QWidget> m_view;
};

void TestMessageInput::init()
{
    m_rows.start();
    m_quoted = storedMessage(Teacher, QStringLiteral("Bring the signed forms on Friday."));
    m_view = std::make_unique<QWidget>();
    // The cross is neither of the shapes the hover tests expect, the hand and the arrow. A test
    // can thus tell a row that set the arrow from a row that left the cursor alone.
    m_view->setCursor(Qt::CrossCursor);
}

void TestMessageInput::cleanup()
{
    m_view.reset();
    m_rows.stop();
}

// Message, quote and cluster are settled first, then the item is built, then the index is added,
// and only then is the row measured, because the height needs both the item and the index.
Row TestMessageInput::makeRow(quint64 talker, ClusterType clusterType, ChatMessageItem::ItemType kind,
                              ChatMsg::SentStatus status, ChatMsgType messageType)
{
    ChatMsgPtr msg = message(talker, messageType, QStringLiteral("See above"), status);
    // The one-to-one conversation is always with Student, so a row of that kind made with Student
    // as talker is the partner's message.
    if (clusterType != ClusterType::Group)
        msg->setClusterID(ClusterID(Student, clusterType));
    // Set before the item is built, so the quote is already named when the item is first measured.
    msg->setQuoteMsgID(m_quoted->msgID());
    Row row;
    row.item = std::make_unique<QuoteRow>(msg, m_rows.model(), kind);
    // The name line as the message model answers it: other people's messages in groups.
    row.index = m_rows.add(talker != Me && clusterType != ClusterType::Private);
    // Two passes: the height is asked for with a rectangle of full width and no height, then the
    // real option is built with the answer. The positions of avatar, bubble and icon are later
    // taken from that second rectangle.
    const int h = row.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), row.index).height();
    row.option = optionFor(QRect(0, 0, Width, h));
    // A borrowed pointer; cleanup() resets the view after the test's rows are gone.
    row.option.widget = m_view.get();
    return row;
}

// Computes a place from the row's own geometry, whether or not anything is drawn there. That is
// how the tables can click where the resend icon would be while the message is still being sent.
QPoint TestMessageInput::spot(const Row &row, const QString &name) const
{
    const QuoteRow &item = *row.item;
    if (name == QLatin1String("avatar"))
        return item.avatarRect(row.option).center();
    if (name == QLatin1String("bubble")) // inside the bubble, clear of the quote block
        return item.bubble(row.option, row.index).topLeft() + QPoint(3, 3);
    // Needs a row with a quote, which makeRow always provides. The block starts 8 pixels inside
    // the bubble, so the bubble spot at 3,3 stays outside it.
    if (name == QLatin1String("quote"))
        return item.quoteRect(row.option, row.index).center();
    if (name == QLatin1String("name"))
        return QPoint(item.nameStrip(row.option).left() + 30, item.nameStrip(row.option).center().y());
    if (name == QLatin1String("resend"))
        return item.resendIconRect(row.option, row.index).center();
    if (name == QLatin1String("centre"))
        return row.option.rect.center();
    // Reached by "margin" and by any name not listed above, so a new spot needs its own branch or
    // it silently means the margin.
    return QPoint(5, 5); // the row's top margin
}

// Each table row describes one press and one release, possibly at different spots, with the
// requests of both events joined in one list.
void TestMessageInput::clickRequests_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("clusterType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("messageType");
    QTest::addColumn<bool>("multiSelecting");
    QTest::addColumn<QString>("pressAt");
    QTest::addColumn<QString>("releaseAt");
    QTest::addColumn<int>("button");
    QTest::addColumn<QList<int>>("roles"); // press and release, in order
    QTest::addColumn<bool>("pressTaken");
    QTest::addColumn<bool>("releaseTaken");

    // Enum values travel as int, a type the test tables already know, and clickRequests() casts
    // them back.
    const int group = int(ClusterType::Group);
    const int oneToOne = int(ClusterType::Private);
    const int text = int(ChatMessageItem::ItemType::Text);
    const int unsupported = int(ChatMessageItem::ItemType::Unsupported);
    const int event = int(ChatMessageItem::ItemType::Event);
    const int shielding = int(ChatMessageItem::ItemType::Shielding);
    const int sent = int(ChatMsg::Sent);
    const int sending = int(ChatMsg::Sending);
    const int failed = int(ChatMsg::SendFailed);
    const int plain = int(ChatMsgType::Text);
    const int shielded = int(ChatMsgType::Shielded);
    const int left = int(Qt::LeftButton);
    const int right = int(Qt::RightButton);
    // The press contributes 529 and 530, the release 531. This is the least a left click sends,
    // wherever it lands.
    const QList<int> leftClick{529, 530, 531};
    // A press of another button sends no 530. The middle button case uses this list as well.
    const QList<int> rightClick{529, 531};

    QTest::newRow("avatar click: the sender's information")
        << false << group << text << sent << plain << false << "avatar"
        << "avatar" << left << QList<int>{529, 530, 531, 516} << true << true;
    QTest::newRow("own avatar click: the user's information")
        << true << group << text << sent << plain << false << "avatar"
        << "avatar" << left << QList<int>{529, 530, 531, 516} << true << true;
    // An avatar click needs both ends on the avatar. The press alone is already taken, the release
    // then is not.
    QTest::newRow("press on the avatar, release on the bubble")
        << false << group << text << sent << plain << false << "avatar"
        << "bubble" << left << leftClick << true << false;
    QTest::newRow("press on the bubble, release on the avatar")
        << false << group << text << sent << plain << false << "bubble"
        << "avatar" << left << leftClick << false << false;
    QTest::newRow("bubble click") << false << group << text << sent << plain << false << "bubble"
                                  << "bubble" << left << leftClick << false << false;
    QTest::newRow("name click") << false << group << text << sent << plain << false << "name"
                                << "name" << left << leftClick << false << false;
    QTest::newRow("quote click: left to the row class") << false << group << text << sent << plain << false << "quote"
                                                        << "quote" << left << leftClick << false << false;
    QTest::newRow("margin click") << false << group << text << sent << plain << false << "margin"
                                  << "margin" << left << leftClick << false << false;
    // The press on the icon is not taken; the release there does the work. Compare
    // avatarPressIsKeptUntilItsClick(), where a release on the icon is taken even after a press on
    // the avatar.
    QTest::newRow("resend icon of a failed message")
        << true << group << text << failed << plain << false << "resend"
        << "resend" << left << QList<int>{529, 530, 531, 520} << false << true;
    // Same spot, but only a failed message answers there, so the click falls back to the bare left
    // click list.
    QTest::newRow("the icon's place while the message is sent")
        << true << group << text << sending << plain << false << "resend"
        << "resend" << left << leftClick << false << false;
    QTest::newRow("failed message, bubble click") << true << group << text << failed << plain << false << "bubble"
                                                  << "bubble" << left << leftClick << false << false;
    QTest::newRow("failed message, right click on the icon")
        << true << group << text << failed << plain << false << "resend"
        << "resend" << right << rightClick << false << false;
    QTest::newRow("right click on the bubble: the message menu")
        << false << group << text << sent << plain << false << "bubble"
        << "bubble" << right << QList<int>{529, 531, 521} << false << true;
    QTest::newRow("right click on the quote: the message menu")
        << false << group << text << sent << plain << false << "quote"
        << "quote" << right << QList<int>{529, 531, 521} << false << true;
    QTest::newRow("right click on the own bubble: the message menu")
        << true << group << text << sent << plain << false << "bubble"
        << "bubble" << right << QList<int>{529, 531, 521} << false << true;
    // The member menu needs another person's avatar in a group. The two cases after this one take
    // away one condition each: the group, then the other person.
    QTest::newRow("right click on a member's avatar: the member menu")
        << false << group << text << sent << plain << false << "avatar"
        << "avatar" << right << QList<int>{529, 531, 547} << false << true;
    QTest::newRow("right click on the partner's avatar one-to-one: nothing")
        << false << oneToOne << text << sent << plain << false << "avatar"
        << "avatar" << right << rightClick << false << false;
    QTest::newRow("right click on the own avatar: nothing")
        << true << group << text << sent << plain << false << "avatar"
        << "avatar" << right << rightClick << false << false;
    QTest::newRow("right click on the name: nothing") << false << group << text << sent << plain << false << "name"
                                                      << "name" << right << rightClick << false << false;
    QTest::newRow("middle click on the avatar: nothing")
        << false << group << text << sent << plain << false << "avatar"
        << "avatar" << int(Qt::MiddleButton) << rightClick << false << false;
    // The press on the avatar is still taken for this kind, but the release asks for nothing. The
    // hover table likewise expects no hand over it.
    QTest::newRow("unsupported: avatar click") << false << group << unsupported << sent << plain << false << "avatar"
                                               << "avatar" << left << leftClick << true << false;
    QTest::newRow("unsupported: resend icon") << true << group << unsupported << failed << plain << false << "resend"
                                              << "resend" << left << leftClick << false << false;
    QTest::newRow("unsupported: right click on the bubble")
        << false << group << unsupported << sent << plain << false << "bubble"
        << "bubble" << right << rightClick << false << false;
    QTest::newRow("unsupported: right click on the avatar")
        << false << group << unsupported << sent << plain << false << "avatar"
        << "avatar" << right << rightClick << false << false;
    QTest::newRow("flat row: right click") << false << group << event << sent << plain << false << "centre"
                                           << "centre" << right << rightClick << false << false;

    // While multi-selecting a left click on a sent message ticks it, before anything else.
    QTest::newRow("multi-selecting: avatar click ticks")
        << false << group << text << sent << plain << true << "avatar"
        << "avatar" << left << QList<int>{529, 530, 531, 562} << true << true;
    QTest::newRow("multi-selecting: bubble click ticks")
        << false << group << text << sent << plain << true << "bubble"
        << "bubble" << left << QList<int>{529, 530, 531, 562} << false << true;
    // The tick belongs to the whole row: even the top margin, outside bubble and avatar, counts.
    QTest::newRow("multi-selecting: margin click ticks")
        << true << group << text << sent << plain << true << "margin"
        << "margin" << left << QList<int>{529, 530, 531, 562} << false << true;
    QTest::newRow("multi-selecting: a flat row with a message ticks")
        << false << group << event << sent << plain << true << "centre"
        << "centre" << left << QList<int>{529, 530, 531, 562} << false << true;
    // Only a message with status Sent can be ticked, so this click does no more than outside the
    // mode.
    QTest::newRow("multi-selecting: a message being sent does not")
        << true << group << text << sending << plain << true << "bubble"
        << "bubble" << left << leftClick << false << false;
    // A failed message is not Sent either, so the tick does not apply and the icon keeps its
    // ordinary click.
    QTest::newRow("multi-selecting: a failed message can still be resent")
        << true << group << text << failed << plain << true << "resend"
        << "resend" << left << QList<int>{529, 530, 531, 520} << false << true;
    // The status here is Sent, so it is the shielded state and not the status that rules out the
    // tick. Both the row kind and the message type are set to shielded.
    QTest::newRow("multi-selecting: a shielded message does not")
        << false << group << shielding << sent << shielded << true << "bubble"
        << "bubble" << left << leftClick << false << false;
    QTest::newRow("multi-selecting: right click still asks for the menu")
        << false << group << text << sent << plain << true << "bubble"
        << "bubble" << right << QList<int>{529, 531, 521} << false << true;
}

void TestMessageInput::clickRequests()
{
    QFETCH(bool, own);
    QFETCH(int, clusterType);
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(int, messageType);
    QFETCH(bool, multiSelecting);
    QFETCH(QString, pressAt);
    QFETCH(QString, releaseAt);
    QFETCH(int, button);
    QFETCH(QList<int>, roles);
    QFETCH(bool, pressTaken);
    QFETCH(bool, releaseTaken);
    // The state lives in a process-wide singleton that outlasts the row, so each case sets it
    // explicitly, to false as well as to true, before any event is sent.
    ImSignalObject::instance()->setMultiSelectingState(multiSelecting);
    const Row row = makeRow(own ? Me : Student, ClusterType(clusterType), ChatMessageItem::ItemType(kind),
                            ChatMsg::SentStatus(status), ChatMsgType(messageType));
    const QPoint press = spot(row, pressAt);
    const QPoint release = spot(row, releaseAt);
    // A point outside the row could make the "nothing happens" cases pass for the wrong reason.
    QVERIFY(row.option.rect.contains(press));
    QVERIFY(row.option.rect.contains(release));
    RowsModel *model = m_rows.model();

    const Qt::MouseButton b = Qt::MouseButton(button);
    // Press and release have to go to the same item, because it remembers a press on the avatar
    // between the two events.
    QCOMPARE(mouse(row.item.get(), model, row.option, row.index, QEvent::MouseButtonPress, press, b), pressTaken);
    QCOMPARE(mouse(row.item.get(), model, row.option, row.index, QEvent::MouseButtonRelease, release, b), releaseTaken);
    // Compares the whole list, so an extra request or a changed order fails as well as a missing
    // one.
    QCOMPARE(this->roles(), roles);
    // Every request addresses the row; menus, the sender and the tick carry the release point.
    for (int i = 0; i < model->requests.size(); ++i) {
        QCOMPARE(model->requests.at(i).first, row.index.row());
        const int role = model->requests.at(i).second;
        // The remaining roles must carry an invalid QVariant, not merely a value nobody reads.
        const bool positional = role == LookInfo || role == ShowMenu || role == HeadMenu || role == CheckStateChange;
        QCOMPARE(model->values.at(i), positional ? QVariant(release) : QVariant());
    }
    // The position read as the bool of the information request says: not a card.
    if (roles.contains(LookInfo))
        QCOMPARE(model->values.last().toBool(), false);
}

// Plays several scenes on one item, since the remembered press is state inside it. Requests are
// cleared before each final release, so the comparison sees that release alone: ClearSelecting by
// itself means the press was forgotten, LookInfo after it means it was kept.
void TestMessageInput::avatarPressIsKeptUntilItsClick()
{
    // An own message that failed has both an avatar and a resend icon, which the scenes need
    // together.
    const Row row = makeRow(Me, ClusterType::Group, ChatMessageItem::ItemType::Text, ChatMsg::SendFailed);
    RowsModel *model = m_rows.model();
    auto *item = row.item.get();
    const QPoint avatar = spot(row, QStringLiteral("avatar"));
    const auto press = [&](const QPoint &at) {
        mouse(item, model, row.option, row.index, QEvent::MouseButtonPress, at);
    };
    const auto release = [&](const QPoint &at) {
        return mouse(item, model, row.option, row.index, QEvent::MouseButtonRelease, at);
    };

    // The click uses the press up.
    press(avatar);
    QVERIFY(release(avatar));
    model->clearRequests();
    // Without a remembered press, a release over the avatar is not taken and sends only its
    // leading request.
    QVERIFY(!release(avatar));
    QCOMPARE(roles(), QList<int>{ClearSelecting});

    // A release that asks for nothing forgets the press on the avatar.
    press(avatar);
    release(spot(row, QStringLiteral("bubble")));
    model->clearRequests();
    QVERIFY(!release(avatar));
    QCOMPARE(roles(), QList<int>{ClearSelecting});

    // Another press forgets it too.
    press(avatar);
    press(spot(row, QStringLiteral("bubble")));
    model->clearRequests();
    QVERIFY(!release(avatar));
    QCOMPARE(roles(), QList<int>{ClearSelecting});

    // A release that asks for something else keeps it: the next release on the avatar clicks it.
    press(avatar);
    // The release is taken by the icon and sends its own request, which leaves the remembered
    // press untouched.
    QVERIFY(release(spot(row, QStringLiteral("resend"))));
    model->clearRequests();
    QVERIFY(release(avatar));
    QCOMPARE(roles(), (QList<int>{ClearSelecting, LookInfo}));

    // A release that is no mouse event forgets it.
    press(avatar);
    // Has the type of a release but is not a QMouseEvent, so there is no position or button to
    // read from it.
    QEvent notMouse(QEvent::MouseButtonRelease);
    QVERIFY(!item->processEvent(&notMouse, model, row.option, row.index));
    model->clearRequests();
    QVERIFY(!release(avatar));
    QCOMPARE(roles(), QList<int>{ClearSelecting});
}

void TestMessageInput::doubleClickClearsSelections()
{
    const Row row = makeRow(Student);
    for (const QString &at : {QStringLiteral("avatar"), QStringLiteral("bubble"), QStringLiteral("margin")}) {
        m_rows.model()->clearRequests();
        // A double click sends in one event the two clearing requests that a press and a release
        // send separately, and sends no PressIndex. It is not taken, so it remains open to other
        // handling.
        QVERIFY(
            !mouse(row.item.get(), m_rows.model(), row.option, row.index, QEvent::MouseButtonDblClick, spot(row, at)));
        QCOMPARE(roles(), (QList<int>{ClearSelection, ClearSelecting}));
    }
}

// Uses the same spots as the click table. Where the hand shows, a plain left click asks for
// something; the quote is left out here too, as a row class answers for it itself.
void TestMessageInput::hoverCursor_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("pointing"); // the hand, and the move taken; else the arrow
    const int text = int(ChatMessageItem::ItemType::Text);
    const int unsupported = int(ChatMessageItem::ItemType::Unsupported);
    const int event = int(ChatMessageItem::ItemType::Event);
    const int sent = int(ChatMsg::Sent);
    const int failed = int(ChatMsg::SendFailed);
    QTest::newRow("a member's avatar") << false << text << sent << "avatar" << true;
    QTest::newRow("the own avatar") << true << text << sent << "avatar" << true;
    QTest::newRow("bubble") << false << text << sent << "bubble" << false;
    QTest::newRow("quote: left to the row class") << false << text << sent << "quote" << false;
    QTest::newRow("name") << false << text << sent << "name" << false;
    QTest::newRow("margin") << false << text << sent << "margin" << false;
    QTest::newRow("resend icon of a failed message") << true << text << failed << "resend" << true;
    QTest::newRow("the icon's place while sending") << true << text << int(ChatMsg::Sending) << "resend" << false;
    QTest::newRow("unsupported: avatar") << false << unsupported << sent << "avatar" << false;
    QTest::newRow("unsupported: resend icon") << true << unsupported << failed << "resend" << false;
    QTest::newRow("flat row: the avatar's place") << false << event << sent << "avatar" << false;
}

// One move per fresh row. The view starts with the cross from init(), so an arrow proves that the
// row set it and did not just leave it.
void TestMessageInput::hoverCursor()
{
    QFETCH(bool, own);
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, at);
    QFETCH(bool, pointing);
    const Row row =
        makeRow(own ? Me : Student, ClusterType::Group, ChatMessageItem::ItemType(kind), ChatMsg::SentStatus(status));
    QCOMPARE(mouse(row.item.get(), m_rows.model(), row.option, row.index, QEvent::MouseMove, spot(row, at)), pointing);
    QCOMPARE(m_view->cursor().shape(), pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Hovering must stay silent towards the model; it touches only the cursor.
    QCOMPARE(roles(), QList<int>());
}

void TestMessageInput::eventsThatAreNotMouseEvents()
{
    const Row row = makeRow(Student);
    RowsModel *model = m_rows.model();
    // Clears before sending, so the roles read afterwards belong to this one event.
    const auto send = [&](QEvent::Type type) {
        model->clearRequests();
        QEvent event(type);
        return row.item->processEvent(&event, model, row.option, row.index);
    };
    // Press and release still send their leading requests.
    QVERIFY(!send(QEvent::MouseButtonPress));
    // PressIndex is missing here: it goes with a left press, and a bare QEvent has no button to
    // tell.
    QCOMPARE(roles(), QList<int>{ClearSelection});
    QVERIFY(!send(QEvent::MouseButtonRelease));
    QCOMPARE(roles(), QList<int>{ClearSelecting});
    QVERIFY(!send(QEvent::MouseButtonDblClick));
    QCOMPARE(roles(), (QList<int>{ClearSelection, ClearSelecting}));
    // A move leaves the cursor alone.
    QVERIFY(!send(QEvent::MouseMove));
    // Still the shape from init(). A real move over the row would have set the hand or the arrow.
    QCOMPARE(m_view->cursor().shape(), Qt::CrossCursor);
    for (const QEvent::Type other : {QEvent::HoverMove, QEvent::KeyPress, QEvent::Wheel, QEvent::Leave}) {
        QVERIFY(!send(other));
        QCOMPARE(roles(), QList<int>());
    }
    // A null event is a permitted argument and is answered with false.
    QVERIFY(!row.item->processEvent(nullptr, model, row.option, row.index));
}

void TestMessageInput::withoutModelOrWidget()
{
    Row row = makeRow(Student);
    // The option is changed after makeRow() has measured the row, so the geometry stays the same
    // and only the cursor's target is gone.
    row.option.widget = nullptr;
    const QPoint avatar = spot(row, QStringLiteral("avatar"));
    // No view to set a cursor on: the move is still answered.
    QVERIFY(mouse(row.item.get(), m_rows.model(), row.option, row.index, QEvent::MouseMove, avatar));
    // No model to ask: the click is still taken and nothing breaks.
    QVERIFY(mouse(row.item.get(), nullptr, row.option, row.index, QEvent::MouseButtonPress, avatar));
    // Taken even with nobody to ask: the answer depends on the remembered press and the position,
    // not on the model.
    QVERIFY(mouse(row.item.get(), nullptr, row.option, row.index, QEvent::MouseButtonRelease, avatar));
    // The item was constructed with this very model, yet it stays empty. Requests go to the model
    // passed to processEvent(), and the hover above asks for nothing.
    QCOMPARE(roles(), QList<int>());
}

void TestMessageInput::moreRowClick_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QList<int>>("roles");
    QTest::addColumn<bool>("taken");
    // The row is 600 x 24; "ID_showmore" at 12 px is 81 wide: the text's strip runs from 259 to
    // 340 (halves of 519 taken off both sides), from 5 to 19 (the whole line of the text, inside
    // the margins of 5, with the pixel the missing foot gives back).
    const QPoint onText(300, 12);
    // The edge cases come in pairs, one pixel apart, to pin both ends of the strip: 259 in and 258
    // out, 340 in and 341 out, 5 in and 4 out, 19 in and 20 out.
    const int left = int(Qt::LeftButton);
    QTest::newRow("click on the text: the older page") << onText << left << false << QList<int>{528} << true;
    QTest::newRow("click on the text's first column") << QPoint(259, 12) << left << false << QList<int>{528} << true;
    QTest::newRow("click on the text's last column") << QPoint(340, 12) << left << false << QList<int>{528} << true;
    QTest::newRow("click on the line's top row") << QPoint(300, 5) << left << false << QList<int>{528} << true;
    QTest::newRow("click on the line's bottom row") << QPoint(300, 19) << left << false << QList<int>{528} << true;
    // Loading does not block the click, although the hover table shows the arrow instead of the
    // hand in that state.
    QTest::newRow("click while loading: asked again") << onText << left << true << QList<int>{528} << true;
    QTest::newRow("click left of the text: taken, nothing asked")
        << QPoint(258, 12) << left << false << QList<int>() << true;
    QTest::newRow("click right of the text") << QPoint(341, 12) << left << false << QList<int>() << true;
    QTest::newRow("click in the top margin") << QPoint(300, 4) << left << false << QList<int>() << true;
    QTest::newRow("click in the bottom margin") << QPoint(300, 20) << left << false << QList<int>() << true;
    // Only the left button gets the special treatment. Any miss with it is still taken, while the
    // right button passes to the common handling, which sends 531 and does not take it.
    QTest::newRow("right click: the frame's handling")
        << onText << int(Qt::RightButton) << false << QList<int>{531} << false;
}

void TestMessageInput::moreRowClick()
{
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QFETCH(bool, loading);
    QFETCH(QList<int>, roles);
    QFETCH(bool, taken);
    ChatMessageMoreItem more(m_rows.model());
    if (loading)
        more.startLoading();
    const QModelIndex index = m_rows.add(false);
    QStyleOptionViewItem option = optionFor(QRect(0, 0, Width, more.sizeHint(optionFor(QRect()), index).height()));
    // The points in the table are absolute, so they hold only for a row of this height.
    QCOMPARE(option.rect.height(), 24);
    // Drops whatever building, loading and measuring may have sent, so that only the click is
    // compared.
    m_rows.model()->clearRequests();
    // A release without a press before it: this row, unlike the avatar of a message, needs no
    // remembered press.
    QCOMPARE(mouse(&more, m_rows.model(), option, index, QEvent::MouseButtonRelease, at, Qt::MouseButton(button)),
             taken);
    QCOMPARE(this->roles(), roles);
    if (roles.contains(ShowMore)) {
        // This request carries the number 30, not the release point as the menu requests do.
        QCOMPARE(m_rows.model()->values.last(), QVariant(30));
        QCOMPARE(m_rows.model()->requests.last().first, index.row());
    }
}

void TestMessageInput::moreRowHover_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("pointing");
    QTest::newRow("over the text") << QPoint(300, 12) << false << true;
    QTest::newRow("beside the text") << QPoint(100, 12) << false << false;
    // The move is taken in this case too; only the cursor shape tells that the text is not offered
    // as a link just now.
    QTest::newRow("over the text while loading") << QPoint(300, 12) << true << false;
}

void TestMessageInput::moreRowHover()
{
    QFETCH(QPoint, at);
    QFETCH(bool, loading);
    QFETCH(bool, pointing);
    ChatMessageMoreItem more(m_rows.model());
    if (loading)
        more.startLoading();
    const QModelIndex index = m_rows.add(false);
    QStyleOptionViewItem option = optionFor(QRect(0, 0, Width, 24));
    option.widget = m_view.get();
    // The move is always taken.
    QVERIFY(mouse(&more, m_rows.model(), option, index, QEvent::MouseMove, at, Qt::NoButton));
    QCOMPARE(m_view->cursor().shape(), pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Follows the fade in real time up to about the middle of its first run, then jumps to the end.
// The early part depends on the event loop, so its checks allow a range and not exact values.
void TestMessageInput::highlightFadesTwice()
{
    const QColor start(QStringLiteral("#EAECF0"));
    const Row row = makeRow(Student);
    QuoteRow *item = row.item.get();
    // Must come before playAnimation(): the repaint requests name the row by the index of its last
    // painting.
    paintRow(item, row.index); // the row learns its index
    RowsModel *model = m_rows.model();
    model->clearRequests();

    item->playAnimation();
    // The start colour is in place as soon as the call returns, before any timer has fired.
    QCOMPARE(item->getBgColor(), start);
    QVERIFY(roles().contains(Repaint));
    // Each step repaints the row it was last painted as.
    QTRY_VERIFY(roles().count(Repaint) >= 3);
    // Nothing but repaints of this one row may be sent while the fade runs.
    for (const auto &request : model->requests)
        QCOMPARE(request, qMakePair(row.index.row(), Repaint));
    // Within a fade the background lies between the two colours and is painted so.
    QTest::qWait(750);
    // Some 750 ms into a fade of 1500 ms the colour is roughly half way. The bounds are strict but
    // wide, so a slow machine that is a little late still passes.
    const QColor midway = item->getBgColor();
    QVERIFY2(midway.red() > start.red() && midway.red() < RowBackground.red(), qPrintable(midway.name()));
    QVERIFY2(midway.blue() > start.blue() && midway.blue() < RowBackground.blue(), qPrintable(midway.name()));
    // The top right corner pixel lies outside the bubble and so shows the plain background.
    QCOMPARE(paintRow(item, row.index).image.pixelColor(Width - 1, 0), item->getBgColor());

    // A second call while it runs does not start the fade over.
    item->playAnimation();
    // If the second call had restarted the fade, the colour would be back at the start value here.
    QVERIFY(item->getBgColor() != start);

    // Two fades of 1.5 s, then the row's own colour again; a later call plays it anew.
    auto *animation = item->findChild<QPropertyAnimation *>();
    QVERIFY(animation);
    // Two runs of 1500 ms make 3000 ms.
    QCOMPARE(animation->totalDuration(), 3000);
    // Jumping to the end finishes the animation at once and saves waiting out the second fade.
    animation->setCurrentTime(animation->totalDuration());
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(item->getBgColor(), RowBackground);
    item->playAnimation();
    QCOMPARE(item->getBgColor(), start);
    // Playing again leaves a single animation object under the item, so repeated highlights do not
    // pile up children.
    QCOMPARE(item->findChildren<QPropertyAnimation *>().size(), 1);
}

// A timeout and a refusal must end alike: status SendFailed with a resend icon.
void TestMessageInput::sendResult_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("resendIcon");
    QTest::newRow("sent") << int(ChatEngine::SendAnswer::Succeed) << int(ChatMsg::Sent) << false;
    QTest::newRow("failed") << int(ChatEngine::SendAnswer::Fail) << int(ChatMsg::SendFailed) << true;
    QTest::newRow("timed out") << int(ChatEngine::SendAnswer::TimeOut) << int(ChatMsg::SendFailed) << true;
}

// Takes a message through a real send of the engine: the frames while it is pending, the outcome,
// then the painted icon and its click.
void TestMessageInput::sendResult()
{
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(bool, resendIcon);
    auto *engine = ChatEngine::instance();
    const ChatMsgPtr sending = engine->sendText(Group, QStringLiteral("On my way"));
    QCOMPARE(sending->sentStatus(), ChatMsg::Sending);
    QuoteRow item(sending, m_rows.model());
    // The message model's part: the send result goes to the row of the message.
    const auto settle = [&item](const ChatMsgPtr &msg) {
        // The engine's signals arrive for whichever message was settled, so the row picks out its
        // own by local ID.
        if (msg->localID() == item.constChatMessage()->localID())
            item.changeSendState(msg->sentStatus());
    };
    // The item is the context object of the connections. Qt drops them when it is destroyed, which
    // matters because the engine singleton outlives this local item.
    connect(engine, &ChatEngine::msgSendSuccess, &item, settle);
    connect(engine, &ChatEngine::msgSendFailure, &item, settle);
    connect(engine, &ChatEngine::msgSendTimeout, &item, settle);
    const QModelIndex index = m_rows.add(false);
    // Painted once before the frames are counted, because the loading animation needs an index to
    // send its repaints for.
    paintRow(&item, index); // the row learns its index

    // While it is sent the loading animation repaints the row frame by frame.
    RowsModel *model = m_rows.model();
    model->clearRequests();
    QTRY_VERIFY(roles().count(Repaint) >= 2);
    QCOMPARE(model->requests.first(), qMakePair(index.row(), Repaint));

    model->clearRequests();
    if (answer == int(ChatEngine::SendAnswer::TimeOut))
        QVERIFY(engine->timeOutSend(sending->localID()));
    else
        QVERIFY(engine->completeSend(sending, answer == int(ChatEngine::SendAnswer::Succeed), 7));
    // Reads the status from the message the item holds, which shows that the engine's result has
    // reached the row.
    QCOMPARE(int(item.constChatMessage()->sentStatus()), status);
    // The result itself asks for no repaint (the model announces the row), and the frames stop.
    QCoreApplication::processEvents();
    // Cleared only after pending events have run, so a frame already queued when the result came
    // is not counted as a new one.
    model->clearRequests();
    // The wait runs the event loop, so a loading animation that was still alive would leave a
    // repaint in the list.
    QTest::qWait(300);
    QCOMPARE(roles(), QList<int>());

    // The red disc of the resend icon, clear of its white mark, or the bare row.
    const Painted painted = paintRow(&item, index);
    const QRect resend = item.resendIconRect(painted.option, index);
    // Four pixels in from the left edge at mid height, a point that shows the disc when there is
    // one and the row background when there is none.
    const QColor disc = painted.image.pixelColor(resend.left() + 4, resend.center().y());
    QCOMPARE(disc.name(), resendIcon ? QStringLiteral("#f5484a") : RowBackground.name());
    const QPoint icon = resend.center();
    // The press is not taken in either case. The release is what separates a failed message from a
    // sent one.
    QCOMPARE(mouse(&item, model, painted.option, index, QEvent::MouseButtonPress, icon), false);
    QCOMPARE(mouse(&item, model, painted.option, index, QEvent::MouseButtonRelease, icon), resendIcon);
    QCOMPARE(roles().contains(Resend), resendIcon);
}

void TestMessageInput::quotedMessageChangedLater_data()
{
    QTest::addColumn<QString>("change");
    // The false cases change a second stored message instead, to show that a row reacts to its own
    // quote only.
    QTest::addColumn<bool>("ofTheQuote");
    QTest::addColumn<int>("height");
    // The bubble holds the block and its padding of 8: two lines of text (336 x 48), one line
    // for the recalled (183 x 34) and shielded (180 x 34) forms.
    QTest::newRow("quote recalled") << "recall" << true << 69;
    // Before the change the bubble is 48 + 16 = 64 high in a row of 83, so the row adds 19. With a
    // block of 34 it is 34 + 16 = 50, and 50 + 19 gives 69.
    QTest::newRow("quote shielded") << "shield" << true << 69;
    QTest::newRow("another message recalled") << "recall" << false << 83;
    QTest::newRow("another message shielded") << "shield" << false << 83;
}

// The row is built and painted before the engine changes the quote, so what is tested is the
// update of an existing row, not the first look-up.
void TestMessageInput::quotedMessageChangedLater()
{
    QFETCH(QString, change);
    QFETCH(bool, ofTheQuote);
    QFETCH(int, height);
    // Eighty wide letters fill two lines of the block. A short text would not, and the starting
    // height of 83 would not hold.
    const ChatMsgPtr longQuote = storedMessage(Teacher, QString(80, QLatin1Char('w')));
    const ChatMsgPtr other = storedMessage(Teacher, QStringLiteral("another text"));
    ChatMsgPtr msg = message(Student, ChatMsgType::Text, QStringLiteral("Thanks"));
    msg->setQuoteMsgID(longQuote->msgID());
    QuoteRow item(msg, m_rows.model());
    const QModelIndex index = m_rows.add(false);
    const Painted before = paintRow(&item, index);
    // Fixes the starting height, so the heights in the table can be read as a change or as no
    // change.
    QCOMPARE(before.image.height(), 83);

    m_rows.model()->clearRequests();
    const quint64 target = ofTheQuote ? longQuote->msgID() : other->msgID();
    if (change == QLatin1String("recall"))
        QVERIFY(ChatEngine::instance()->recallMessage(Group, target));
    else
        QVERIFY(ChatEngine::instance()->shieldMessage(Group, target));
    // The row asks for no repaint: it shows the change when it is painted and measured next.
    QCOMPARE(roles(), QList<int>());
    // Measures and paints the same item again. Nothing was passed to it in between, so any
    // difference comes from the quoted message's state in the engine.
    const Painted after = paintRow(&item, index);
    QCOMPARE(after.image.height(), height);
    if (!ofTheQuote) {
        // Pixel for pixel the same, not only the same height.
        QCOMPARE(after.image, before.image);
        return;
    }
    // It paints as a row made now, from the engine's changed record.
    QuoteRow fresh(msg, m_rows.model());
    // The changed message must still be found as a quote; otherwise the new row would show a plain
    // bubble and the comparison would mean little.
    QVERIFY(fresh.quoteMessage());
    QCOMPARE(paintRow(&fresh, index).image, after.image);
    // Needed next to the comparison above, which would also hold if neither row had noticed the
    // change.
    QVERIFY(after.image != before.image);
}

// Supplies main() with an application object and runs the private slots. Because the class is
// declared in a source file, its generated meta-object code has to be included after it.
QTEST_MAIN(TestMessageInput)
#include "tst_messageinput.moc"
