// The class-homepage card: its height by its texts, the tip for an empty description, and
// where its clicks lead.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KivChat/carditems/ChatMessageClusterHomepageItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// Builds homepage messages from a title and a description and checks how a
// ChatMessageClusterHomepageItem sizes itself, what it paints and which role a click asks of the
// row model. make() sizes the row, takes the bubble from the item and empties the request list, so
// tests see only what they cause themselves. This text is long enough to need more than one line,
// which is what makes the bubble grow. Well-formed content comes from homepageContent(), while the
// broken cases are written out by hand.
const QString LongText = QStringLiteral("A homepage with a great deal to say about the class, its lessons and its "
                                        "projects, far more than one line can hold, and then some more again");

// The class id is written as text and the school id as a number, so reading back 501 and 77 covers
// both forms. Going through QJsonObject also escapes whatever the title or description holds.
QString homepageContent(const QString &title, const QString &description)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("title"), title},
                                                       {QStringLiteral("des"), description},
                                                       {QStringLiteral("classId"), QStringLiteral("501")},
                                                       {QStringLiteral("schoolId"), 77}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

Q_DECLARE_METATYPE(Qt::MouseButton)

class TestHomepageCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void heightByTexts_data();
    void heightByTexts();
    void emptyDescriptionShowsTheTip_data();
    void emptyDescriptionShowsTheTip();
    void clicks_data();
    void clicks();

private:
    // Belongs to one test function, so the item goes before cleanup() stops the rows.
    struct Card
    {
        std::unique_ptr<ChatMessageClusterHomepageItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        QRect bubble;
    };
    Card make(const QString &content);

    Rows m_rows;
    IdTexts m_texts;
};

void TestHomepageCard::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestHomepageCard::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestHomepageCard::init()
{
    m_rows.start();
}

void TestHomepageCard::cleanup()
{
    m_rows.stop();
}

TestHomepageCard::Card TestHomepageCard::make(const QString &content)
{
    Card card;
    card.item = std::make_unique<ChatMessageClusterHomepageItem>(message(Teacher, ChatMsgType::ClusterHomepage, content),
                                                                 m_rows.model());
    card.index = m_rows.add(false);
    // The height follows from the texts, so it is asked for first and the option is then built to
    // fit.
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    // Taken from the finished option: with the height 0 of the first call, the bubble would not
    // match the painted row.
    card.bubble = card.item->getItemSize(card.option.rect, card.index);
    paintRow(card.item.get(), card.index);
    m_rows.model()->clearRequests();
    return card;
}

void TestHomepageCard::heightByTexts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("height");

    // The base height. A long title adds 20 px and a long description 15, independently of each
    // other, so both together give 116 + 20 + 15 = 151.
    QTest::newRow("both short") << "Class 7B" << "Our page" << 116;
    QTest::newRow("long title") << LongText << "Our page" << 136;
    QTest::newRow("long description") << "Class 7B" << LongText << 131;
    QTest::newRow("both long") << LongText << LongText << 151;
}

void TestHomepageCard::heightByTexts()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(int, height);
    Card card = make(homepageContent(title, description));
    // The width stays at 272 whatever the texts; only the height grows.
    QCOMPARE(card.bubble.size(), QSize(272, height));
    QCOMPARE(card.item->classId(), quint64(501));
    QCOMPARE(card.item->schoolId(), quint64(77));
    // The footer text, elided to its width.
    const QString painted = record(card.item.get(), card.index)->textStrings().join(QLatin1Char('|'));
    // Looks for the start of the key only, because the rest may have been cut off.
    QVERIFY2(painted.contains(QStringLiteral("ID_CLUSTER_HOMEPAGE_CRE")), qPrintable(painted));
}

// Four ways to have no usable description, all of which must end in the same tip.
void TestHomepageCard::emptyDescriptionShowsTheTip_data()
{
    QTest::addColumn<QString>("content");

    QTest::newRow("empty") << homepageContent("Class 7B", "");
    QTest::newRow("missing") << R"({"title":"Class 7B"})";
    QTest::newRow("not json") << "{\"title\":";
    // The number 5 is not shown as "5"; a value that is no string counts as none.
    QTest::newRow("wrong type") << R"({"des":5})";
}

void TestHomepageCard::emptyDescriptionShowsTheTip()
{
    QFETCH(QString, content);
    Card card = make(content);
    // The getter itself returns the tip, so the replacement is made before painting and its
    // callers never see the empty text.
    QCOMPARE(card.item->description(), QStringLiteral("ID_CLUSTER_HOMEPAGE_VIEW_HOMEPAGE_TIP"));
    // Joined without a separator, unlike in heightByTexts(), so a key painted in pieces over
    // several lines is still found.
    const QString painted = record(card.item.get(), card.index)->textStrings().join(QString());
    QVERIFY(painted.contains(QStringLiteral("ID_CLUSTER_HOMEPAGE_VIEW")));
}

void TestHomepageCard::clicks_data()
{
    QTest::addColumn<QPoint>("fromBottomRight"); // of the bubble
    QTest::addColumn<int>("role");

    // The menu's hit square: 20 x 20 at the inner area's right, 10 px below the footer's top.
    QTest::newRow("menu icon") << QPoint(22, 11) << int(ChatItemModelRole::ShowMenuRole);
    QTest::newRow("left of the menu") << QPoint(40, 11) << int(ChatItemModelRole::ViewClusterHomepageRole);
    // In a bubble of 272 x 116 this is 71 px from the left and 15 px from the top, so the point
    // depends on the short texts used in clicks().
    QTest::newRow("the title") << QPoint(200, 100) << int(ChatItemModelRole::ViewClusterHomepageRole);
    // 4 px right of the bubble: consumed like the others, but without a request.
    QTest::newRow("outside the bubble") << QPoint(-4, 11) << 0;
}

void TestHomepageCard::clicks()
{
    QFETCH(QPoint, fromBottomRight);
    QFETCH(int, role);
    Card card = make(homepageContent("Class 7B", "Our page"));
    const QPoint pos = card.bubble.bottomRight() - fromBottomRight;
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Holds for every row of the table, so only the recorded role tells a hit from a miss.
    QVERIFY(card.item->processEvent(&event, m_rows.model(), card.option, card.index));
    QList<int> roles = m_rows.model()->roles();
    // Only the clearing of a selection is ignored; any other extra request fails the comparison
    // below.
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    QCOMPARE(roles, role ? QList<int>{role} : QList<int>{});
    // Both roles carry the position of the click, in row coordinates.
    if (role)
        QCOMPARE(m_rows.model()->values.last().toPoint(), pos);
}

QTEST_MAIN(TestHomepageCard)
#include "tst_homepagecard.moc"
