// Sticker rows: stored and downloaded stickers, animation only while in view, frames shared by
// the rows of one sticker, still pictures, oversized and hostile pictures.
#include "LogCapture.h"
#include "MessageItemsFixture.h"
#include "MessageModelFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>

#include <KivChat/mediaitems/ChatMessageEmotionItem.h>
#include <KivChat/mediaitems/StickerFrames.h>
#include <KivChat/mediaitems/StickerMovie.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>

#include <QFile>
#include <QMovie>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// makeGif() gets one of these colours per frame, so the colour found in a painted row tells which
// frame was drawn.
const QColor Red(220, 30, 30);
const QColor Blue(30, 60, 220);
const QColor Green(30, 160, 60);

// Package 3 is fixed here and in addSticker(); the two must agree, or the row looks for a sticker
// nobody added. For 17 the content is {"pkgId":3,"id":17,"name_en":"Wave"}.
QString stickerContent(int id)
{
    return QStringLiteral("{\"pkgId\":3,\"id\":%1,\"name_en\":\"Wave\"}").arg(id);
}

} // namespace

// Each test registers a sticker with the EmotionManager, builds a row for it and then reads the
// row's state, its height or its painted pixels. addSticker() has to come before make(), because a
// row looks up its sticker while it is being built. Most rows stand alone beside an index from
// m_rows; visibilityComesThroughTheModel() uses a real page and model instead.
class TestStickerItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedStickers_data();
    void storedStickers();
    void animationRunsOnlyInView();
    void visibilityComesThroughTheModel();
    void missingStickerIsDownloaded();
    void twoRowsOfOneMissingStickerEachFillOnce();
    void rowsOfOneStickerShareItsFrames();
    void unusablePicturesShowThePlaceholder_data();
    void unusablePicturesShowThePlaceholder();
    void contentWithoutAStickerAsksForNothing();

private:
    // A sticker of key (3, id) with these bytes, on this computer or only on the server.
    void addSticker(int id, const QByteArray &bytes, bool stored);
    std::unique_ptr<ChatMessageEmotionItem> make(int id);
    int heightOf(ChatMessageEmotionItem *item, const QModelIndex &index) const;

    // Gives make() the model its rows are built with. Those rows are locals of the tests, so they
    // are gone before cleanup() stops it.
    Rows m_rows;
    // Shared by all the tests and removed with the test object, so sticker files outlive the test
    // that wrote them.
    QTemporaryDir m_dir;
    // Never reset: a sticker added twice under one id, as 19 is, gets a second file and does not
    // overwrite the first.
    int m_files = 0;
};

// A failure here makes Qt Test skip all the tests, which could not write their stickers without
// the folder.
void TestStickerItem::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestStickerItem::init()
{
    m_rows.start();
}

void TestStickerItem::cleanup()
{
    m_rows.stop();
}

// A failed QVERIFY returns from this helper only; the calling test is marked as failed but runs
// on.
void TestStickerItem::addSticker(int id, const QByteArray &bytes, bool stored)
{
    const QString path = m_dir.filePath(QStringLiteral("sticker-%1.gif").arg(++m_files));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed before the sticker is registered, so that all its bytes are on disk when a row reads
    // them.
    file.close();
    auto item = std::make_shared<EmotionItem>();
    item->setPkgId(3);
    item->setId(id);
    item->setFilePath(path);
    EmotionManager::instance()->addEmotionItem(item, stored);
}

std::unique_ptr<ChatMessageEmotionItem> TestStickerItem::make(int id)
{
    return std::make_unique<ChatMessageEmotionItem>(message(Student, ChatMsgType::Emotion, stickerContent(id)),
                                                    m_rows.model());
}

// The option's rectangle has no height, as the row works out its own. A size hint of 63 gives 63 -
// 20 + 1 = 44, the placeholder's height.
int TestStickerItem::heightOf(ChatMessageEmotionItem *item, const QModelIndex &index) const
{
    // Less the row's margins and the empty foot (-1): the content's height.
    return item->sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height() - 20 + 1;
}

void TestStickerItem::storedStickers_data()
{
    QTest::addColumn<QList<QColor>>("frames");
    QTest::addColumn<bool>("animating");

    QTest::newRow("animated") << QList<QColor>{Red, Blue, Green} << true;
    QTest::newRow("still") << QList<QColor>{Red} << false;
}

// The 120 x 120 picture is larger than the square it is shown in, so the test covers the scaling
// as well as the choice between movie and still.
void TestStickerItem::storedStickers()
{
    QFETCH(QList<QColor>, frames);
    QFETCH(bool, animating);

    addSticker(17, EmotionManager::makeGif(QSize(120, 120), frames), true);
    std::unique_ptr<ChatMessageEmotionItem> item = make(17);
    const QModelIndex index = m_rows.add(false);
    QVERIFY(item->showsSticker());
    QCOMPARE(item->isAnimating(), animating);
    QCOMPARE(heightOf(item.get(), index), 96);
    QCOMPARE(EmotionManager::instance()->recorder().count(QStringLiteral("downloadEmotionItem")), 0);

    // A frame, scaled into the 96 x 96 square; no bubble around it.
    const Painted painted = paintRow(item.get(), index);
    // The movie may stand at any of its frames when painted. Uniting the bounds of all the colours
    // finds the picture whichever frame it was.
    QRect drawn;
    for (const QColor &colour : frames)
        drawn |= colourBounds(painted.image, colour, painted.image.rect());
    // The lower limit leaves two pixels for edges whose colour the scaling has changed.
    QVERIFY2(drawn.width() >= 94 && drawn.width() <= 96, qPrintable(QString::number(drawn.width())));
    // White is searched for up to four pixels outside the picture, where a bubble would show; an
    // empty rectangle means that none was found.
    QCOMPARE(colourBounds(painted.image, QColor(QStringLiteral("#FFFFFF")), drawn.adjusted(-4, -4, 4, 4)), QRect());

    // A still sticker pays no heed to its visibility.
    item->setMoviePlaying(false);
    // Pausing takes effect only on a running movie, so the still one stays at NotRunning and never
    // becomes Paused.
    QCOMPARE(item->movie()->state(), animating ? QMovie::Paused : QMovie::NotRunning);
}

void TestStickerItem::animationRunsOnlyInView()
{
    addSticker(17, EmotionManager::makeGif(QSize(64, 64), {Red, Blue}), true);
    std::unique_ptr<ChatMessageEmotionItem> item = make(17);
    const QModelIndex index = m_rows.add(false);
    paintRow(item.get(), index);
    // Cleared after the painting, so that the role awaited below can only come from a later
    // request.
    m_rows.model()->clearRequests();
    // Each frame asks the model for a repaint.
    QTRY_VERIFY(m_rows.model()->roles().contains(513));

    item->setMoviePlaying(false);
    QCOMPARE(item->movie()->state(), QMovie::Paused);
    const int frame = item->movie()->currentFrameNumber();
    // qWait() keeps the event loop going, so a movie that was not really paused would have the
    // chance to move on.
    QTest::qWait(300);
    QCOMPARE(item->movie()->currentFrameNumber(), frame);

    item->setMoviePlaying(true);
    QCOMPARE(item->movie()->state(), QMovie::Running);
    // Polls instead of waiting a fixed time: with two frames, the first step after resuming
    // already changes the number.
    QTRY_VERIFY(item->movie()->currentFrameNumber() != frame);
}

// Calls no method of the row to pause it: the visibility is set as model data, and the model has
// to hand it on to the right row.
void TestStickerItem::visibilityComesThroughTheModel()
{
    namespace Model = MessageModelFixture;
    Model::addSchool();
    addSticker(17, EmotionManager::makeGif(QSize(64, 64), {Red, Blue}), true);
    ChatMsg sticker = Model::text(Model::Group, 10001);
    sticker.setType(ChatMsgType::Emotion);
    sticker.setContent(stickerContent(17));
    // Stored before the page opens, so that the row is there when the conversation is loaded.
    Model::store(sticker);
    Model::Page page;
    page.open(Model::Group);
    ChatMsgViewModel *model = page.model();
    int row = 0;
    // Searches for the sticker's row by its type, so the test does not depend on which other rows
    // the model shows.
    while (row < model->rowCount() && !qobject_cast<ChatMessageEmotionItem *>(page.item(row)))
        ++row;
    auto *item = qobject_cast<ChatMessageEmotionItem *>(page.item(row));
    QVERIFY(item);
    QVERIFY(item->isAnimating());
    // Scrolled out of view, then back.
    model->setData(model->index(row), false, ChatItemModelRole::EmotionVisibleRole);
    QCOMPARE(item->movie()->state(), QMovie::Paused);
    model->setData(model->index(row), true, ChatItemModelRole::EmotionVisibleRole);
    QCOMPARE(item->movie()->state(), QMovie::Running);
}

// The first checks run before the event loop does, while the row still waits. QTRY_VERIFY then
// lets the download finish, and the same row must grow from 44 to 96 pixels without being built
// again.
void TestStickerItem::missingStickerIsDownloaded()
{
    addSticker(18, EmotionManager::makeGif(QSize(80, 80), {Blue, Red}), false);
    std::unique_ptr<ChatMessageEmotionItem> item = make(18);
    const QModelIndex index = m_rows.add(false);
    QVERIFY(!item->showsSticker());
    QVERIFY(item->isWaitingForDownload());
    QCOMPARE(heightOf(item.get(), index), 44);
    // The whole row: 44 for the placeholder, 20 for the margins, less 1 for the empty foot.
    QCOMPARE(item->sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height(), 63);
    QCOMPARE(EmotionManager::instance()->recorder().count(QStringLiteral("downloadEmotionItem")), 1);

    QTRY_VERIFY(item->showsSticker());
    QVERIFY(!item->isWaitingForDownload());
    QCOMPARE(heightOf(item.get(), index), 96);
    QVERIFY(item->isAnimating());
    const Painted painted = paintRow(item.get(), index);
    // Either colour will do, since the animation may be at its blue or its red frame by now.
    QVERIFY(!(colourBounds(painted.image, Blue, painted.image.rect()) | colourBounds(painted.image, Red, painted.image.rect()))
                 .isEmpty());
}

// Each row asks for the download itself, hence two calls for one sticker, and each must be filled
// in and stop waiting.
void TestStickerItem::twoRowsOfOneMissingStickerEachFillOnce()
{
    addSticker(19, EmotionManager::makeGif(QSize(80, 80), {Green}), false);
    std::unique_ptr<ChatMessageEmotionItem> first = make(19);
    std::unique_ptr<ChatMessageEmotionItem> second = make(19);
    const QModelIndex firstIndex = m_rows.add(false);
    QCOMPARE(EmotionManager::instance()->recorder().count(QStringLiteral("downloadEmotionItem")), 2);
    QTRY_VERIFY(first->showsSticker() && second->showsSticker());

    QVERIFY(!first->isWaitingForDownload() && !second->isWaitingForDownload());

    // The sticker changes on the server and is fetched again: the rows filled in hear none of it.
    addSticker(19, EmotionManager::makeGif(QSize(80, 80), {Red}), false);
    // Only the two ids are set, as they are what names the sticker to fetch.
    auto again = std::make_shared<EmotionItem>();
    again->setPkgId(3);
    again->setId(19);
    EmotionManager::instance()->downloadEmotionItem(again);
    // The two calls of the rows and this one make three.
    QTRY_COMPARE(EmotionManager::instance()->recorder().count(QStringLiteral("downloadEmotionItem")), 3);
    // Gives a late answer time to reach the rows before the picture is checked; without it the
    // test could pass too early.
    QTest::qWait(50);
    const Painted painted = paintRow(first.get(), firstIndex);
    QVERIFY(!colourBounds(painted.image, Green, painted.image.rect()).isEmpty());
    QVERIFY(colourBounds(painted.image, Red, painted.image.rect()).isEmpty());
}

void TestStickerItem::rowsOfOneStickerShareItsFrames()
{
    addSticker(21, EmotionManager::makeGif(QSize(72, 72), {Green, Red, Blue}), true);
    // The count belongs to StickerFrames as a whole and not to a row, so only its growth from here
    // on says anything.
    const int decoded = StickerFrames::decodedFrames();
    std::unique_ptr<ChatMessageEmotionItem> first = make(21);
    const QModelIndex firstIndex = m_rows.add(false);
    std::unique_ptr<ChatMessageEmotionItem> second = make(21);
    const QModelIndex secondIndex = m_rows.add(false);
    // Both movies are paused before the event loop runs again, so they stay at the first frame. If
    // one moved on, its painting would need a second frame and spoil the count.
    first->setMoviePlaying(false);
    second->setMoviePlaying(false);
    // Checked first because two null pointers would also compare equal below.
    QVERIFY(first->movie()->frames());
    QCOMPARE(first->movie()->frames(), second->movie()->frames());

    // The first frame, decoded once at the size on screen, is what both rows draw.
    const Painted one = paintRow(first.get(), firstIndex);
    const Painted other = paintRow(second.get(), secondIndex);
    // Two paintings, one more decoded frame: the second row draws what the first had decoded.
    QCOMPARE(StickerFrames::decodedFrames(), decoded + 1);
    QVERIFY(!colourBounds(one.image, Green, one.image.rect()).isEmpty());
    QCOMPARE(other.image, one.image);
}

// An empty log column means that the test looks for no message in that case.
void TestStickerItem::unusablePicturesShowThePlaceholder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("log");

    // One long side is enough: the width here, the height in the next case.
    QTest::newRow("first frame 700 x 100") << EmotionManager::makeGif(QSize(700, 100), {Red, Blue})
                                           << "sticker frame too large";
    QTest::newRow("first frame 100 x 601") << EmotionManager::makeGif(QSize(100, 601), {Red}) << "too large";
    // A few bytes that declare a picture of gigabytes.
    QByteArray huge = EmotionManager::makeGif(QSize(8, 8), {Red});
    // A GIF keeps its width in bytes 6 and 7 and its height in bytes 8 and 9, low byte first. 0x60
    // 0xEA is 0xEA60, that is 60000, and at four bytes a pixel such a picture would take 14.4 GB.
    // The frame itself still measures 8 x 8.
    huge[6] = char(0x60);
    huge[7] = char(0xEA);
    huge[8] = char(0x60);
    huge[9] = char(0xEA);
    QTest::newRow("declared 60000 x 60000") << huge << QString();
    // The signature is right but nothing valid follows, so recognising the format is not enough to
    // accept the file.
    QTest::newRow("no picture") << QByteArray("GIF89a, or so it says") << "picture not decoded";
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestStickerItem::unusablePicturesShowThePlaceholder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, log);

    addSticker(20, bytes, true);
    // Has to exist before the row, which reports the unusable picture while it is being built.
    LogCapture capture;
    std::unique_ptr<ChatMessageEmotionItem> item = make(20);
    const QModelIndex index = m_rows.add(false);
    QVERIFY(!item->showsSticker());
    QVERIFY(!item->isAnimating());
    QCOMPARE(heightOf(item.get(), index), 44);
    if (!log.isEmpty())
        QVERIFY(!capture.containing(log).isEmpty());
    // Stored, though unusable: no download.
    QCOMPARE(EmotionManager::instance()->recorder().count(QStringLiteral("downloadEmotionItem")), 0);
    // Coming into view must not start anything for a row that shows only the placeholder.
    item->setMoviePlaying(true);
    QVERIFY(!item->isAnimating());
    // Nothing is compared: the row has only to get through painting without a picture.
    paintRow(item.get(), index);
}

// The content is valid JSON with a name but neither id. The row must give up before it even
// queries the manager, and say so in the log.
void TestStickerItem::contentWithoutAStickerAsksForNothing()
{
    LogCapture capture;
    ChatMessageEmotionItem item(message(Student, ChatMsgType::Emotion, QStringLiteral("{\"name_en\":\"Wave\"}")),
                                m_rows.model());
    QVERIFY(!item.showsSticker());
    QVERIFY(!item.isWaitingForDownload());
    QCOMPARE(EmotionManager::instance()->recorder().count(QStringLiteral("queryEmotionItem")), 0);
    QCOMPARE(EmotionManager::instance()->recorder().count(QStringLiteral("downloadEmotionItem")), 0);
    QVERIFY(!capture.containing(QStringLiteral("describes no sticker")).isEmpty());
}

QTEST_MAIN(TestStickerItem)
#include "tst_stickeritem.moc"
