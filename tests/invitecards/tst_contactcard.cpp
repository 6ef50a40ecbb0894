// The contact card: what it paints of the person, and where its clicks lead.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KivChat/carditems/ChatMessageCardItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

// Turns literal JSON into a ChatMessageCardItem, then checks the texts it paints and the role it
// asks of the row model when a mouse button is released over it. make() does the shared work: it
// sizes the row, finds the bubble, paints once and empties the model's request list. Clicks are
// given as offsets from the bubble's bottom right pixel, so the table holds wherever the bubble
// lies in the row. A role of 0 in that table means that no request is expected.
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestContactCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readsThePerson_data();
    void readsThePerson();
    void clicks_data();
    void clicks();
    void longNameIsElided();

private:
    struct Card
    {
        std::unique_ptr<ChatMessageCardItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        QRect bubble;
    };
    // Takes raw text instead of a name and an id, so that broken JSON can be passed in as well.
    Card make(const QString &content);

    Rows m_rows;
    IdTexts m_texts;
};

void TestContactCard::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestContactCard::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestContactCard::init()
{
    m_rows.start();
}

void TestContactCard::cleanup()
{
    m_rows.stop();
}

TestContactCard::Card TestContactCard::make(const QString &content)
{
    Card card;
    card.item = std::make_unique<ChatMessageCardItem>(message(Teacher, ChatMsgType::Card, content), m_rows.model());
    card.index = m_rows.add(false);
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    // Needs the final row height, so it follows the option; the rectangle is in the same
    // coordinates as the clicks.
    card.bubble = card.item->getItemSize(card.option.rect, card.index);
    paintRow(card.item.get(), card.index);
    // Without this, requests made during the first paint would be counted as the click's.
    m_rows.model()->clearRequests();
    return card;
}

void TestContactCard::readsThePerson_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<quint64>("uid");
    QTest::addColumn<QString>("name");
    // False only where the content is no JSON object at all; an object without keys still gets its
    // card label.
    QTest::addColumn<bool>("painted");

    QTest::newRow("number") << R"({"uid":2001,"name":"Amara"})" << quint64(2001) << "Amara" << true;
    QTest::newRow("text") << R"({"uid":"2001","name":"<b>Amara</b>"})" << quint64(2001) << "<b>Amara</b>" << true;
    QTest::newRow("missing keys") << "{}" << quint64(0) << "" << true;
    // A number is not turned into text: the name 7 reads as empty, not as "7".
    QTest::newRow("negative and huge") << R"({"uid":-5,"name":7})" << quint64(0) << "" << true;
    // 1e300 is far above the largest quint64, about 1.8e19, and must be checked before any
    // conversion, as C++ leaves that one undefined.
    QTest::newRow("out of range") << R"({"uid":1e300})" << quint64(0) << "" << true;
    QTest::newRow("not an object") << "[1]" << quint64(0) << "" << false;
    QTest::newRow("not json") << "{\"uid\":" << quint64(0) << "" << false;
}

void TestContactCard::readsThePerson()
{
    QFETCH(QString, content);
    QFETCH(quint64, uid);
    QFETCH(QString, name);
    QFETCH(bool, painted);
    Card card = make(content);
    // The size is fixed and does not depend on the content, so broken messages take up the same
    // room.
    QCOMPARE(card.bubble.size(), QSize(272, 98));
    QCOMPARE(card.item->cardUid(), uid);
    QCOMPARE(card.item->cardName(), name);
    const auto recorder = record(card.item.get(), card.index);
    const QStringList texts = recorder->textStrings();
    // Works both ways: for content that is no object, the label must be absent.
    QCOMPARE(texts.contains(QStringLiteral("ID_ChatMessageCard_Card")), painted);
    // An empty name is skipped, since finding an empty text would say nothing about the person.
    if (painted && !name.isEmpty())
        QVERIFY(texts.contains(name)); // painted as text, never as markup
}

void TestContactCard::clicks_data()
{
    QTest::addColumn<QPoint>("fromBottomRight"); // of the bubble
    // addColumn() and QFETCH need the type known to Qt's meta-type system, hence the declaration
    // above the class.
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<int>("role");

    // The dots' hot spot: 20 x 20, ending 10 px in from the right and 3 px up from the bottom.
    QTest::newRow("on the rightmost dot") << QPoint(13, 11) << Qt::LeftButton << true << int(ChatItemModelRole::ShowMenuRole);
    // With the last pixel counted as 0, the hot spot covers 10 to 29 across and 3 to 22 upwards,
    // so 29 is its first column and 30 already belongs to the card.
    QTest::newRow("hot spot's left edge") << QPoint(29, 11) << Qt::LeftButton << true << int(ChatItemModelRole::ShowMenuRole);
    QTest::newRow("1 px left of it") << QPoint(30, 11) << Qt::LeftButton << true << int(ChatItemModelRole::LookInfoRole);
    QTest::newRow("below it") << QPoint(13, 2) << Qt::LeftButton << true << int(ChatItemModelRole::LookInfoRole);
    QTest::newRow("the middle of the card") << QPoint(136, 49) << Qt::LeftButton << true << int(ChatItemModelRole::LookInfoRole);
    // A negative offset lands 5 px right of the bubble: the release is still consumed but leads
    // nowhere.
    QTest::newRow("outside the bubble") << QPoint(-5, 11) << Qt::LeftButton << true << 0;
    QTest::newRow("middle button") << QPoint(136, 49) << Qt::MiddleButton << false << 0;
}

void TestContactCard::clicks()
{
    QFETCH(QPoint, fromBottomRight);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, consumed);
    QFETCH(int, role);
    Card card = make(R"({"uid":2001,"name":"Amara"})");
    const QPoint pos = card.bubble.bottomRight() - fromBottomRight;
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), button, Qt::NoButton, Qt::NoModifier);
    QCOMPARE(card.item->processEvent(&event, m_rows.model(), card.option, card.index), consumed);
    QList<int> roles = m_rows.model()->roles();
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    // UpdateRole is not filtered out here, so a repaint request caused by the click would fail the
    // comparison.
    QCOMPARE(roles, role ? QList<int>{role} : QList<int>{});
    // The menu gets the click's position. Reading the last value relies on the comparison above,
    // which leaves the function if no request was made.
    if (role == ChatItemModelRole::ShowMenuRole)
        QCOMPARE(m_rows.model()->values.last().toPoint(), pos);
    if (role == ChatItemModelRole::LookInfoRole)
        QCOMPARE(m_rows.model()->values.last(), QVariant(true));
}

void TestContactCard::longNameIsElided()
{
    // The name is pasted into the JSON unescaped, so LongName must hold no quotes or backslashes.
    Card card = make(QStringLiteral(R"({"uid":2001,"name":"%1"})").arg(LongName));
    const auto recorder = record(card.item.get(), card.index);
    bool elided = false;
    // The cut depends on the font, so any text will do that ends in an ellipsis and is otherwise
    // the start of LongName: "Ama…" would match "Amara".
    for (const QString &text : recorder->textStrings())
        elided = elided || (text.endsWith(QChar(0x2026)) && LongName.startsWith(text.chopped(1)));
    QVERIFY(elided);
    QVERIFY(recorder->textStrings().contains(QStringLiteral("ID_ChatMessageCard_Card")));
}

QTEST_MAIN(TestContactCard)
#include "tst_contactcard.moc"
