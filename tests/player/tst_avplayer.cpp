// The player stand-in: the length of AAC streams, loading at once or later, and playback on the
// clock tests move.
#include "EngineFixture.h"
#include "MappedLibraries.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivCommonEngine/StandIn.h>

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One ADTS frame: header (with or without its CRC), then payload bytes; frameLength -1 is the
// true length.
QByteArray frame(int rateIndex, int blocks, bool crc, int payload = 4, int frameLength = -1)
{
    // The header takes 7 bytes, or 9 with the CRC, and the length field counts header and payload
    // together: frame(11, 1, false) has 7 + 4 = 11. A frameLength from the caller changes only
    // that field, not the number of bytes written, which is how the rows with a wrong length are
    // made.
    const int headerLength = crc ? 9 : 7;
    const int length = frameLength < 0 ? headerLength + payload : frameLength;
    QByteArray bytes;
    bytes.append(char(0xFF));
    // The lowest bit says that no CRC follows, so it has to be clear exactly when the two extra
    // bytes are appended below.
    bytes.append(char(crc ? 0xF0 : 0xF1));
    // The rate index sits in the four bits above the lowest two: index 11 gives 0x40 | 0x2C =
    // 0x6C.
    bytes.append(char((1 << 6) | (rateIndex << 2)));
    // The 13-bit length is split over this byte and the next two as 2, 8 and 3 bits. A length of
    // 11 is stored as 0, 1 and 3, so the last of them becomes 0x60 | 0x1F = 0x7F.
    bytes.append(char((1 << 6) | ((length >> 11) & 3)));
    bytes.append(char((length >> 3) & 0xFF));
    bytes.append(char(((length & 7) << 5) | 0x1F));
    // The two low bits hold the number of blocks less one: 1 is stored as 0 and 4 as 3.
    bytes.append(char(0xFC | ((blocks - 1) & 3)));
    if (crc)
        bytes.append(2, char(0));
    bytes.append(payload, char(0));
    return bytes;
}

} // namespace

// Streams are built in memory, written into m_dir where a player needs a file, and mostly loaded
// at once so that no event loop is involved. Time then moves only by advanceClock(), except in the
// last test, which switches to system playback and waits in real time.
class TestAVPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aacDuration_data();
    void aacDuration();
    void madeStreamsHaveTheirLength_data();
    void madeStreamsHaveTheirLength();
    void loadAtOnceRefusesWhatItCannotPlay();
    void playbackOnTheClock();
    void stopAndResetTellWhatTheyShould();
    void soundLibrariesComeWithTheFirstSystemPlayback();

private:
    QString write(const QString &name, const QByteArray &bytes);

    // Shared by the tests and removed with its contents when the test object goes. Tests reuse the
    // name voice.aac; opening it for writing truncates what an earlier test left.
    QTemporaryDir m_dir;
};

void TestAVPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Qt Test calls this before each test function, and before each row of one with data, so players
// and clock settings do not carry over.
void TestAVPlayer::init()
{
    EngineFixture::reset();
}

// Returns the full path, or an empty string when the file cannot be opened or not all bytes are
// taken. The QFile is closed as the function returns, so the caller's player reads a complete
// file.
QString TestAVPlayer::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestAVPlayer::aacDuration_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("ms");

    // A block is 1024 samples, so the length is blocks x 1024 / rate: 1024 / 8000 s is 128 ms.
    // With four blocks, 12 x 4 x 1024 / 48000 s is 1024 ms.
    QTest::newRow("one frame at 8000 Hz") << frame(11, 1, false) << qint64(128);
    QTest::newRow("ten frames at 8000 Hz") << frame(11, 1, false).repeated(10) << qint64(1280);
    QTest::newRow("four blocks a frame, with CRC, 48000 Hz") << frame(3, 4, true).repeated(12) << qint64(1024);
    // 128 ms and 21.33 ms make 149.33, and the fraction is dropped from the sum.
    QTest::newRow("rates may change between frames") << frame(11, 1, false) + frame(3, 1, false) << qint64(149);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
    QTest::newRow("not a stream") << QByteArray("ID3\x03 tag and more") << qint64(-1);
    // From here one bad frame spoils the whole stream: the good frame in front does not leave 128
    // as the answer.
    QTest::newRow("a frame cut short") << frame(11, 1, false) + frame(11, 1, false).left(5) << qint64(-1);
    QTest::newRow("frame longer than the data") << frame(11, 1, false, 4, 200) << qint64(-1);
    QTest::newRow("frame shorter than its header") << frame(11, 1, false, 4, 3) + frame(11, 1, false) << qint64(-1);
    QTest::newRow("rate index 13") << frame(13, 1, false) << qint64(-1);
    QTest::newRow("bytes after the last frame") << frame(11, 1, false) + QByteArray("xy") << qint64(-1);
}

void TestAVPlayer::aacDuration()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, ms);
    QCOMPARE(KivAVPlayer::aacDuration(data), ms);
}

void TestAVPlayer::madeStreamsHaveTheirLength_data()
{
    QTest::addColumn<qint64>("wanted");
    QTest::addColumn<qint64>("ms");
    // The lengths are whole frames of 128 ms, the nearest number to what is wanted: 5000 / 128 is
    // 39.06, so 39 frames or 4992 ms; 65000 / 128 is 507.8, so 508 frames or 65024 ms.
    QTest::newRow("5 s") << qint64(5000) << qint64(4992);
    QTest::newRow("65 s") << qint64(65000) << qint64(65024);
    QTest::newRow("nothing: one frame") << qint64(0) << qint64(128);
}

void TestAVPlayer::madeStreamsHaveTheirLength()
{
    QFETCH(qint64, wanted);
    QFETCH(qint64, ms);
    QCOMPARE(KivAVPlayer::aacDuration(KivAVPlayer::makeAacStream(wanted)), ms);
}

void TestAVPlayer::loadAtOnceRefusesWhatItCannotPlay()
{
    KivAVPlayer player;
    player.setAsyncLoad(false);
    QSignalSpy loaded(&player, &KivAVPlayer::loaded);
    player.setFile(write(QStringLiteral("broken.aac"), "no sound here"));
    QVERIFY(!player.load());
    player.setFile(m_dir.filePath(QStringLiteral("missing.aac")));
    QVERIFY(!player.load());
    // After a refused load there is nothing to play, and play() leaves the player stopped.
    player.play();
    QVERIFY(!player.isPlaying());

    player.setFile(write(QStringLiteral("voice.aac"), KivAVPlayer::makeAacStream(1000)));
    QVERIFY(player.load());
    QCOMPARE(player.duration(), qint64(1024));
    QCOMPARE(loaded.count(), 0); // at once, nothing to wait for

    // Later, the file of a catalogue answers on the next turn.
    KivAVPlayer later;
    KivAVPlayer::addMedia(QStringLiteral("/media/clip.mp4"), 42000, {});
    later.setFile(QStringLiteral("/media/clip.mp4"));
    QVERIFY(later.load());
    QCOMPARE(later.duration(), qint64(0));
    // The spy can be attached after load() because the signal comes only once the event loop
    // turns, inside wait(). Until then the duration reads 0.
    QSignalSpy laterLoaded(&later, &KivAVPlayer::loaded);
    QVERIFY(laterLoaded.wait());
    QCOMPARE(later.duration(), qint64(42000));
}

void TestAVPlayer::playbackOnTheClock()
{
    KivAVPlayer player;
    player.setAsyncLoad(false);
    player.setFile(write(QStringLiteral("voice.aac"), KivAVPlayer::makeAacStream(5000)));
    QVERIFY(player.load());
    QSignalSpy positions(&player, &KivAVPlayer::positionChanged);
    QSignalSpy stopped(&player, &KivAVPlayer::stopped);

    player.setStartPosition(1000);
    player.play();
    QCOMPARE(player.state(), KivAVPlayer::Playing);
    QCOMPARE(player.position(), qint64(1000));
    KivAVPlayer::advanceClock(500);
    QCOMPARE(player.position(), qint64(1500));
    // Taking the entry out empties the spy, so the check after the pause sees only signals sent
    // since.
    QCOMPARE(positions.takeFirst().at(0).toLongLong(), qint64(1500));

    player.pause(true);
    // A paused player still counts as playing; only isPaused() tells the two apart.
    QVERIFY(player.isPlaying());
    QVERIFY(player.isPaused());
    KivAVPlayer::advanceClock(500);
    QCOMPARE(player.position(), qint64(1500));
    QVERIFY(positions.isEmpty());

    // Seeking stays inside the file; resuming goes on from there.
    player.seek(99999);
    QCOMPARE(player.position(), player.duration());
    player.seek(4000);
    player.pause(false);
    KivAVPlayer::advanceClock(600);
    QCOMPARE(player.position(), qint64(4600));

    // To the end: stopped, back at the start.
    KivAVPlayer::advanceClock(1000);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(player.state(), KivAVPlayer::Stopped);
    QCOMPARE(player.position(), qint64(0));
    KivAVPlayer::advanceClock(1000);
    QCOMPARE(stopped.count(), 1);
}

void TestAVPlayer::stopAndResetTellWhatTheyShould()
{
    KivAVPlayer player;
    player.setAsyncLoad(false);
    player.setFile(write(QStringLiteral("voice.aac"), KivAVPlayer::makeAacStream(5000)));
    QVERIFY(player.load());
    QSignalSpy stopped(&player, &KivAVPlayer::stopped);
    player.stop();
    QCOMPARE(stopped.count(), 0); // nothing played

    player.play();
    player.pause(true);
    player.stop();
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!player.isPlaying());

    // A reset of the stand-ins leaves the player as new, and says nothing.
    player.play();
    // The player is reset while playing, yet the count stays at the 1 from the earlier stop().
    StandIn::resetAll();
    QCOMPARE(player.state(), KivAVPlayer::Stopped);
    QCOMPARE(stopped.count(), 1);
    player.play();
    QVERIFY(!player.isPlaying()); // nothing is loaded any more
}

void TestAVPlayer::soundLibrariesComeWithTheFirstSystemPlayback()
{
    KivAVPlayer::setSystemPlayback(true);
    // A failed QVERIFY returns from the function at once, so the guard is what switches system
    // playback off again for whatever runs next.
    const auto restore = qScopeGuard([]() { KivAVPlayer::setSystemPlayback(false); });
    // Qt Multimedia is not loaded with the player, nor by a load.
    KivAVPlayer player;
    player.setAsyncLoad(false);
    player.setFile(write(QStringLiteral("voice.aac"), KivAVPlayer::makeAacStream(3000)));
    QVERIFY(player.load());
    // This can hold only while nothing earlier in the process has played with sound, as a mapped
    // library would still show here.
    QVERIFY(!libraryMapped("libQt5Multimedia"));

    // The first playback with sound loads it; the playback runs in real time.
    QSignalSpy positions(&player, &KivAVPlayer::positionChanged);
    player.play();
    QVERIFY(libraryMapped("libQt5Multimedia"));
    QVERIFY(player.isPlaying());
    QVERIFY(positions.wait());
    QVERIFY(positions.last().at(0).toLongLong() > 0);
    player.pause(true);
    QVERIFY(player.isPaused());
    player.stop();
    QCOMPARE(player.state(), KivAVPlayer::Stopped);

    // Another player's playback uses the module already loaded.
    KivAVPlayer second;
    second.setAsyncLoad(false);
    second.setFile(player.file());
    QVERIFY(second.load());
    second.play();
    QVERIFY(second.isPlaying());
    second.stop();
}

QTEST_MAIN(TestAVPlayer)
#include "tst_avplayer.moc"
