// Voice messages: their measures, one shared player (one message at a time), the chain to the
// next unplayed message, pausing, seeking, the red dot, and what happens to missing or broken
// voice data.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "MessageModelFixture.h"
#include "PaintRecorder.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivChat/mediaitems/ChatMessageAudioItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/MediaManager.h>
#include <KivUtils/KivUtils.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;

namespace {

// dotPainted() looks for exactly this colour among the recorded fills, so it has to be the one the
// row paints its dot with.
const QColor Unplayed(QStringLiteral("#FF4A27"));

// The audio id is derived from the message id, voice-10001 for message 10001, and addVoiceData()
// uses the same key. A message without a call to addVoiceData() therefore has no data to play.
ChatMsg voice(quint64 msgID, int seconds, bool played, quint64 talker = Peer)
{
    ChatMsg msg = text(Group, msgID, talker);
    msg.setType(ChatMsgType::Audio);
    msg.setContent(QStringLiteral("{\"length\":%1,\"audioID\":\"voice-%2\"}").arg(seconds).arg(msgID));
    // Written as a bare true or false, so that the JSON value is a boolean and not a string.
    msg.setExtra(QStringLiteral("{\"IsPlayed\":%1}").arg(played ? "true" : "false"));
    return msg;
}

// Voice data the media store holds for the message.
void addVoiceData(quint64 msgID, int seconds)
{
    // The length is given in seconds but the stream is made in milliseconds: 5 becomes 5000. It
    // should match the length in the message, which the row's measures come from.
    MediaManager::instance().addChatVoice(QStringLiteral("voice-%1").arg(msgID),
                                          KivAVPlayer::makeAacStream(qint64(seconds) * 1000));
}

// The folder the row writes the voice file into before the player opens it.
QString voiceFolder()
{
    return QDir(KivUtils::getServer2path()).filePath(QStringLiteral("audiofile"));
}

} // namespace

// The tests act as the view would: messages are stored, a page is opened, its rows are painted,
// and mouse events go to processEvent() with the same geometry. The player is shared by all the
// rows and outlives them, so the tests ask it what is playing and ask the rows which of them is
// current. Time passes only through KivAVPlayer::advanceClock(), which lets a test play a whole
// message without waiting.
class TestVoiceItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void measures_data();
    void measures();
    void notAnObjectKeepsNoMeasures();
    void buttonPlaysFromTheStartAndMarksPlayed();
    void startingAnotherRowStopsThePlayingOneWithoutChaining();
    void chainGoesToTheNextVoiceRowOnlyWhenUnplayed_data();
    void chainGoesToTheNextVoiceRowOnlyWhenUnplayed();
    void buttonPausesAndResumes();
    void trackClickSeeksOrStarts_data();
    void trackClickSeeksOrStarts();
    void draggedKnobSeeksOnRelease();
    void redDotUntilPlayed();
    void destroyingAnyVoiceRowPausesThePlayer();
    void freshProfilePlays();
    void missingDataIsMarkedPlayedWithAWarning();
    void unplayableFileLeavesNoCurrentRow();
    void exclusiveRoleStopsTheOthers();

private:
    // Opens the class with the messages stored and paints its rows, as the view would.
    void open(const QList<ChatMsg> &messages);
    // Gives the row's number, while row() below gives the item itself.
    int rowOf(quint64 msgID) const;
    ChatMessageAudioItem *row(quint64 msgID) const;
    QStyleOptionViewItem optionOf(int row) const;
    void paint(int row) const;
    void paintAll() const;
    bool release(quint64 msgID, const QPointF &pos);
    void clickButton(quint64 msgID);
    bool dotPainted(quint64 msgID) const;

    // Owns the view, the model and the rows; made anew for each test and each data row.
    std::unique_ptr<Page> m_page;
};

// The school comes first, as the page opens conversations that belong to it.
void TestVoiceItem::init()
{
    addSchool();
    m_page = std::make_unique<Page>();
}

// The page goes first, so that its rows are already destroyed when settle() runs.
void TestVoiceItem::cleanup()
{
    m_page.reset();
    settle();
}

// Messages must be stored before the page opens, as its rows are built from the store. Voice data
// is not needed until a row is played.
void TestVoiceItem::open(const QList<ChatMsg> &messages)
{
    for (const ChatMsg &msg : messages)
        store(msg);
    m_page->open(Group);
    paintAll();
}

// Returns -1 when no row shows the message. Rows without an item or a message are passed over, so
// the number may differ from the message's place in the list given to open().
int TestVoiceItem::rowOf(quint64 msgID) const
{
    ChatMsgViewModel *model = m_page->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const ChatMessageItem *item = m_page->item(i);
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == msgID)
            return i;
    }
    return -1;
}

// Null both when the message has no row and when its row is not a voice row, so one check of the
// result covers both.
ChatMessageAudioItem *TestVoiceItem::row(quint64 msgID) const
{
    const int i = rowOf(msgID);
    return i < 0 ? nullptr : qobject_cast<ChatMessageAudioItem *>(m_page->item(i));
}

// Gives row n a top edge of n * 200, so that row 2 starts at 400 whatever the heights above it.
// Painting and mouse events both take their geometry from here, which keeps the areas a row
// reports in line with the positions sent to it.
QStyleOptionViewItem TestVoiceItem::optionOf(int row) const
{
    QStyleOptionViewItem option;
    option.initFrom(m_page->view());
    option.widget = m_page->view();
    const QModelIndex index = m_page->model()->index(row);
    // The height comes from the row itself, so the option needs its widget and font set before
    // this call.
    const int height = m_page->item(row)->sizeHint(option, index).height();
    option.rect = QRect(0, row * 200, PageWidth, height);
    return option;
}

// The image is thrown away: painting is done for what it does to the row, not for its pixels. It
// reaches down to the row's bottom edge, so a row 60 high at number 2 needs 460 pixels.
void TestVoiceItem::paint(int row) const
{
    const QStyleOptionViewItem option = optionOf(row);
    QImage image(PageWidth, row * 200 + option.rect.height(), QImage::Format_ARGB32);
    QPainter painter(&image);
    m_page->item(row)->paint(&painter, option, m_page->model()->index(row));
}

void TestVoiceItem::paintAll() const
{
    for (int i = 0; i < m_page->model()->rowCount(); ++i)
        paint(i);
}

// Returns whether the row took the event. The position is in the coordinates of optionOf(), and
// the message must have a row, as -1 is not handled. The left button is named as the one released
// and none as still held, as in a real release.
bool TestVoiceItem::release(quint64 msgID, const QPointF &pos)
{
    const int i = rowOf(msgID);
    QMouseEvent event(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return m_page->item(i)->processEvent(&event, m_page->model(), optionOf(i), m_page->model()->index(i));
}

// A release without a press is enough to click. The rows are painted again afterwards because a
// click can change more than the one clicked.
void TestVoiceItem::clickButton(quint64 msgID)
{
    QVERIFY(release(msgID, QRectF(row(msgID)->buttonArea()).center()));
    paintAll();
}

bool TestVoiceItem::dotPainted(quint64 msgID) const
{
    const int i = rowOf(msgID);
    const QStyleOptionViewItem option = optionOf(i);
    // bottom() is the last pixel inside the rectangle, hence the 1 to get a height.
    PaintRecorder recorder(QSize(PageWidth, option.rect.bottom() + 1));
    QPainter painter(&recorder);
    m_page->item(i)->paint(&painter, option, m_page->model()->index(i));
    // Ended before the fills are read, so that the recording is complete.
    painter.end();
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        if (fill.colour == Unplayed)
            return true;
    }
    return false;
}

// Up to 10 s the bar is 42 pixels; beyond that it follows 3.8 pixels a second, rounded down, so 11
// s gives 41.8 and thus 41, one less than 10 s. The bubble is 92 wider than the bar. A pixel
// stands for the length divided by the bar in whole milliseconds: 5000 / 42 gives 119. The time
// changes its form at one minute, from 0:59 to 01:00.
void TestVoiceItem::measures_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("msPerPixel");

    QTest::newRow("5 s") << 5 << 42 << QSize(134, 40) << "0:05" << 119.0;
    QTest::newRow("10 s: still the short bar") << 10 << 42 << QSize(134, 40) << "0:10" << 238.0;
    QTest::newRow("11 s") << 11 << 41 << QSize(133, 40) << "0:11" << 268.0;
    QTest::newRow("59 s") << 59 << 224 << QSize(316, 40) << "0:59" << 263.0;
    QTest::newRow("60 s") << 60 << 228 << QSize(320, 40) << "01:00" << 263.0;
    QTest::newRow("65 s") << 65 << 247 << QSize(339, 40) << "01:05" << 263.0;
    QTest::newRow("754 s") << 754 << 2865 << QSize(2957, 40) << "12:34" << 263.0;
    // A negative length counts as zero, so the row keeps the short bar and a pixel stands for no
    // time at all.
    QTest::newRow("negative: none") << -3 << 42 << QSize(134, 40) << "0:00" << 0.0;
}

void TestVoiceItem::measures()
{
    QFETCH(int, seconds);
    QFETCH(int, bar);
    QFETCH(QSize, size);
    QFETCH(QString, text);
    QFETCH(double, msPerPixel);

    open({voice(10001, seconds, false)});
    ChatMessageAudioItem *item = row(10001);
    QVERIFY(item);
    QCOMPARE(item->barWidth(), bar);
    // The same clamp as in the row: -3 seconds must give a duration of 0, not -3000.
    QCOMPARE(item->duration(), qint64(qMax(seconds, 0)) * 1000);
    QCOMPARE(item->durationText(), text);
    QCOMPARE(item->msPerPixel(), msPerPixel);
    QCOMPARE(item->audioId(), QStringLiteral("voice-10001"));
    // The button and the track lie 11 pixels inside the bubble.
    QCOMPARE(item->buttonArea().height(), size.height() - 22);
    // For 5 s the button's left edge and the track's right edge are 112 apart, and 112 + 22 gives
    // the bubble's 134.
    QCOMPARE(qRound(item->trackArea().right() - item->buttonArea().left()) + 22, size.width());
}

// The content is valid JSON but an array, so parsing succeeds and only the check for an object can
// stop it. The measures then stay unset: no text and a bar of 0, not the 42 of a zero length.
void TestVoiceItem::notAnObjectKeepsNoMeasures()
{
    ChatMsg broken = voice(10001, 5, false);
    broken.setContent(QStringLiteral("[5]"));
    LogCapture log;
    open({broken});
    ChatMessageAudioItem *item = row(10001);
    QVERIFY(item);
    QCOMPARE(item->durationText(), QString());
    QCOMPARE(item->barWidth(), 0);
    QVERIFY(!log.containing(QStringLiteral("no JSON object")).isEmpty());
    // Nothing to play: a click finds no data.
    clickButton(10001);
    QVERIFY(!item->isCurrent());
}

// Follows one message through its whole life: started by the button, marked as played, shown
// moving, ended, and played once more.
void TestVoiceItem::buttonPlaysFromTheStartAndMarksPlayed()
{
    addVoiceData(10001, 5);
    open({voice(10001, 5, false)});
    clickButton(10001);
    ChatMessageAudioItem *item = row(10001);
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    QVERIFY(player);
    QVERIFY(item->isCurrent());
    QCOMPARE(player->state(), KivAVPlayer::Playing);
    QCOMPARE(player->position(), qint64(0));
    QCOMPARE(engineCalls(QStringLiteral("setAudioPlayed")), QStringList{"601 10001 true"});
    // The mark is kept in the row's own message too, not only sent to the engine; the red dot and
    // the chain depend on it.
    QVERIFY(item->constChatMessage()->decodeFromExtra(QStringLiteral("IsPlayed"), false).toBool());

    // The knob follows the playback: 2 s at 119 ms a pixel.
    KivAVPlayer::advanceClock(2000);
    // About 16.8: the knob's position is not rounded to whole pixels.
    QCOMPARE(item->knobPosition(), 2000 / 119.0);
    paint(rowOf(10001));
    PaintRecorder recorder(QSize(PageWidth, 400));
    {
        // The inner block destroys the painter, and so ends the recording, before the texts are
        // read.
        QPainter painter(&recorder);
        const int i = rowOf(10001);
        item->paint(&painter, optionOf(i), m_page->model()->index(i));
    }
    // While it plays the row shows the time gone by, 0:02, and not the full 0:05.
    QVERIFY2(recorder.textStrings().contains(QStringLiteral("0:02")), qPrintable(recorder.textStrings().join('|')));

    // Played to its end: the knob goes back; nothing else to start.
    KivAVPlayer::advanceClock(10000);
    // Only three seconds were left, so ten take the player past the end.
    QVERIFY(!player->isPlaying());
    QCOMPARE(item->knobPosition(), 0.0);
    // Played once: the second play marks nothing.
    clickButton(10001);
    // Still the one call from the first play, because the message already counts as played.
    QCOMPARE(engineCalls(QStringLiteral("setAudioPlayed")).size(), 1);
}

// Stopping a row from outside must not look like its end. Only a message played to its end may
// start the next one.
void TestVoiceItem::startingAnotherRowStopsThePlayingOneWithoutChaining()
{
    for (quint64 id : {10001, 10002, 10003})
        addVoiceData(id, 5);
    // B (10002) is above an unplayed row: were it to chain, 10003 would start.
    open({voice(10001, 5, false), voice(10002, 5, false), voice(10003, 5, false)});
    clickButton(10002);
    KivAVPlayer::advanceClock(3000);
    ChatMessageAudioItem *a = row(10001);
    ChatMessageAudioItem *b = row(10002);
    // Makes sure that the knob has left the start, or the zero checked below would prove nothing.
    QVERIFY(b->knobPosition() > 0);

    clickButton(10001);
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    QVERIFY(a->isCurrent());
    QVERIFY(!b->isCurrent());
    QCOMPARE(b->knobPosition(), 0.0);
    QCOMPARE(player->state(), KivAVPlayer::Playing);
    QCOMPARE(player->position(), qint64(0));
    // Starting a row marks its message, so an unmarked 10003 was never started by the chain.
    QVERIFY(!row(10003)->constChatMessage()->decodeFromExtra(QStringLiteral("IsPlayed"), false).toBool());

    // B hears the player no more: A's playback moves only A's knob.
    KivAVPlayer::advanceClock(1000);
    QVERIFY(a->knobPosition() > 0);
    // The player is shared, so a row that still listened to it would move its knob along with the
    // other row's playback.
    QCOMPARE(b->knobPosition(), 0.0);
}

void TestVoiceItem::chainGoesToTheNextVoiceRowOnlyWhenUnplayed_data()
{
    QTest::addColumn<bool>("nextPlayed");
    QTest::addColumn<quint64>("expected"); // the row playing after the first one ends; 0: none

    QTest::newRow("next unplayed, past a text row") << false << quint64(10003);
    QTest::newRow("next played: the chain ends, though a later one is unplayed") << true << quint64(0);
}

// The chain looks at the next voice row only. It steps over the text row 10002, but when 10003 has
// been played it stops there and does not search on to 10004.
void TestVoiceItem::chainGoesToTheNextVoiceRowOnlyWhenUnplayed()
{
    QFETCH(bool, nextPlayed);
    QFETCH(quint64, expected);

    for (quint64 id : {10001, 10003, 10004})
        addVoiceData(id, 5);
    open({voice(10001, 5, false), text(Group, 10002), voice(10003, 5, nextPlayed), voice(10004, 5, false)});
    clickButton(10001);
    // Six seconds are one more than the message lasts, enough to end it whatever the exact stream
    // length.
    KivAVPlayer::advanceClock(6000);
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    if (expected == 0) {
        QVERIFY(!player->isPlaying());
        QVERIFY(!row(10004)->constChatMessage()->decodeFromExtra(QStringLiteral("IsPlayed"), false).toBool());
        return;
    }
    QVERIFY(row(expected)->isCurrent());
    QCOMPARE(player->state(), KivAVPlayer::Playing);
    // The second left over from the jump is not carried into the next message, which starts at its
    // beginning.
    QCOMPARE(player->position(), qint64(0));
    // And on: 10004 follows 10003.
    KivAVPlayer::advanceClock(6000);
    QVERIFY(row(10004)->isCurrent());
    // Rows started by the chain are marked just like the clicked one, once each and in the order
    // they played.
    QCOMPARE(engineCalls(QStringLiteral("setAudioPlayed")),
             (QStringList{"601 10001 true", "601 10003 true", "601 10004 true"}));
}

void TestVoiceItem::buttonPausesAndResumes()
{
    addVoiceData(10001, 5);
    open({voice(10001, 5, false)});
    clickButton(10001);
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    KivAVPlayer::advanceClock(1000);
    ChatMessageAudioItem *item = row(10001);
    const double knob = item->knobPosition();

    clickButton(10001);
    QVERIFY(player->isPaused());
    // isPlaying() stays true during a pause, so it means that a message is loaded and not ended.
    // Only state() or isPaused() tells the two apart.
    QVERIFY(player->isPlaying());
    QCOMPARE(player->state(), KivAVPlayer::Paused);
    KivAVPlayer::advanceClock(1000);
    // The second that passes while paused must not move the knob.
    QCOMPARE(item->knobPosition(), knob);

    clickButton(10001);
    QCOMPARE(player->state(), KivAVPlayer::Playing);
    KivAVPlayer::advanceClock(1000);
    // One second before the pause and one after it; the paused second is not counted.
    QCOMPARE(player->position(), qint64(2000));
    QVERIFY(item->knobPosition() > knob);
}

void TestVoiceItem::trackClickSeeksOrStarts_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("the playing row seeks") << true;
    QTest::newRow("an idle row starts there") << false;
}

// Both cases must end alike, playing from the clicked point. The idle row has to load its data
// first and then seek, without falling back to position 0.
void TestVoiceItem::trackClickSeeksOrStarts()
{
    QFETCH(bool, playing);
    addVoiceData(10001, 65);
    open({voice(10001, 65, false)});
    ChatMessageAudioItem *item = row(10001);
    if (playing)
        clickButton(10001);
    const QRectF track = item->trackArea();
    // A 65 s message has a long track, so the click 100 pixels in lies well inside it.
    QVERIFY(track.width() > 200);
    const QPointF at(track.left() + 100, track.center().y());
    QVERIFY(release(10001, at));
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    QVERIFY(item->isCurrent());
    QCOMPARE(player->state(), KivAVPlayer::Playing);
    // 100 pixels at 263 ms a pixel.
    QCOMPARE(player->position(), qint64(100 * 263));
}

void TestVoiceItem::draggedKnobSeeksOnRelease()
{
    addVoiceData(10001, 65);
    open({voice(10001, 65, false)});
    clickButton(10001);
    ChatMessageAudioItem *item = row(10001);
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    const int i = rowOf(10001);
    const QPointF knob = item->knobArea().center();
    const QRectF track = item->trackArea();
    // Builds a move with the left button held and no button changed, which is how Qt reports a
    // drag.
    const auto move = [&](const QPointF &pos) {
        QMouseEvent event(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        return item->processEvent(&event, m_page->model(), optionOf(i), m_page->model()->index(i));
    };
    // The first move, right on the knob, takes hold of it; the next one drags it.
    QVERIFY(move(knob));
    // Thirty pixels below the knob: once it is held, only the horizontal position counts.
    QVERIFY(move(QPointF(track.left() + 50, knob.y() + 30)));
    QCOMPARE(item->knobPosition(), 50.0);
    // While dragging the knob does not follow the playback.
    KivAVPlayer::advanceClock(3000);
    QCOMPARE(item->knobPosition(), 50.0);
    QVERIFY(release(10001, QPointF(track.left() + 50, knob.y() + 30)));
    // The release seeks to where the knob was left, 13150 ms, and not to the 3000 ms the playback
    // had reached meanwhile.
    QCOMPARE(player->position(), qint64(50 * 263));

    // Dragged back past the start: released at one pixel.
    QVERIFY(move(item->knobArea().center()));
    // The knob is held at 0 while it is dragged, but the release seeks to pixel 1, so playback
    // goes on at 263 ms and not at 0.
    QVERIFY(move(QPointF(track.left() - 40, knob.y())));
    QCOMPARE(item->knobPosition(), 0.0);
    QVERIFY(release(10001, QPointF(track.left() - 40, knob.y())));
    QCOMPARE(player->position(), qint64(263));
}

void TestVoiceItem::redDotUntilPlayed()
{
    addVoiceData(10001, 5);
    addVoiceData(10002, 5);
    // One row for each reason: unplayed from someone else, the user's own, and already played.
    // 10003 needs no voice data, as it is never clicked.
    open({voice(10001, 5, false), voice(10002, 5, false, EngineFixture::MyUid), voice(10003, 5, true)});
    QVERIFY(dotPainted(10001));
    QVERIFY(!dotPainted(10002)); // the user's own
    QVERIFY(!dotPainted(10003)); // played before
    clickButton(10001);
    // The dot goes as soon as playing starts; neither the end of the message nor a reload is
    // needed.
    QVERIFY(!dotPainted(10001));
}

void TestVoiceItem::destroyingAnyVoiceRowPausesThePlayer()
{
    addVoiceData(10001, 5);
    open({voice(10001, 5, false), voice(10002, 5, false)});
    clickButton(10001);
    // Stays valid after the rows are gone, as the player does not belong to them.
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    QCOMPARE(player->state(), KivAVPlayer::Playing);
    // The conversation switched: its rows go.
    m_page->open(OtherGroup);
    QCOMPARE(player->state(), KivAVPlayer::Paused);
    KivAVPlayer::advanceClock(10000);
    // Longer than the message: a player left running would have reached its end by now and changed
    // its state.
    QCOMPARE(player->state(), KivAVPlayer::Paused);
}

// On a new profile the folder for voice files is not there yet, so the row has to create it before
// it can write the data the player opens.
void TestVoiceItem::freshProfilePlays()
{
    // Returns true as well when there is no such folder, so the test does not depend on earlier
    // ones.
    QVERIFY(QDir(voiceFolder()).removeRecursively());
    QVERIFY(!QDir(voiceFolder()).exists());
    addVoiceData(10001, 5);
    open({voice(10001, 5, false)});
    clickButton(10001);
    // The file is named after the user's id and not after the message, so playing another message
    // uses the same path again.
    const QString path = QStringLiteral("%1/%2.aac").arg(voiceFolder()).arg(EngineFixture::MyUid);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), KivAVPlayer::makeAacStream(5000));
    QCOMPARE(ChatMessageAudioItem::sharedPlayer()->state(), KivAVPlayer::Playing);
    QCOMPARE(ChatMessageAudioItem::sharedPlayer()->file(), path);
}

// A message whose data is missing still loses its unplayed mark, but the row does not become the
// current one.
void TestVoiceItem::missingDataIsMarkedPlayedWithAWarning()
{
    open({voice(10001, 5, false)});
    // Started after the page was opened, so that the one warning counted below can only come from
    // the click.
    LogCapture log;
    clickButton(10001);
    QCOMPARE(engineCalls(QStringLiteral("setAudioPlayed")), QStringList{"601 10001 true"});
    const QList<LogCapture::Record> warnings = log.containing(QStringLiteral("audio is not exists"));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().type, QtWarningMsg);
    QVERIFY(warnings.first().message.contains(QStringLiteral("voice-10001")));
    QVERIFY(!row(10001)->isCurrent());
}

// Here the data exists and is written out, but the player cannot open it. That is a later failure
// than missing data, and the row must give up the player again.
void TestVoiceItem::unplayableFileLeavesNoCurrentRow()
{
    addVoiceData(10002, 5);
    MediaManager::instance().addChatVoice(QStringLiteral("voice-10001"), QByteArray("not a voice file"));
    open({voice(10001, 5, false), voice(10002, 5, false)});
    clickButton(10001);
    ChatMessageAudioItem *broken = row(10001);
    QVERIFY(!broken->isCurrent());
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    // The player exists even though the file failed, which is why its state can be asked next.
    QVERIFY(player);
    QVERIFY(!player->isPlaying());

    // Another row plays and ends; the broken row hears none of it and starts nothing.
    clickButton(10002);
    QVERIFY(row(10002)->isCurrent());
    KivAVPlayer::advanceClock(2000);
    QCOMPARE(broken->knobPosition(), 0.0);
    KivAVPlayer::advanceClock(10000);
    // Only 10001 is left and it lies above, so nothing follows the end of 10002.
    QVERIFY(!player->isPlaying());
}

// The role is set on the index of the row to spare, 10002, and all the other voice rows stop. It
// carries no value, since the index alone says which one is meant.
void TestVoiceItem::exclusiveRoleStopsTheOthers()
{
    addVoiceData(10001, 5);
    open({voice(10001, 5, false), voice(10002, 5, false)});
    clickButton(10001);
    KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer();
    // Every other voice row is told to stop: the playing one pauses and owns the player no more.
    m_page->model()->setData(m_page->model()->index(rowOf(10002)), QVariant(), ChatItemModelRole::AudioExclusiveRole);
    QCOMPARE(player->state(), KivAVPlayer::Paused);
    QVERIFY(!row(10001)->isCurrent());
    // Losing the player also takes the knob back to the start, unlike a pause by the button.
    QCOMPARE(row(10001)->knobPosition(), 0.0);
    // A click on it then starts it again from the start.
    clickButton(10001);
    QVERIFY(row(10001)->isCurrent());
    QCOMPARE(player->state(), KivAVPlayer::Playing);
    // The player was only paused, but the row is no longer current, so the click loads the message
    // afresh and does not resume it.
    QCOMPARE(player->position(), qint64(0));
}

QTEST_MAIN(TestVoiceItem)
#include "tst_voiceitem.moc"
