// The message model's data and request roles, the item factory and the row delegate.
#include "EngineFixture.h"
#include "MessageModelFixture.h"
#include "SignalLog.h"

#include <KivChat/carditems/ChatMessageAssistantItem.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCommon/ImSignalObject.h>

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using Kind = ChatMessageItem::ItemType;

// Registers the enum with Qt's meta-type system so that a QVariant can hold it, which the "kind"
// column of factoryTable and its QFETCH need. The macro specialises a Qt template, so it has to
// stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ChatMessageItem::ItemType)

namespace {

// A row with a fixed content size that keeps the events it was handed.
class ProbeRow : public ChatMessageItem
{
public:
    ProbeRow()
        : ChatMessageItem(nullptr)
    {
    }
    ItemType type() const override { return ItemType::Time; }
    // True comes back for a press and false for other events, so a caller that passes the answer
    // on can be told apart from one that returns a constant.
    bool processEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                      const QModelIndex &) override
    {
        events << event->type();
        lastRect = option.rect;
        return event->type() == QEvent::MouseButtonPress;
    }
    QList<QEvent::Type> events;
    QRect lastRect;

protected:
    // Fills exactly the rectangle it is given, so the red pixels in the painted image show where
    // the row was drawn.
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        painter->fillRect(option.rect, Qt::red);
    }
    // The width of 100 does not reach the row's size hint, which takes the option's width; the
    // height of 41 does, and ends up as 60 in delegateHandsTheRowToItsItem.
    QSize contentSize() const override { return QSize(100, 41); }
};

// One row holding a probe item, one holding nothing; keeps the requests made on it.
class ProbeModel : public QAbstractListModel
{
public:
    // A list has no children, so a valid parent gives 0 rows.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The cast makes the variant hold a pointer to the base class, the type that readers of
        // ItemRole ask for. Row 1 falls through to an invalid variant, which is how a row without
        // an item looks to the delegate.
        if (role == ChatItemModelRole::ItemRole && index.row() == 0)
            return QVariant::fromValue(static_cast<ChatMessageItem *>(probe.get()));
        return QVariant();
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The role is noted before the base class is called, because the base class stores nothing
        // and returns false. A request therefore counts here although setData reports failure.
        requests << role;
        return QAbstractListModel::setData(index, value, role);
    }
    // The model owns the probe. The pointer handed out by data() is a plain one and is valid only
    // as long as the model lives.
    std::unique_ptr<ProbeRow> probe = std::make_unique<ProbeRow>();
    QList<int> requests;
};

// Sets only the rectangle and the widget; the other fields keep their default values, so two
// options built from the same arguments are alike.
QStyleOptionViewItem optionAt(const QRect &rect, QWidget *widget)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.widget = widget;
    return option;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name without the ending, which then runs once for
// each row of the table. init() and cleanup() surround each of these runs, so no row sees the page
// of the one before.
class TestMsgModelRoles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestRoleEmitsItsOneSignal_data();
    void requestRoleEmitsItsOneSignal();
    void menuHeldBackWhileMultiSelecting();
    void invalidIndexDoesNothing();
    void updateRoleRepaintsTheRow();
    void pressedIndexIsKept();
    void senderNameRole_data();
    void senderNameRole();
    void selectedTextRowsWithoutSelection();
    void selectedTextRowsListAssistantRows();
    void dataOutsideTheRows();
    void factoryTable_data();
    void factoryTable();
    void recalledMessageIsAnUndoneRow();
    void classNoticeGetsThePage();
    void remadeRowKeepsItsTick_data();
    void remadeRowKeepsItsTick();
    void clearedTicksStayCleared();
    void delegateHandsTheRowToItsItem();
    void delegateWithoutItem();
    void moreRowClickAsksForOlderMessages();

private:
    // Opens the class with a message of the peer, one of the user and a Time row first.
    void openSmallClass();

    // Made in init() and destroyed in cleanup(), so pointers to its model or items must not be
    // kept from one test to the next.
    std::unique_ptr<Page> m_page;
};

void TestMsgModelRoles::init()
{
    // The school is added before the page is built, so the page starts with that data already in
    // place.
    addSchool();
    m_page = std::make_unique<Page>();
}

void TestMsgModelRoles::cleanup()
{
    // This state sits on a shared object that outlives the page. Without the reset, a test that
    // ends while selecting, or fails halfway, would pass the state on to the next one.
    ImSignalObject::instance()->setMultiSelectingState(false);
    m_page.reset();
}

// Leaves the rows the callers count on: 0 is the Time row, 1 is message 10001 of the peer and 2 is
// message 10002 of the user. Both messages are stored before the conversation is opened. A failed
// QCOMPARE in here returns from this helper only, so the calling test still goes on to its own
// checks.
void TestMsgModelRoles::openSmallClass()
{
    store(text(Group, 10001));
    store(text(Group, 10002, EngineFixture::MyUid));
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Text 10001", "Text 10002"}));
}

// Pairs each role number with the name of the signal it must fire; an empty name means that no
// signal may come. The numbers are written out rather than taken from the enum, so renumbering a
// role makes a row fail. 513 and 260 lie below the first signalling role, 514, while 565 and 600
// lie above the last one, 564.
void TestMsgModelRoles::requestRoleEmitsItsOneSignal_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("fired");

    const QList<QPair<int, const char *>> table = {
        {514, "editInfo"},
        {515, "invitation"},
        {516, "lookInfo"},
        {517, "transmit"},
        {518, "enterClassroom"},
        {519, "previewImage"},
        {520, "resend"},
        {521, "showMenu"},
        {522, ""},
        {527, ""},
        {528, ""}, // the model loads older messages itself
        {529, ""},
        {530, ""},
        {531, ""},
        {532, "fileUpload"},
        {533, "fileCancelUpload"},
        {534, "fileDownload"},
        {535, "fileCancelDownload"},
        {536, "fileReDownload"},
        {537, "fileSaveToCloud"},
        {538, ""},
        {543, ""},
        {544, "fileOpen"},
        {545, "filePreview"},
        {546, "undoneEdit"},
        {547, "headMenu"},
        {548, "verify"},
        {549, ""}, // the other voice rows stop
        {550, "enterFreeMeeting"},
        {551, "enterMeeting"},
        {552, "viewNoticeDetails"},
        {553, "viewAssistantDetails"},
        {554, ""},
        {559, ""},
        {560, "remindStudentNotice"},
        {561, "viewQuoteMessage"},
        {562, "itemCheckStateChange"},
        {563, "viewClusterHomepage"},
        {564, "fraudComplaints"},
        {565, ""},
        {600, ""},
        {260, ""},
        {513, ""},
    };
    for (const auto &entry : table)
        QTest::newRow(qPrintable(QString::number(entry.first))) << entry.first << QString::fromLatin1(entry.second);
}

void TestMsgModelRoles::requestRoleEmitsItsOneSignal()
{
    QFETCH(int, role);
    QFETCH(QString, fired);
    openSmallClass();
    ChatMsgViewModel *model = m_page->model();
    // The log is attached after the conversation is open, so signals sent while opening it are not
    // counted.
    SignalLog log(model, QAbstractListModel::staticMetaObject);

    const QModelIndex row = model->index(1);
    // setData answers false for every role in the table, also when a signal was fired. The return
    // value therefore says nothing about whether the request was carried out.
    QVERIFY(!model->setData(row, QPoint(7, 9), role));
    // Compares the whole list of fired signals, so a second signal beside the expected one fails
    // too. A mismatch leaves the test here, which means that first() below finds at least one
    // emission.
    QCOMPARE(log.fired(), fired);
    if (!fired.isEmpty()) {
        // Holds the arguments of the first emission. Signals that have no arguments, or whose
        // first one is not an index, are checked by name only.
        const QList<QVariant> args = log.spy(fired)->first();
        // Signals with an index carry it unchanged.
        if (!args.isEmpty() && args.first().canConvert<QModelIndex>())
            QCOMPARE(args.first().value<QModelIndex>(), row);
    }
}

// Multi-selection holds back the row's menu but not the head menu. The log is not emptied between
// the steps, so its text grows: it is empty after the blocked request, then "headMenu", and
// "headMenu, showMenu" once selecting is off. The last text also shows that the blocked request
// was dropped and not delivered later.
void TestMsgModelRoles::menuHeldBackWhileMultiSelecting()
{
    openSmallClass();
    ChatMsgViewModel *model = m_page->model();
    SignalLog log(model, QAbstractListModel::staticMetaObject);
    model->setMultiSelecting(true);
    model->setData(model->index(1), QPoint(5, 6), ChatItemModelRole::ShowMenuRole);
    QCOMPARE(log.fired(), QString());
    model->setData(model->index(1), QPoint(5, 6), ChatItemModelRole::HeadMenuRole);
    QCOMPARE(log.fired(), QStringLiteral("headMenu"));
    // Argument 0 is the index, and argument 1 is the point that was given to setData as its value.
    QCOMPARE(log.spy(QStringLiteral("headMenu"))->first().at(1).toPoint(), QPoint(5, 6));

    model->setMultiSelecting(false);
    model->setData(model->index(1), QPoint(5, 6), ChatItemModelRole::ShowMenuRole);
    QCOMPARE(log.fired(), QStringLiteral("headMenu, showMenu"));
    QCOMPARE(log.spy(QStringLiteral("showMenu"))->first().at(1).toPoint(), QPoint(5, 6));
}

void TestMsgModelRoles::invalidIndexDoesNothing()
{
    openSmallClass();
    ChatMsgViewModel *model = m_page->model();
    SignalLog log(model, QAbstractListModel::staticMetaObject);
    // Repaint requests are watched with a spy of their own, so that a role which only repaints
    // would be noticed as well.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    for (int role : {513, 516, 521, 547, 562})
        QVERIFY(!model->setData(QModelIndex(), QPoint(1, 1), role));
    QCOMPARE(log.fired(), QString());
    QCOMPARE(changed.count(), 0);
}

void TestMsgModelRoles::updateRoleRepaintsTheRow()
{
    openSmallClass();
    ChatMsgViewModel *model = m_page->model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // The row is repainted although the answer is false. The two indexes checked below are the
    // first and last changed rows; both being row 2 means that just this one row is redrawn.
    QVERIFY(!model->setData(model->index(2), 0, ChatItemModelRole::UpdateRole));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), model->index(2));
    QCOMPARE(changed.first().at(1).value<QModelIndex>(), model->index(2));
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{Qt::DisplayRole});

    // With no text or assistant row, clearing the selection repaints nothing; neither does a
    // sticker's visibility on a row that shows no sticker.
    ChatMsg event = text(OtherGroup, 10001);
    // Turns the text message into an Event, so that the conversation opened next has no row with
    // selectable text and none with a sticker.
    event.setType(ChatMsgType::Event);
    store(event);
    m_page->open(OtherGroup);
    QCOMPARE(rows(model), (QStringList{"Time", "Event 10001"}));
    // Drops what the change of conversation itself reported, so the count at the end covers only
    // the three requests that follow.
    changed.clear();
    model->setData(model->index(1), true, ChatItemModelRole::EmotionVisibleRole);
    model->setData(model->index(1), QVariant(), ChatItemModelRole::ClearSelectionRole);
    model->setData(model->index(1), QVariant(), ChatItemModelRole::ClearSelectingStateRole);
    QCOMPARE(changed.count(), 0);
}

// The pressed index belongs to the whole model, not to a row: it is set through row 2 and read
// back through row 0. Before the first press the answer is an invalid index.
void TestMsgModelRoles::pressedIndexIsKept()
{
    openSmallClass();
    ChatMsgViewModel *model = m_page->model();
    QVERIFY(!model->index(0).data(ChatItemModelRole::PressedIndexRole).value<QModelIndex>().isValid());
    model->setData(model->index(2), QVariant(), ChatItemModelRole::PressIndexRole);
    QCOMPARE(model->index(0).data(ChatItemModelRole::PressedIndexRole).value<QModelIndex>(), model->index(2));
}

// The "shown" list has one entry per row of the opened conversation: first the Time row, then the
// message. Only a message from another member of a class shows a name, which gives {false, true};
// the user's own messages and one-to-one chats give false for both rows.
void TestMsgModelRoles::senderNameRole_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<QList<bool>>("shown");
    QTest::newRow("class, another member") << Group << Peer << QList<bool>{false, true};
    QTest::newRow("class, the user") << Group << EngineFixture::MyUid << QList<bool>{false, false};
    QTest::newRow("one-to-one") << Friend << Peer << QList<bool>{false, false};
}

void TestMsgModelRoles::senderNameRole()
{
    QFETCH(ClusterID, id);
    QFETCH(quint64, talker);
    QFETCH(QList<bool>, shown);
    store(text(id, 10001, talker));
    m_page->open(id);
    QList<bool> answers;
    // One answer is collected per row, so comparing the lists also fails when the conversation has
    // more or fewer than two rows.
    for (int row = 0; row < m_page->model()->rowCount(); ++row)
        answers << m_page->model()->index(row).data(ChatItemModelRole::ShowSenderNameRole).toBool();
    QCOMPARE(answers, shown);
}

void TestMsgModelRoles::selectedTextRowsWithoutSelection()
{
    openSmallClass();
    const QVariant selected = m_page->model()->index(0).data(ChatItemModelRole::SelectedTextRowsRole);
    // Needed before the comparison below: value() gives an empty list for an invalid variant too,
    // so a role that is not answered at all would otherwise pass as "nothing selected".
    QVERIFY(selected.canConvert<QModelIndexList>());
    QCOMPARE(selected.value<QModelIndexList>(), QModelIndexList());
}

void TestMsgModelRoles::selectedTextRowsListAssistantRows()
{
    ChatMsg answer = text(Group, 10001);
    answer.setType(ChatMsgType::Assistant);
    // Both the type and the original type are set, so the message counts as an assistant answer
    // whichever of the two is read.
    answer.setOriginnalType(ChatMsgType::Assistant);
    answer.setContent(QStringLiteral("{\"richContent\":\"An answer to copy\"}"));
    store(answer);
    store(text(Group, 10002, EngineFixture::MyUid));
    m_page->open(Group);
    ChatMsgViewModel *model = m_page->model();
    const QModelIndex index = model->index(1);
    // ItemRole gives a pointer to the base class. The cast yields null if the row was made as
    // another kind, and the check below stops the test before it is used.
    auto *row = qobject_cast<ChatMessageAssistantItem *>(index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
    QVERIFY(row);
    QStyleOptionViewItem option;
    // The height starts at 0 because it depends on the width: the item is first asked for its
    // height at the page's width, and only then is the rectangle complete enough to locate the
    // text in it.
    option.rect = QRect(0, 0, PageWidth, 0);
    option.rect.setHeight(row->sizeHint(option, index).height());
    const QPoint inText = row->textRect(option, index).center();
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(inText), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The double click lands in the middle of the text and selects the whole answer, not just the
    // word under the pointer, as the next comparison shows.
    QVERIFY(row->processEvent(&doubleClick, model, option, index));
    QCOMPARE(row->selection().toPlainText(), QStringLiteral("An answer to copy"));
    // Asked through row 0, the role answers for the whole model. Only row 1 is listed, since
    // nothing is selected in the user's message in row 2.
    QCOMPARE(model->index(0).data(ChatItemModelRole::SelectedTextRowsRole).value<QModelIndexList>(),
             QModelIndexList{index});
}

void TestMsgModelRoles::dataOutsideTheRows()
{
    openSmallClass();
    ChatMsgViewModel *model = m_page->model();
    QVERIFY(!model->data(QModelIndex(), ChatItemModelRole::ItemRole).isValid());
    // The model has no display text for a row. What is drawn comes from the item behind ItemRole,
    // so a plain text view would show nothing here.
    QVERIFY(!model->index(1).data(Qt::DisplayRole).isValid());
    // UpdateRole is a request made through setData; reading it gives an invalid variant.
    QVERIFY(!model->index(1).data(ChatItemModelRole::UpdateRole).isValid());
}

// Maps message type numbers to the kind of item the factory makes for them. 7 and 109 both become
// an Event row. The loop at the end lists numbers without an item of their own, among them gaps
// such as 5 and 15, 202 just after the last known type, and the negative -3; all of these must
// become Unsupported rows.
void TestMsgModelRoles::factoryTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<ChatMessageItem::ItemType>("kind");
    const QList<QPair<int, Kind>> table = {
        {0, Kind::Text},
        {1, Kind::Image},
        {2, Kind::TempClassroom},
        {3, Kind::Card},
        {4, Kind::Audio},
        {6, Kind::File},
        {7, Kind::Event},
        {8, Kind::Emotion},
        {9, Kind::Homework},
        {10, Kind::TrialClassroom},
        {11, Kind::Mute},
        {12, Kind::Meeting},
        {13, Kind::ClusterCard},
        {14, Kind::Exam},
        {16, Kind::TestPaper},
        {19, Kind::MicrolectureShare},
        {20, Kind::MicrolectureInvite},
        {21, Kind::ClusterNotice},
        {22, Kind::Assistant},
        {23, Kind::LmsActivityCard},
        {24, Kind::ClusterHomepage},
        {103, Kind::Shielding},
        {105, Kind::Sensitive},
        {109, Kind::Event},
        {201, Kind::Survey},
    };
    for (const auto &entry : table)
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(entry.first))) << entry.first << entry.second;
    for (int type : {5, 15, 17, 18, 25, 100, 101, 102, 104, 106, 107, 108, 110, 202, -3})
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type << Kind::Unsupported;
}

void TestMsgModelRoles::factoryTable()
{
    QFETCH(int, type);
    QFETCH(ChatMessageItem::ItemType, kind);
    ChatMsg msg = text(Group, 10001);
    msg.setType(ChatMsgType(type));
    // The content cannot be parsed, so the kind has to follow from the type alone, and kinds that
    // read JSON must still be built from it.
    msg.setContent(QStringLiteral("not JSON {"));
    // The factory's result is owned by the caller here, hence the unique_ptr. No conversation is
    // open at this point, so the factory works without one.
    const std::unique_ptr<ChatMessageItem> item(m_page->model()->CreateChatMessageItem(std::make_shared<ChatMsg>(msg)));
    QCOMPARE(item->type(), kind);

    // These four kinds have creators of their own and are not made from a message, so they are
    // checked beside the table.
    const std::unique_ptr<ChatMessageItem> time(m_page->model()->createTimeItem(timeOf(10001)));
    const std::unique_ptr<ChatMessageItem> more(m_page->model()->createMoreItem());
    const std::unique_ptr<ChatMessageItem> separator(m_page->model()->createSeparatorItem());
    const std::unique_ptr<ChatMessageItem> block(m_page->model()->createBlockItem(0x3060017));
    QCOMPARE((QList<Kind>{time->type(), more->type(), separator->type(), block->type()}),
             (QList<Kind>{Kind::Time, Kind::More, Kind::Separator, Kind::Block}));
}

// The recalled flag goes before the type: 103 would otherwise give a Shielding row and 201 a
// Survey row, as factoryTable shows, but with the flag set each one becomes Undone.
void TestMsgModelRoles::recalledMessageIsAnUndoneRow()
{
    for (int type : {0, 1, 21, 103, 201}) {
        ChatMsg msg = text(Group, 10001);
        msg.setType(ChatMsgType(type));
        msg.setIsUndone(true);
        const std::unique_ptr<ChatMessageItem> item(
            m_page->model()->CreateChatMessageItem(std::make_shared<ChatMsg>(msg)));
        QCOMPARE(item->type(), Kind::Undone);
    }
}

void TestMsgModelRoles::classNoticeGetsThePage()
{
    ChatMsg msg = text(Group, 10001);
    msg.setType(ChatMsgType::ClusterNotice);
    const std::unique_ptr<ChatMessageItem> item(m_page->model()->CreateChatMessageItem(std::make_shared<ChatMsg>(msg)));
    auto *notice = qobject_cast<ChatMessageClusterNoticeItem *>(item.get());
    QVERIFY(notice);
    QCOMPARE(notice->parentWidget(), m_page->widget());

    // A model without a widget above it gives the notice none.
    ChatMsgViewModel bare(nullptr, nullptr);
    const std::unique_ptr<ChatMessageItem> orphan(bare.CreateChatMessageItem(std::make_shared<ChatMsg>(msg)));
    QCOMPARE(qobject_cast<ChatMessageClusterNoticeItem *>(orphan.get())->parentWidget(), nullptr);
}

// "expected" is the Qt::CheckState as an int, which spares registering the enum as a column type.
// Only a tick made while selecting, with selecting still on when the row is remade, comes back as
// Checked.
void TestMsgModelRoles::remadeRowKeepsItsTick_data()
{
    QTest::addColumn<bool>("selecting");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("expected");
    QTest::newRow("ticked while selecting") << true << true << int(Qt::Checked);
    QTest::newRow("not ticked") << true << false << int(Qt::Unchecked);
    QTest::newRow("selection over") << false << true << int(Qt::Unchecked);
}

void TestMsgModelRoles::remadeRowKeepsItsTick()
{
    QFETCH(bool, selecting);
    QFETCH(bool, ticked);
    QFETCH(int, expected);
    openSmallClass();
    m_page->model()->setMultiSelecting(true);
    if (ticked)
        m_page->model()->setMsgCheckState(m_page->item(1)->constChatMessage(), Qt::Checked);
    // For "selection over" this switches selecting off after the tick was made, so the remade row
    // must come back unticked. In the other two cases the value stays true.
    m_page->model()->setMultiSelecting(selecting);
    // A teacher blocks the message: its row is made again.
    QVERIFY(ChatEngine::instance()->shieldMessage(Group, 10001));
    // The item is fetched again, not kept from before, because the row now has another object
    // behind it.
    QCOMPARE(m_page->item(1)->type(), Kind::Shielding);
    QCOMPARE(int(m_page->item(1)->checkState()), expected);
}

void TestMsgModelRoles::clearedTicksStayCleared()
{
    openSmallClass();
    m_page->model()->setMultiSelecting(true);
    m_page->model()->setMsgCheckState(m_page->item(1)->constChatMessage(), Qt::Checked);
    // The tick is put on the item as well as given to the model, so clearing has to deal with both
    // places.
    m_page->item(1)->setItemCheckState(Qt::Checked);
    // A message of another conversation is never ticked here.
    ChatMsg elsewhere = text(OtherGroup, 10002);
    // This message has the same number, 10002, as row 2 of the open class. If ticks were matched
    // by number alone and this one outlived the clearing, row 2 would show it once it is remade.
    m_page->model()->setMsgCheckState(std::make_shared<ChatMsg>(elsewhere), Qt::Checked);

    m_page->model()->clearCheckState();
    QCOMPARE(m_page->item(1)->checkState(), Qt::Unchecked);
    // Selecting is still on, so a remade row would take back any tick the model still remembers.
    // Remaking both rows shows that the model's memory was cleared, not only the items on screen.
    QVERIFY(ChatEngine::instance()->shieldMessage(Group, 10001));
    QVERIFY(ChatEngine::instance()->shieldMessage(Group, 10002));
    QCOMPARE(m_page->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(m_page->item(2)->checkState(), Qt::Unchecked);
}

void TestMsgModelRoles::delegateHandsTheRowToItsItem()
{
    ProbeModel model;
    QWidget widget;
    ChatMsgViewItem delegate(&widget);
    const QModelIndex row = model.index(0, 0);
    // The rectangle is only 10 high while the item asks for 60, so the size hint cannot simply be
    // the height it was given.
    const QStyleOptionViewItem option = optionAt(QRect(0, 40, 600, 10), &widget);

    // The height is the item's: content 41 - 1, with margins 10 and 10; the width the option's.
    QCOMPARE(delegate.sizeHint(option, row), QSize(600, 60));
    QCOMPARE(delegate.sizeHint(option, row), model.probe->sizeHint(option, row));

    QImage image(600, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read from the image.
        QPainter painter(&image);
        delegate.paint(&painter, optionAt(QRect(0, 40, 600, 60), &widget), row);
    }
    // The row covers y from 40 to 99. The point at y 70 lies inside the content and is red, while
    // the one at y 20 lies above the row and must stay white.
    QCOMPARE(image.pixelColor(300, 70), QColor(Qt::red));
    QCOMPARE(image.pixelColor(300, 20), QColor(Qt::white));
    // After being measured and painted, the item knows which index it stands for.
    QCOMPARE(model.probe->itemIndex(), QModelIndex(row));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(delegate.editorEvent(&press, &model, option, row));
    // An event that is not from the mouse goes to the item too, and the item's refusal comes back
    // as false.
    QEvent other(QEvent::FocusIn);
    QVERIFY(!delegate.editorEvent(&other, &model, option, row));
    QCOMPARE(model.probe->events, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::FocusIn}));
    QCOMPARE(model.probe->lastRect, option.rect);
}

void TestMsgModelRoles::delegateWithoutItem()
{
    ProbeModel model;
    QWidget widget;
    ChatMsgViewItem delegate(&widget);
    QStyledItemDelegate styled;
    // QStyledItemDelegate declares editorEvent protected, while the abstract base class has it
    // public; the reference to the base makes the call below possible.
    QAbstractItemDelegate &plain = styled;
    const QModelIndex row = model.index(1, 0);
    const QStyleOptionViewItem option = optionAt(QRect(0, 0, 600, 30), &widget);

    QCOMPARE(delegate.sizeHint(option, row), plain.sizeHint(option, row));
    QImage image(600, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Neither a row without an item nor an invalid index may leave a mark: the image must
        // equal an untouched white one.
        delegate.paint(&painter, option, row);
        delegate.paint(&painter, option, QModelIndex());
    }
    QImage blank(600, 30, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    QCOMPARE(image, blank);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(delegate.editorEvent(&press, &model, option, row), plain.editorEvent(&press, &model, option, row));
    // The press was on row 1, so the probe in row 0 must not have received it.
    QVERIFY(model.probe->events.isEmpty());
}

// The item asks for older messages by calling setData on the model with ShowMoreRole, which the
// probe model records. Only the release of the left button does this; a right release is refused
// and leaves no such request.
void TestMsgModelRoles::moreRowClickAsksForOlderMessages()
{
    ProbeModel model;
    ChatMessageMoreItem more(&model);
    QWidget widget;
    const QStyleOptionViewItem option = optionAt(QRect(0, 0, 600, 40), &widget);
    const QModelIndex row = model.index(0, 0);

    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(300, 20), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(!more.processEvent(&right, &model, option, row));
    QVERIFY(!model.requests.contains(ChatItemModelRole::ShowMoreRole));
    QMouseEvent left(QEvent::MouseButtonRelease, QPointF(300, 20), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(more.processEvent(&left, &model, option, row));
    // Exactly one request per click, and the event counts as handled even though this model's
    // setData returns false.
    QCOMPARE(model.requests.count(ChatItemModelRole::ShowMoreRole), 1);
}

// Creates the application object that the widgets in these tests need, then runs the class. The
// moc output is included after it because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TestMsgModelRoles)
#include "tst_msgmodelroles.moc"
