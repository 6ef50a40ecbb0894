// The micro-lecture share card: what it reads, its height by the title's width, the detail page
// a click opens, the cover and the collection tag.
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KivChat/textitems/ChatMessageMicrolectureShareItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// Builds a share sent by Teacher. The fixed ids 7001 and 88 come back in readsTheShare() and in
// the query that clicks() expects, so they have to change together.
ChatMsgPtr shareMessage(const QString &title, bool collection = false, const QString &uuid = QString())
{
    // The uid is cast to double because QJsonValue has no constructor for quint64. A double holds
    // whole numbers exactly up to 2^53, so a small test uid survives the trip.
    const QJsonObject content{{QStringLiteral("collectionId"), 7001},
                              {QStringLiteral("lectureId"), 88},
                              {QStringLiteral("authorUid"), double(Teacher)},
                              {QStringLiteral("isCollection"), collection},
                              {QStringLiteral("title"), title}};
    ChatMsgPtr msg = message(Teacher, ChatMsgType::MicrolectureShare,
                             QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    // The cover's key travels in the message's extra data, not in the JSON content. Without a uuid
    // no such entry is written, which is how the tests without a cover get their message.
    if (!uuid.isEmpty())
        msg->encodeToExtra(QStringLiteral("uuid"), uuid);
    return msg;
}

// The longest run of 'i' whose 14-px width is at most limit, and the shortest past it.
QPair<QString, QString> titlesAround(int limit)
{
    // Measures with the application's default font at 14 px instead of assuming a glyph width, so
    // the pair is right on machines with different fonts.
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    QString title;
    // At each step title itself fits and the test looks one character ahead, so the loop ends with
    // the longest title that fits. If a single 'i' were already too wide, title would stay empty.
    while (metrics.boundingRect(title + QLatin1Char('i')).width() <= limit)
        title += QLatin1Char('i');
    return {title, title + QLatin1Char('i')};
}

} // namespace

// Qt Test calls init() and cleanup() around every data row as well as every plain test, so each
// one works on freshly started rows.
class TestMicrolectureShareCard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsTheShare();
    void heightByTitle();
    void clicks_data();
    void clicks();
    void coverAndTag_data();
    void coverAndTag();

private:
    // The items are locals of the test functions and are destroyed before cleanup() stops the rows
    // they were built on.
    Rows m_rows;
};

void TestMicrolectureShareCard::init()
{
    m_rows.start();
}

void TestMicrolectureShareCard::cleanup()
{
    m_rows.stop();
}

void TestMicrolectureShareCard::readsTheShare()
{
    ChatMessageMicrolectureShareItem item(shareMessage(QStringLiteral("Fractions")), m_rows.model());
    QCOMPARE(int(item.type()), int(ChatMessageItem::ItemType::MicrolectureShare));
    QCOMPARE(item.collectionId(), quint64(7001));
    QCOMPARE(item.lectureId(), quint64(88));
    QCOMPARE(item.authorUid(), Teacher);
    QCOMPARE(item.authorName(), TeacherName);
    QVERIFY(!item.isCollection());
    // The recorded strings are joined before the search, so the check holds even if the card draws
    // its title or the author's name in several pieces.
    const std::unique_ptr<PaintRecorder> painted = record(&item, m_rows.add(false));
    QVERIFY(painted->textStrings().join(QString()).contains(QStringLiteral("Fractions")));
    QVERIFY(painted->textStrings().join(QString()).contains(TeacherName));

    // Unknown author: no name, no failure.
    const QJsonObject content{{QStringLiteral("authorUid"), 999999}, {QStringLiteral("title"), QStringLiteral("x")}};
    // This content also lacks both ids and the collection flag, and is indented instead of
    // compact, so the card has to cope with absent fields too.
    ChatMessageMicrolectureShareItem stranger(
        message(Teacher, ChatMsgType::MicrolectureShare, QString::fromUtf8(QJsonDocument(content).toJson())),
        m_rows.model());
    QVERIFY(stranger.authorName().isEmpty());
    // Nothing is compared here: the row only has to get through a paint with an empty author name.
    record(&stranger, m_rows.add(false));
}

void TestMicrolectureShareCard::heightByTitle()
{
    // The two titles differ by one 'i', which pins the switch to the taller card at 184 px: a
    // title of exactly that width still counts as fitting.
    const QPair<QString, QString> titles = titlesAround(184);
    // A probe is a row of the same kind with a stated content size. Comparing size hints with it
    // leaves the margins that the row adds around the content out of the expected values.
    const ProbeItem probe180(shareMessage(titles.first), m_rows.model(), ChatMessageItem::ItemType::MicrolectureShare,
                             QSize(214, 180));
    const ProbeItem probe200(shareMessage(titles.first), m_rows.model(), ChatMessageItem::ItemType::MicrolectureShare,
                             QSize(214, 200));
    const QModelIndex index = m_rows.add(false);
    // The height is 0 because sizeHint() is what is being asked for it; only the width is given.
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, Width, 0));

    ChatMessageMicrolectureShareItem fits(shareMessage(titles.first), m_rows.model());
    QCOMPARE(fits.sizeHint(option, index), probe180.sizeHint(option, index));
    ChatMessageMicrolectureShareItem wide(shareMessage(titles.second), m_rows.model());
    QCOMPARE(wide.sizeHint(option, index), probe200.sizeHint(option, index));
    // Shows that the probes really differ by the 20 px. If they gave equal hints, the two
    // comparisons above would pass for a card that ignores its title.
    QVERIFY(probe200.sizeHint(option, index).height() == probe180.sizeHint(option, index).height() + 20);
}

void TestMicrolectureShareCard::clicks_data()
{
    QTest::addColumn<int>("fromBottom"); // where the click lands, above the card's bottom
    QTest::addColumn<bool>("opens");

    // With a card 180 px high these distances fall at 30, 140, 159 and 170 px from its top. The
    // foot starts at 160, so 21 is the last distance that still opens the page.
    QTest::newRow("on the cover") << 150 << true;
    QTest::newRow("on the title") << 40 << true;
    QTest::newRow("just above the foot") << 21 << true;
    QTest::newRow("in the bottom 20 px") << 10 << false;
}

void TestMicrolectureShareCard::clicks()
{
    QFETCH(int, fromBottom);
    QFETCH(bool, opens);

    // Gives the page address a known host. The two hosts differ, so the check below also shows
    // that the web address is used and not the API one.
    CoreEngine::instance()->setBaseUrls(QStringLiteral("https://web.test"), QStringLiteral("https://api.test"));
    ChatMessageMicrolectureShareItem item(shareMessage(QStringLiteral("Fractions")), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    // The height is asked for first and then put into the option, because the click and the
    // bubble's place both depend on the full row rectangle.
    const int h = item.sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height();
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, Width, h));
    const ProbeItem probe(shareMessage(QStringLiteral("Fractions")), m_rows.model(),
                          ChatMessageItem::ItemType::MicrolectureShare, QSize(214, 180));
    const QRect card = probe.bubble(option, index);

    QSignalSpy pages(ImSignalObject::instance(), &ImSignalObject::openMicrolectureSubWidget);
    // QRect::bottom() is the last row inside the card, so 1 is added to count from the edge
    // itself. The held buttons are NoButton since a release event no longer includes the button
    // let go.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(card.left() + 100, card.bottom() + 1 - fromBottom),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The event counts as handled in the foot too, where no page opens.
    QVERIFY(item.processEvent(&release, m_rows.model(), option, index));
    QCOMPARE(pages.count(), opens ? 1 : 0);
    if (opens) {
        // The count was compared just before and a failed QCOMPARE leaves the function, so first()
        // is not reached with an empty list.
        const QList<QVariant> page = pages.first();
        QCOMPARE(page.at(0).toInt(), 0);
        const QUrl url(page.at(1).toString());
        QCOMPARE(url.host(), QStringLiteral("web.test"));
        QCOMPARE(url.path(), QStringLiteral("/client/pages/microlecture/im/"));
        // The whole query is compared as text, so the order of its parts matters: cid carries the
        // collection id and lid the lecture id.
        QCOMPARE(url.query(), QStringLiteral("routerTo=detail&cid=7001&lid=88"));
        QCOMPARE(page.at(2).toSize(), QSize(972, 376));
        QCOMPARE(page.at(3).toULongLong(), item.constChatMessage()->msgID());
    }
}

void TestMicrolectureShareCard::coverAndTag_data()
{
    QTest::addColumn<bool>("collection");
    QTest::addColumn<QByteArray>("cover"); // what lies under the uuid; empty: nothing

    QImage blue(400, 200, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open for writing before save() can use it; the bytes land in png.
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");

    QTest::newRow("lecture with its cover") << false << png;
    QTest::newRow("collection: tag") << true << png;
    QTest::newRow("no cover: default artwork") << false << QByteArray();
    // Seven bytes that are not empty, so a file is written, but no image can be decoded from it.
    // With collection set, it also shows that the tag does not depend on a cover.
    QTest::newRow("unreadable cover") << true << QByteArray("garbage");
}

void TestMicrolectureShareCard::coverAndTag()
{
    QFETCH(bool, collection);
    QFETCH(QByteArray, cover);

    // The row's name is part of the uuid, so a cover written for one row cannot be found by
    // another, above all by the one that expects none.
    const QString uuid = QStringLiteral("cover-%1").arg(QTest::currentDataTag());
    if (!cover.isEmpty()) {
        const QString path = ChatEngine::instance()->thumbnailPath(uuid);
        // QFile::open() does not create directories, so the folder has to be made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The file is closed at the end of this block, which puts the bytes on disk before the
        // item is built and looks for them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cover);
    }
    ChatMessageMicrolectureShareItem item(shareMessage(QStringLiteral("Fractions"), collection, uuid),
                                          m_rows.model());
    // The size tells the real PNG from the 7 bytes of garbage and from no cover at all, so
    // hasCover() has to mean a decoded picture and not just an existing file.
    QCOMPARE(item.hasCover(), cover.size() > 100);
    const QModelIndex index = m_rows.add(false);
    const std::unique_ptr<PaintRecorder> painted = record(&item, index);
    QCOMPARE(painted->textStrings().contains(QStringLiteral("ID_ChatMessageMicrolectureShare_Collection")),
             false); // drawn into the cached tag picture, not as text of the row
    const Painted image = paintRow(&item, index);
    // This probe serves only to locate the card in the painted image, so its title can be empty.
    const ProbeItem probe(shareMessage(QString()), m_rows.model(), ChatMessageItem::ItemType::MicrolectureShare,
                          QSize(214, 180));
    const QRect card = probe.bubble(image.option, index);
    // A square 4 px inside the card's corner, clear of its edge. Blue has to appear there exactly
    // when the item says it has a cover.
    const QRect coverCorner(card.left() + 4, card.top() + 4, 30, 30);
    QCOMPARE(!colourBounds(image.image, Qt::blue, coverCorner).isEmpty(), item.hasCover());
    // The tag is looked for by its green in a 54 by 14 px area at the top right, since its text
    // does not show up among the recorded strings.
    const QRect tagArea(card.right() - 60, card.top() + 6, 54, 14);
    QCOMPARE(!colourBounds(image.image, QColor(0x00, 0x92, 0x65), tagArea).isEmpty(), collection);
}

QTEST_MAIN(TestMicrolectureShareCard)
#include "tst_microlecturesharecard.moc"
