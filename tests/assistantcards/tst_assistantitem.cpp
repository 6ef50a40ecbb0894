// The assistant message row: its rich text and card, the evaluation foot and its expiry, the
// selection, links, ratings, copy and the conversations they act in.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KivChat/carditems/ChatMessageAssistantItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

#include <QAbstractItemModelTester>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// Builds assistant message rows from JSON contents, puts them into a small list model and checks
// how they are laid out, painted and clicked. A test describes a message with assistantMessage(),
// turns it into a measured and once painted row with make(), and sends mouse events to that row
// through mouse() or clickText(). The results are read from signals of ImSignalObject, tracked
// events, the roles written to the model and the texts and fills a PaintRecorder keeps. Message
// ages count back from the fixed time Now, which init() gives to the engine's clock before each
// test. A row has to come from make() before it can be clicked, because the click helpers use its
// index and its full-height option.
const ClusterID Assistant(900, ClusterType::Assistant);
const ClusterID Course(701, ClusterType::Course);
// A fixed time makes the ages exact: a message can be 86400 seconds old to the second, however
// long the test takes to run.
const QDateTime Now(QDate(2026, 5, 4), QTime(10, 0));

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The time sent is Now less secondsOld, so 24 * 3600 gives 3 May, 10:00. The default of 60 seconds
// keeps the message young enough for an evaluation foot. The content's buttons, links and card
// fields decide what the row shows, and the conversation decides whether clicks act.
ChatMsgPtr assistantMessage(const QJsonObject &content, qint64 secondsOld = 60, const ClusterID &id = Assistant)
{
    ChatMsgPtr msg = message(Teacher, ChatMsgType::Assistant, json(content));
    msg->setClusterID(id);
    msg->setTime(uint(Now.addSecs(-secondsOld).toSecsSinceEpoch()));
    // evaluationFootExpires expects this number again as argument 1 of the rating signal.
    msg->encodeToExtra(QStringLiteral("contentID"), 4400);
    return msg;
}

// Stores a rating as if the user had given it earlier. It is found again by conversation and
// message id, so two messages with different ratings need different ids. Call it before the row is
// made or measured, since the rating changes both the foot and its height. useful is 1 for helpful
// and 0 for unhelpful.
void rate(const ChatMsgPtr &msg, int useful, const QString &conclusion)
{
    auto info = std::make_shared<AssistantEvaluateInfo>();
    info->setClusterId(msg->clusterID());
    info->setMsgId(msg->msgID());
    info->setHaveEvaluated(true);
    info->setUseful(useful);
    info->setConclusion(conclusion);
    ChatEngine::instance()->saveAssistantEvaluateInfo(info);
}

// The rows of a page as the message model answers for them: the row objects, the index of the
// last press and the rows with a selection.
class AssistantRows : public QAbstractListModel
{
public:
    // The model does not own the rows: the Row objects of the running test do. Nothing takes a
    // pointer out when its Row dies, so the list must not be read after that.
    QList<ChatMessageItem *> items;
    // Persistent, so it keeps pointing at the pressed row while others are inserted. It is invalid
    // until a press has been stored.
    QPersistentModelIndex pressed;
    // The roles written through setData, in order and with repeats. make() empties the list, so a
    // test finds just what its own events caused.
    QList<int> roles;

    // The model is a flat list: a valid parent has no children, which QAbstractItemModelTester
    // also expects.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : items.size(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= items.size())
            return QVariant();
        if (role == ChatItemModelRole::ItemRole)
            return QVariant::fromValue(items.at(index.row()));
        // Converted to a plain QModelIndex, because a persistent one would sit in the variant as a
        // different type.
        if (role == ChatItemModelRole::PressedIndexRole)
            return QModelIndex(pressed);
        // Worked out from the rows at each call, in row order, so a changed selection needs no
        // notice to the model.
        if (role == ChatItemModelRole::SelectedTextRowsRole) {
            QModelIndexList rows;
            for (int row = 0; row < items.size(); ++row) {
                if (items.at(row)->hasSelection())
                    rows << this->index(row);
            }
            return QVariant::fromValue(rows);
        }
        return QVariant();
    }
    // Records the role and reports success, but ignores the value and emits no dataChanged. A
    // press is the one write that changes what data() answers.
    bool setData(const QModelIndex &index, const QVariant &, int role) override
    {
        roles << role;
        // The press is written under PressIndexRole and read back under PressedIndexRole, two
        // separate roles.
        if (role == ChatItemModelRole::PressIndexRole)
            pressed = index;
        return true;
    }
    // The insertion is announced around the append, as views and the model tester require. First
    // and last are both the old size: a third row is announced as 2 to 2.
    void add(ChatMessageItem *item)
    {
        beginInsertRows(QModelIndex(), items.size(), items.size());
        items << item;
        endInsertRows();
    }
};

} // namespace

// Qt Test calls init() and cleanup() around each test function and, for a function with a _data
// partner, around each of its data rows. Each of them therefore starts with a fresh model and a
// reset engine.
class TestAssistantItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void evaluationFootExpires_data();
    void evaluationFootExpires();
    void ratedOldMessageShowsTheConclusionAndTheTintedChoice_data();
    void ratedOldMessageShowsTheConclusionAndTheTintedChoice();
    void unhelpfulAloneKeepsItsPlace();
    void longConclusionRaisesTheFoot();
    void cardTitleLines_data();
    void cardTitleLines();
    void cardDescriptionLines_data();
    void cardDescriptionLines();
    void richTextWrapsAt336();
    void linksByType_data();
    void linksByType();
    void releaseAfterDoubleClickIsIgnored();
    void aReleasedDocumentComesBackWithItsPixelsAndSelection();
    void severalRowsAreCopiedWithTheirSenders();
    void actsOnlyInAssistantConversations_data();
    void actsOnlyInAssistantConversations();
    void onlyWebLinksOpenTheHelpCentre_data();
    void onlyWebLinksOpenTheHelpCentre();
    void cardWithButtonsKeepsItsContentAboveTheFoot();

private:
    // One row as a page would hold it. It owns its item, while the model keeps a plain pointer to
    // it, so a Row has to stay alive as long as its model is asked about it. The unique_ptr also
    // makes a Row movable but not copyable.
    struct Row
    {
        std::unique_ptr<ChatMessageAssistantItem> item;
        // A plain index is enough, as rows are only appended and never move.
        QModelIndex index;
        // Its rectangle starts at 0, 0 and has the height the row asked for, so the item's
        // rectangles and the mouse positions share the same coordinates.
        QStyleOptionViewItem option;
    };
    Row make(const ChatMsgPtr &msg);
    void mouse(Row &row, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
    void clickText(Row &row, const QString &text);
    QPoint pointOf(const Row &row, int position) const;
    int heightOf(const ChatMsgPtr &msg);

    // Created in init() and deleted in cleanup(), after the tester that watches it.
    AssistantRows *m_model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Installed as a translator for the whole run, so it is a member that lives until
    // cleanupTestCase() has taken it out again.
    IdTexts m_texts;
};

void TestAssistantItem::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestAssistantItem::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

// The clock is set after the reset, so nothing the reset does can undo the fixed time. Tests such
// as linksByType compare exact numbers of tracked events and so rely on starting with none.
void TestAssistantItem::init()
{
    EngineFixture::reset();
    CoreEngine::instance()->setClock(Now);
    m_model = new AssistantRows;
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model);
}

// The tester refers to the model and goes first. The rows of the test are already gone, as they
// are local to the test function.
void TestAssistantItem::cleanup()
{
    m_tester.reset();
    delete m_model;
    m_model = nullptr;
}

// Takes a row through the steps of a page: create the item, add it to the model, ask for its
// height, then paint it. The item stays at the same heap address when the Row is returned, so the
// pointer in the model remains valid.
TestAssistantItem::Row TestAssistantItem::make(const ChatMsgPtr &msg)
{
    Row row;
    row.item = std::make_unique<ChatMessageAssistantItem>(msg, m_model);
    m_model->add(row.item.get());
    // The row just added is the last one.
    row.index = m_model->index(m_model->rowCount() - 1);
    // The height is not known yet, so the row is measured in a rectangle of full width and no
    // height. The answer goes into the option that painting and clicks use.
    const int h = row.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), row.index).height();
    row.option = optionFor(QRect(0, 0, Width, h));
    paintRow(row.item.get(), row.index);
    // Drops what making and painting the row may have written, so that the tests see the roles of
    // their own events.
    m_model->roles.clear();
    return row;
}

// Measures a message without adding a row: the item is never put into the model, gets an invalid
// index and is gone on return. Tests subtract two such heights to find what one part of the
// content adds.
int TestAssistantItem::heightOf(const ChatMsgPtr &msg)
{
    ChatMessageAssistantItem item(msg, m_model);
    return item.sizeHint(optionFor(QRect(0, 0, Width, 0)), QModelIndex()).height();
}

// Sends a press, double-click or release straight to the item, with no view in between. A drag
// cannot be sent this way, because its move event needs the left button held but no button as its
// cause.
void TestAssistantItem::mouse(Row &row, QEvent::Type type, const QPoint &pos, Qt::MouseButton button)
{
    // On a release the set of held buttons is already empty, as Qt reports the state after the
    // event.
    QMouseEvent event(type, QPointF(pos), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                      Qt::NoModifier);
    row.item->processEvent(&event, m_model, row.option, row.index);
}

// Turns a position in the document's text into a point of the row, by adding up the place in the
// line, the top of the block and the corner of the text rectangle. The row must have been laid
// out, or the block has no lines.
QPoint TestAssistantItem::pointOf(const Row &row, int position) const
{
    // QTextCursor takes a non-const document. It is used here just to find the block, and the text
    // is not changed.
    QTextCursor cursor(const_cast<QTextDocument *>(&row.item->document()));
    cursor.setPosition(position);
    const QTextBlock block = cursor.block();
    // Lines count from the start of their block: position 14 in a block that starts at 10 is
    // looked up as 4.
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    // Two pixels right of the character's left edge and halfway down its line, so the point falls
    // on the character and not on the border with its neighbour.
    const QPointF inBlock(line.cursorToX(position - block.position()) + 2, line.y() + line.height() / 2);
    const QPointF blockTop = row.item->document().documentLayout()->blockBoundingRect(block).topLeft();
    return (inBlock + blockTop).toPoint() + row.item->textRect(row.option, row.index).topLeft();
}

// Clicks the first place where the text occurs, so a link's words should not also appear earlier
// in the message. Press and release share one point, which keeps the click from becoming a drag. A
// text that is not found fails the test and sends no click, but the caller still goes on.
void TestAssistantItem::clickText(Row &row, const QString &text)
{
    const int at = row.item->document().toPlainText().indexOf(text);
    QVERIFY2(at >= 0, qPrintable(text));
    const QPoint pos = pointOf(row, at);
    mouse(row, QEvent::MouseButtonPress, pos);
    mouse(row, QEvent::MouseButtonRelease, pos);
}

// The border lies at 24 * 3600 = 86400 seconds: a message of exactly that age has no foot, while
// one of 86340 seconds still has it.
void TestAssistantItem::evaluationFootExpires_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("foot");

    QTest::newRow("exactly 24 hours") << qint64(24 * 3600) << false;
    QTest::newRow("a minute less") << qint64(24 * 3600 - 60) << true;
    QTest::newRow("new") << qint64(0) << true;
    QTest::newRow("two days") << qint64(48 * 3600) << false;
}

// Compares the same text at the same age with and without buttons, so the difference in height is
// the foot alone: 98 px, or nothing once the message is too old.
void TestAssistantItem::evaluationFootExpires()
{
    QFETCH(qint64, age);
    QFETCH(bool, foot);
    const QJsonObject plain{{QStringLiteral("richContent"), QStringLiteral("Try the help centre")}};
    QJsonObject rated = plain;
    // 1 stands for the helpful button and 2 for the unhelpful one, as unhelpfulAloneKeepsItsPlace
    // shows by sending just the 2.
    rated.insert(QStringLiteral("btnList"), QJsonArray{1, 2});
    const int without = heightOf(assistantMessage(plain, age));
    Row row = make(assistantMessage(rated, age));
    QCOMPARE(row.item->showsEvaluation(), foot);
    QCOMPARE(row.option.rect.height() - without, foot ? 98 : 0);

    // Decided once: the row keeps its foot while it lives, however the clock moves.
    CoreEngine::instance()->advanceClock(3 * 24 * 3600);
    // The new message is now three days old by the clock and still has its foot, while the expired
    // ones do not get theirs back.
    QCOMPARE(row.item->showsEvaluation(), foot);
    // The rectangle is also asked for when there is no foot. A click at that place must then send
    // no rating.
    const QRect helpful = row.item->helpfulRect(row.option, row.index);
    QSignalSpy ratings(ImSignalObject::instance(), &ImSignalObject::signalAssistantRebotEvaluate);
    mouse(row, QEvent::MouseButtonPress, helpful.center());
    mouse(row, QEvent::MouseButtonRelease, helpful.center());
    QCOMPARE(ratings.size(), foot ? 1 : 0);
    if (foot) {
        // Argument 1 is the content id given by assistantMessage(), argument 3 the choice, 1 for
        // helpful.
        QCOMPARE(ratings.at(0).at(1).toULongLong(), quint64(4400));
        QCOMPARE(ratings.at(0).at(3).toInt(), 1);
    }
}

// The helpful tint is nearly transparent, with an alpha of 20 out of 255, and the unhelpful one is
// opaque. The test therefore has to compare colours with their alpha.
void TestAssistantItem::ratedOldMessageShowsTheConclusionAndTheTintedChoice_data()
{
    QTest::addColumn<int>("useful");
    QTest::addColumn<QColor>("chosenFill");

    QTest::newRow("helpful") << 1 << QColor(0, 146, 101, 20);
    QTest::newRow("unhelpful") << 0 << QColor(QStringLiteral("#FAEDED"));
}

// At 72 hours the foot would be long gone, but a stored rating keeps it. The conclusion then
// stands where the question was, the chosen button has its tint and the other one is grey.
void TestAssistantItem::ratedOldMessageShowsTheConclusionAndTheTintedChoice()
{
    QFETCH(int, useful);
    QFETCH(QColor, chosenFill);
    const ChatMsgPtr msg = assistantMessage(
        {{QStringLiteral("richContent"), QStringLiteral("Answer")}, {QStringLiteral("btnList"), QJsonArray{1, 2}}},
        72 * 3600);
    // The rating is stored before the row is made, because the row decides about its foot once.
    rate(msg, useful, QStringLiteral("Thanks"));
    Row row = make(msg);
    QVERIFY(row.item->showsEvaluation());
    PaintRecorder recorder(QSize(Width, row.option.rect.height()));
    {
        // The painter ends with this block, so the recording is complete before it is read.
        QPainter painter(&recorder);
        row.item->paint(&painter, row.option, row.index);
    }
    QVERIFY(recorder.textStrings().contains(QStringLiteral("Thanks")));
    QVERIFY(!recorder.textStrings().contains(QStringLiteral("ID_ASSISTANT_HELPFUL_FORYOU")));
    // Names in the HexArgb form include the alpha: QColor(0, 146, 101, 20) becomes "#14009265".
    // The plain form would drop the 14 and could not tell a tint from a solid colour.
    QStringList fills;
    for (const PaintRecorder::Fill &fill : recorder.fills())
        fills << fill.colour.name(QColor::HexArgb);
    QVERIFY(fills.contains(chosenFill.name(QColor::HexArgb)));
    QVERIFY(fills.contains(QColor(QStringLiteral("#F5F5F5")).name(QColor::HexArgb)));

    // A rated message takes no second rating.
    QSignalSpy ratings(ImSignalObject::instance(), &ImSignalObject::signalAssistantRebotEvaluate);
    // The button that was not chosen, which is where a second rating could come from.
    const QPoint other = (useful ? row.item->unhelpfulRect(row.option, row.index)
                                 : row.item->helpfulRect(row.option, row.index))
                             .center();
    mouse(row, QEvent::MouseButtonPress, other);
    mouse(row, QEvent::MouseButtonRelease, other);
    QCOMPARE(ratings.size(), 0);
}

// With the unhelpful button alone, the row does not move it into the free place on its left or
// right, and the place of the missing button does not react.
void TestAssistantItem::unhelpfulAloneKeepsItsPlace()
{
    Row both = make(assistantMessage(
        {{QStringLiteral("richContent"), QStringLiteral("Answer")}, {QStringLiteral("btnList"), QJsonArray{1, 2}}}));
    Row alone = make(assistantMessage(
        {{QStringLiteral("richContent"), QStringLiteral("Answer")}, {QStringLiteral("btnList"), QJsonArray{2}}}));
    // Both rows have the same text and their options start at the same corner, so the two
    // rectangles can be compared directly.
    QCOMPARE(alone.item->unhelpfulRect(alone.option, alone.index), both.item->unhelpfulRect(both.option, both.index));

    PaintRecorder recorder(QSize(Width, alone.option.rect.height()));
    {
        QPainter painter(&recorder);
        alone.item->paint(&painter, alone.option, alone.index);
    }
    QVERIFY(recorder.textStrings().contains(QStringLiteral("ID_ASSISTANT_UNHELPFUL")));
    QVERIFY(!recorder.textStrings().contains(QStringLiteral("ID_ASSISTANT_HELPFUL")));

    QSignalSpy ratings(ImSignalObject::instance(), &ImSignalObject::signalAssistantRebotEvaluate);
    // helpfulRect still gives a rectangle for the button that is not there, which lets the test
    // click the gap.
    const QPoint helpful = alone.item->helpfulRect(alone.option, alone.index).center();
    mouse(alone, QEvent::MouseButtonPress, helpful);
    mouse(alone, QEvent::MouseButtonRelease, helpful);
    QCOMPARE(ratings.size(), 0);
    const QPoint unhelpful = alone.item->unhelpfulRect(alone.option, alone.index).center();
    mouse(alone, QEvent::MouseButtonPress, unhelpful);
    mouse(alone, QEvent::MouseButtonRelease, unhelpful);
    QCOMPARE(ratings.size(), 1);
    // The choice sent for unhelpful is 0, although its number in btnList is 2.
    QCOMPARE(ratings.at(0).at(3).toInt(), 0);
}

// Checks that the foot grows by the lines the conclusion has beyond the first. The text is built
// to measure, as the number of letters that fill three lines depends on the machine's font.
void TestAssistantItem::longConclusionRaisesTheFoot()
{
    const QJsonObject content{{QStringLiteral("richContent"), QStringLiteral("Answer")},
                              {QStringLiteral("btnList"), QJsonArray{1, 2}}};
    const ChatMsgPtr shortOne = assistantMessage(content);
    rate(shortOne, 1, QStringLiteral("Thanks"));
    const int oneLine = heightOf(shortOne);

    // Has to match the font the row measures the conclusion with, or the expected height would
    // belong to another text size.
    QFont font = QApplication::font();
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    // This item exists to give the bubble's width. Its text rectangle lies 15 px inside the bubble
    // at the sides and 12 px at top and bottom, so adding these gives the bubble back. A text of
    // 300 px means a bubble of 330, and a conclusion box of 330 - 30 = 300.
    ChatMessageAssistantItem probe(shortOne, m_model);
    const QRect bubble = probe.textRect(optionFor(QRect(0, 0, Width, oneLine)), QModelIndex()).adjusted(-15, -12, 15, 12);
    // Three lines of the box the conclusion is measured in.
    QString three;
    // A run of one letter has no spaces to break at, so it wraps just because of TextWrapAnywhere.
    // Letters are added until the box is three lines high.
    while (metrics.boundingRect(QRect(0, 0, bubble.width() - 30, 1000), Qt::TextWrapAnywhere, three).height()
           < 3 * metrics.height())
        three += QLatin1Char('w');
    three.chop(1);
    while (metrics.boundingRect(QRect(0, 0, bubble.width() - 30, 1000), Qt::TextWrapAnywhere, three).height()
           < 3 * metrics.height())
        three += QLatin1Char('w');

    const ChatMsgPtr longOne = assistantMessage(content);
    // With an id of its own, the long rating does not replace the short one.
    longOne->setMsgID(longOne->msgID() + 1);
    rate(longOne, 1, three);
    const int box = metrics.boundingRect(QRect(0, 0, bubble.width() - 30, 1000), Qt::TextWrapAnywhere, three).height();
    // One line is already part of the short row's height. With lines of 16 px and a box of 48, the
    // row has to be 32 px taller.
    QCOMPARE(heightOf(longOne) - oneLine, box - metrics.height());
    // Makes sure the text really took two more lines, so the comparison above cannot pass with two
    // equal heights.
    QVERIFY(box - metrics.height() >= 2 * metrics.height() - 2);
}

// Just a flag is given here, because the title itself has to be measured in the test with the font
// in use.
void TestAssistantItem::cardTitleLines_data()
{
    QTest::addColumn<bool>("wide"); // the title's advance reaches 273 px
    QTest::newRow("below 273 px: one line") << false;
    QTest::newRow("273 px and more: two lines") << true;
}

// Builds titles on both sides of the 273 px border and compares the title's height and the whole
// card's. The text rectangle leaves out 12 px above and below, hence the 24 added to it: a title
// of 18 px gives a card of 172 + 18 + 45 = 235 and a text rectangle of 211.
void TestAssistantItem::cardTitleLines()
{
    QFETCH(bool, wide);
    QFont font;
    font.setPixelSize(15);
    font.setWeight(50);
    const QFontMetrics metrics(font);
    QString title;
    // Stops at the longest run still below 273 px. With letters of 8 px that is 34 of them, 272
    // px, and the wide case adds one more for 280.
    while (metrics.horizontalAdvance(title + QLatin1Char('n')) < 273)
        title += QLatin1Char('n');
    if (wide)
        title += QLatin1Char('n');
    // Checks the premise first, so that a failure further down is about the card and not about the
    // font.
    QVERIFY(wide ? metrics.horizontalAdvance(title) >= 273 : metrics.horizontalAdvance(title) < 273);
    Row row = make(assistantMessage({{QStringLiteral("linkUrl"), QStringLiteral("https://help.example/a")},
                                     {QStringLiteral("title"), title}}));
    // Two lines include the leading between them: with a height of 18 and a leading of 1 that
    // makes 37.
    const int expected = wide ? 2 * metrics.height() + metrics.leading() : metrics.height();
    QCOMPARE(row.item->titleHeight(), expected);
    // Without a description: 172 + title + 45.
    QCOMPARE(row.item->textRect(row.option, row.index).height() + 24, 172 + expected + 45);
}

// The description shows at most two lines. A third paragraph is dropped and leaves "..." at the
// end of the second, and an empty first paragraph still uses up a line.
void TestAssistantItem::cardDescriptionLines_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shown");

    QTest::newRow("three short paragraphs") << "a\nb\nc" << "a\nb...";
    QTest::newRow("two short paragraphs") << "a\nb" << "a\nb";
    QTest::newRow("one") << "a" << "a";
    QTest::newRow("an empty first one") << "\nb" << "\nb";
}

// A message with a linkUrl is shown as a card, and its richContent becomes the description. The
// paragraphs are a letter long, so it is the line count that cuts the text and not the width.
void TestAssistantItem::cardDescriptionLines()
{
    QFETCH(QString, description);
    QFETCH(QString, shown);
    Row row = make(assistantMessage({{QStringLiteral("linkUrl"), QStringLiteral("https://help.example/a")},
                                     {QStringLiteral("title"), QStringLiteral("Guide")},
                                     {QStringLiteral("richContent"), description}}));
    QCOMPARE(row.item->descText(), shown);
}

// A short text keeps its own smaller width, so its bubble can be narrow. The long one is 200
// letters without a space and must still break at 336 px, inside the word.
void TestAssistantItem::richTextWrapsAt336()
{
    Row narrow = make(assistantMessage({{QStringLiteral("richContent"), QStringLiteral("Short")}}));
    QVERIFY(narrow.item->document().textWidth() < 336);
    Row wide = make(assistantMessage({{QStringLiteral("richContent"), QString(200, QLatin1Char('x'))}}));
    QCOMPARE(wide.item->document().textWidth(), 336.0);
    QCOMPARE(wide.item->textRect(wide.option, wide.index).width(), 336);
    QVERIFY(wide.item->document().size().height() > narrow.item->document().size().height());
}

// Ids belong to links by position. With k1 and k2 for three links, the third is sent with an empty
// id, and type 2 sends an empty id for each link even though the ids are there.
void TestAssistantItem::linksByType_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("sentIds"); // for the links "one", "two", "three"

    QTest::newRow("type 1, fewer ids than links") << 1 << QStringList{"k1", "k2"} << QStringList{"k1", "k2", ""};
    QTest::newRow("type 1, every id") << 1 << QStringList{"k1", "k2", "k3"} << QStringList{"k1", "k2", "k3"};
    QTest::newRow("type 2, the ids not read") << 2 << QStringList{"k1", "k2", "k3"} << QStringList{"", "", ""};
}

// Clicks the three links in turn. Both types send the link's words as a message and do not open
// its address, so the help centre signal has to stay silent.
void TestAssistantItem::linksByType()
{
    QFETCH(int, linkType);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, sentIds);
    Row row = make(assistantMessage(
        {{QStringLiteral("richContent"),
          QStringLiteral("Ask <a href=\"https://a/1\">one</a>, <a href=\"https://a/2\">two</a> or "
                         "<a href=\"https://a/3\">three</a>")},
         {QStringLiteral("linkType"), linkType},
         {QStringLiteral("linkIdList"), QJsonArray::fromStringList(ids)}}));
    QCOMPARE(row.item->links().size(), 3);
    QSignalSpy sent(ImSignalObject::instance(), &ImSignalObject::signalSendAssistantText);
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    const QStringList texts{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    for (int i = 0; i < texts.size(); ++i) {
        clickText(row, texts.at(i));
        // One more signal after each click: a link that sent twice or not at all fails at its own
        // step.
        QCOMPARE(sent.size(), i + 1);
        QCOMPARE(sent.at(i).at(0).toString(), texts.at(i));
        QCOMPARE(sent.at(i).at(1).toString(), sentIds.at(i));
    }
    QCOMPARE(help.size(), 0);
    const QList<TrackEvent> clicks = KivTrack::instance()->events(QStringLiteral("ClickOfficialMessage"));
    // Each click is tracked once. The names compared below are the exact texts reported, so a
    // change of wording in the code breaks them.
    QCOMPARE(clicks.size(), 3);
    QCOMPARE(clicks.last().properties.value(QStringLiteral("object_name")).toString(), QStringLiteral("超链接文字"));
    QCOMPARE(clicks.last().properties.value(QStringLiteral("message_type")).toString(), QStringLiteral("文字"));
}

// A double-click selects the whole message, even when it hits a link, and the release that ends it
// must neither follow the link nor be tracked.
void TestAssistantItem::releaseAfterDoubleClickIsIgnored()
{
    Row row = make(assistantMessage({{QStringLiteral("richContent"), QStringLiteral("See <a href=\"https://a/1\">here</a>")},
                                     {QStringLiteral("linkType"), 1}}));
    QSignalSpy sent(ImSignalObject::instance(), &ImSignalObject::signalSendAssistantText);
    const QPoint pos = pointOf(row, row.item->document().toPlainText().indexOf(QStringLiteral("here")));
    mouse(row, QEvent::MouseButtonDblClick, pos);
    QCOMPARE(row.item->selection().toPlainText(), QStringLiteral("See here"));
    mouse(row, QEvent::MouseButtonRelease, pos);
    QCOMPARE(sent.size(), 0);
    QVERIFY(KivTrack::instance()->events(QStringLiteral("ClickOfficialMessage")).isEmpty());

    // After this pause a click counts again. The selection is cleared as well, so the click starts
    // from a plain row.
    QTest::qWait(170);
    row.item->clearSelection();
    clickText(row, QStringLiteral("here"));
    QCOMPARE(sent.size(), 1);
}

// The document can be dropped to save memory and built again when needed. The selection has to
// survive without it, and the new document must give the same picture, selected text and links.
void TestAssistantItem::aReleasedDocumentComesBackWithItsPixelsAndSelection()
{
    Row row = make(assistantMessage(
        {{QStringLiteral("richContent"), QStringLiteral("Open <a href=\"https://a/1\">the guide</a> first")}}));
    const QPoint from = pointOf(row, 0);
    mouse(row, QEvent::MouseButtonPress, from);
    // Built by hand: in a move no button is the cause, while the left one is still held. Going
    // from position 0 to 4 selects the four letters of "Open".
    QMouseEvent drag(QEvent::MouseMove, QPointF(pointOf(row, 4)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    row.item->processEvent(&drag, m_model, row.option, row.index);
    QCOMPARE(row.item->selection().toPlainText(), QStringLiteral("Open"));
    // Taken with the selection in place, so the later comparison covers the highlight too.
    const QImage before = paintRow(row.item.get(), row.index).image;
    QVERIFY(row.item->hasHeavyPart());

    row.item->unloadHeavyPart();
    QVERIFY(!row.item->hasHeavyPart());
    QVERIFY(row.item->hasSelection());
    // This paint happens without a document in memory, so the row has to build it again, and the
    // images must match pixel by pixel.
    QCOMPARE(paintRow(row.item.get(), row.index).image, before);
    QCOMPARE(row.item->selection().toPlainText(), QStringLiteral("Open"));
    QCOMPARE(row.item->links().size(), 1);
}

// Copying from one row takes in the other selected rows, in page order and each under its sender's
// name. The third row is not selected and must be missing.
void TestAssistantItem::severalRowsAreCopiedWithTheirSenders()
{
    Row first = make(assistantMessage({{QStringLiteral("richContent"), QStringLiteral("First answer")}}));
    ChatMsgPtr mine = assistantMessage({{QStringLiteral("richContent"), QStringLiteral("Second")}});
    // For the user's own message the copy has "ID_me" in place of a sender name.
    mine->setTalkerUID(EngineFixture::MyUid);
    Row second = make(mine);
    Row third = make(assistantMessage({{QStringLiteral("richContent"), QStringLiteral("Not selected")}}));
    // A double-click selects a row's whole text. The loop goes over pointers, as a Row cannot be
    // copied.
    for (Row *row : {&first, &second}) {
        const QPoint pos = row->item->textRect(row->option, row->index).center();
        mouse(*row, QEvent::MouseButtonDblClick, pos);
    }
    // The caller owns the returned data. It is asked of the second row, yet the first answer comes
    // first, so the order is that of the rows.
    std::unique_ptr<QMimeData> copied(second.item->createMimeDataFromSelection());
    const QString plain = copied->text();
    QCOMPARE(plain, QStringLiteral("%1:\nFirst answer\nID_me:\nSecond").arg(first.item->getSenderName()));
    // The application's own format carries the same plain text, for places that read that one.
    QCOMPARE(QString::fromUtf8(copied->data(QStringLiteral("ViViro_Desktop_Format"))), plain);
    QVERIFY(QString::fromUtf8(copied->data(QStringLiteral("Kiv_RichEdit_Format"))).contains(QStringLiteral("KivRichEditFormat")));

    // One row alone: no name line.
    second.item->clearSelection();
    // With a single selected row the name line is left out, so the bare text can be pasted.
    std::unique_ptr<QMimeData> alone(first.item->createMimeDataFromSelection());
    QCOMPARE(alone->text(), QStringLiteral("First answer"));
}

// The same messages are placed in three kinds of conversation. Just the assistant's own may send
// texts, open help or show card details.
void TestAssistantItem::actsOnlyInAssistantConversations_data()
{
    QTest::addColumn<ClusterID>("conversation");
    QTest::addColumn<bool>("acts");

    QTest::newRow("assistant") << Assistant << true;
    QTest::newRow("class") << Group << false;
    QTest::newRow("course") << Course << false;
}

// Tries one click of each kind: a link that sends text, a link that opens help, a card and a
// guidance step. The first three depend on the conversation, the last one does not.
void TestAssistantItem::actsOnlyInAssistantConversations()
{
    QFETCH(ClusterID, conversation);
    QFETCH(bool, acts);
    QSignalSpy sent(ImSignalObject::instance(), &ImSignalObject::signalSendAssistantText);
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    Row text = make(assistantMessage({{QStringLiteral("richContent"), QStringLiteral("<a href=\"https://a/1\">Send</a> "
                                                                                     "<a href=\"https://a/2\">Open</a>")},
                                      {QStringLiteral("linkType"), 1}},
                                     60, conversation));
    clickText(text, QStringLiteral("Send"));
    // Without a linkType, a link opens the help centre and sends no text.
    Row helpRow = make(assistantMessage({{QStringLiteral("richContent"), QStringLiteral("<a href=\"https://a/2\">Open</a>")}},
                                        60, conversation));
    clickText(helpRow, QStringLiteral("Open"));
    Row card = make(assistantMessage({{QStringLiteral("linkUrl"), QStringLiteral("https://help.example/a")},
                                      {QStringLiteral("title"), QStringLiteral("Guide")}},
                                     60, conversation));
    const QPoint inCard = card.item->textRect(card.option, card.index).center();
    mouse(card, QEvent::MouseButtonPress, inCard);
    // Drops the role the press wrote, so what is found afterwards comes from the release.
    m_model->roles.clear();
    mouse(card, QEvent::MouseButtonRelease, inCard);
    QCOMPARE(sent.size(), acts ? 1 : 0);
    QCOMPARE(help.size(), acts ? 1 : 0);
    QCOMPARE(m_model->roles.contains(ChatItemModelRole::ViewAssistantDetailsRole), acts);
    if (acts)
        QCOMPARE(help.at(0).at(2).toString(), QStringLiteral("https://a/2"));

    // Guidance steps keep working wherever they come.
    Row guide = make(assistantMessage(
        {{QStringLiteral("richContent"), QStringLiteral("<a href=\"https://a/3\">Start</a>")},
         {QStringLiteral("userGuidanceInfo"),
          QJsonObject{{QStringLiteral("step"), 1}, {QStringLiteral("LMSUrl"), QStringLiteral("https://lms/x")},
                      {QStringLiteral("courseId"), 77}}}},
        60, conversation));
    clickText(guide, QStringLiteral("Start"));
    const QList<UserGuidanceHelper::Step> steps = UserGuidanceHelper::getInstance()->steps();
    // One step in each kind of conversation, so the helper's list has to be empty when a data row
    // starts.
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0).step, 1);
    QCOMPARE(steps.at(0).lmsUrl, QStringLiteral("https://lms/x"));
    QCOMPARE(steps.at(0).courseId, quint64(77));
}

// Just http and https addresses open. Local files, scripts and addresses without a scheme do
// nothing when clicked.
void TestAssistantItem::onlyWebLinksOpenTheHelpCentre_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opens");

    QTest::newRow("https") << "https://help.example/page" << true;
    QTest::newRow("http") << "http://help.example/page" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("relative") << "page.html" << false;
}

// The address is escaped for HTML before it goes into the attribute, so a quote or ampersand in a
// new data row could not break the link.
void TestAssistantItem::onlyWebLinksOpenTheHelpCentre()
{
    QFETCH(QString, href);
    QFETCH(bool, opens);
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    Row row = make(assistantMessage(
        {{QStringLiteral("richContent"), QStringLiteral("<a href=\"%1\">Open</a>").arg(href.toHtmlEscaped())}}));
    clickText(row, QStringLiteral("Open"));
    QCOMPARE(help.size(), opens ? 1 : 0);
}

// A card that also has rating buttons must keep its details line above the foot. The check reads
// the places where both texts were really painted, in the coordinates of the same painter.
void TestAssistantItem::cardWithButtonsKeepsItsContentAboveTheFoot()
{
    const QJsonObject card{{QStringLiteral("linkUrl"), QStringLiteral("https://help.example/a")},
                           {QStringLiteral("title"), QStringLiteral("Guide")},
                           {QStringLiteral("richContent"), QStringLiteral("Read this")}};
    QJsonObject rated = card;
    rated.insert(QStringLiteral("btnList"), QJsonArray{1, 2});
    Row row = make(assistantMessage(rated));
    PaintRecorder recorder(QSize(Width, row.option.rect.height()));
    {
        QPainter painter(&recorder);
        row.item->paint(&painter, row.option, row.index);
    }
    const PaintRecorder::Text details = recorder.find(QStringLiteral("ID_Assistant_ViewDetails"));
    const PaintRecorder::Text prompt = recorder.find(QStringLiteral("ID_ASSISTANT_HELPFUL_FORYOU"));
    // Both texts have to be found first, as comparing the rectangle of a missing text would prove
    // nothing.
    QVERIFY(!details.text.isEmpty());
    QVERIFY(!prompt.text.isEmpty());
    QVERIFY(details.rect.bottom() < prompt.rect.top());
}

// Supplies main(). The moc output is included after it because the class with Q_OBJECT is declared
// in this .cpp file.
QTEST_MAIN(TestAssistantItem)
#include "tst_assistantitem.moc"
