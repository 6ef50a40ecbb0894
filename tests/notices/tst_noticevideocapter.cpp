// A notice video's first frame: the player plays the file silently, pictures only, and its
// frames are handed on until the capter is stopped, after which it can start again.
#include "EngineFixture.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivChat/notices/ClusterNoticAttachVideoCapter.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives a picture of one colour throughout, so that reading pixel (0, 0) is enough to tell which
// frame has arrived.
QImage filled(const QColor &colour)
{
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

const QString Trip = QStringLiteral("/videos/trip.mp4");
const QString Play = QStringLiteral("/videos/play.mp4");

} // namespace

// Each test makes its own capter and attaches its spies before play(), so that no signal goes
// unseen. Delivery is awaited with wait(); after that advanceClock() moves the player's time by
// hand, which keeps frame counts independent of the machine's speed.
class TestNoticeVideoCapter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void firstFrameArrivesSilently();
    void stoppedCapterStartsAgainWithAFreshPlayer();
    void unreadableFileGivesNoFrame();
    void seekBeforeLoadStartsThere_data();
    void seekBeforeLoadStartsThere();
    void durationInSeconds();
};

void TestNoticeVideoCapter::init()
{
    EngineFixture::reset();
    // The length and the frame times are in milliseconds: 90500 is read back as 90.5 seconds in
    // durationInSeconds(). The uneven gaps let a clock step or a seek land between two chosen
    // frames.
    KivAVPlayer::addMedia(Trip, 90500, {{0, filled(Qt::red)}, {40, filled(Qt::green)}, {2000, filled(Qt::blue)}});
    KivAVPlayer::addMedia(Play, 3000, {{0, filled(Qt::yellow)}});
}

void TestNoticeVideoCapter::firstFrameArrivesSilently()
{
    ClusterNoticAttachVideoCapter capter;
    QSignalSpy frames(&capter, &ClusterNoticAttachVideoCapter::sendFrameImage);
    QSignalSpy played(&capter, &ClusterNoticAttachVideoCapter::played);
    capter.setFile(Trip);
    capter.play();
    QVERIFY(frames.wait());
    QCOMPARE(played.count(), 1);
    QVERIFY(capter.isPlaying());
    QCOMPARE(frames.first().first().value<QImage>().pixelColor(0, 0), QColor(Qt::red));
    // A step of 100 ms passes the frame at 40 but stays short of the one at 2000, so exactly one
    // more frame, the green one, is due.
    KivAVPlayer::advanceClock(100);
    QCOMPARE(frames.count(), 2);
    QCOMPARE(frames.last().first().value<QImage>().pixelColor(0, 0), QColor(Qt::green));

    const QList<EngineCall> only = KivAVPlayer::recorder().calls(QStringLiteral("setOnlyRecvImage"));
    // Checked first because last() on an empty list is undefined. The last call is compared, since
    // it is the setting left in force, whatever was set earlier.
    QVERIFY(!only.isEmpty());
    QCOMPARE(only.last().args, QVariantList{true});
    const QList<EngineCall> volume = KivAVPlayer::recorder().calls(QStringLiteral("setVolume"));
    QVERIFY(!volume.isEmpty());
    QCOMPARE(volume.last().args, QVariantList{0});
}

void TestNoticeVideoCapter::stoppedCapterStartsAgainWithAFreshPlayer()
{
    ClusterNoticAttachVideoCapter capter;
    QSignalSpy frames(&capter, &ClusterNoticAttachVideoCapter::sendFrameImage);
    QSignalSpy stopped(&capter, &ClusterNoticAttachVideoCapter::stoped);
    capter.setFile(Trip);
    capter.play();
    QVERIFY(frames.wait());
    capter.stop();
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!capter.isPlaying());
    // 3000 ms would carry a running player past the frames at 40 and 2000. The count stays at 1
    // only if stop() really cuts the old player off.
    KivAVPlayer::advanceClock(3000);
    QCOMPARE(frames.count(), 1); // nothing more of the old file

    capter.setFile(Play);
    capter.play();
    QVERIFY(frames.wait());
    QCOMPARE(frames.count(), 2);
    // Yellow occurs only in the second file, so this frame cannot be a late one of the first.
    QCOMPARE(frames.last().first().value<QImage>().pixelColor(0, 0), QColor(Qt::yellow));
}

void TestNoticeVideoCapter::unreadableFileGivesNoFrame()
{
    ClusterNoticAttachVideoCapter capter;
    QSignalSpy frames(&capter, &ClusterNoticAttachVideoCapter::sendFrameImage);
    QSignalSpy played(&capter, &ClusterNoticAttachVideoCapter::played);
    // Both expectations must be set before play(). Qt Test also fails the function if an expected
    // message does not come, so these lines check that the failure is reported as well as keeping
    // the log quiet.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("player cannot read the file")));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("first frame: the player failed")));
    capter.setFile(QStringLiteral("/videos/missing.mp4"));
    capter.play();
    // No signal is expected, so there is nothing to wait for; the pause runs the event loop long
    // enough for a wrongly sent frame to show up.
    QTest::qWait(50);
    QCOMPARE(frames.count(), 0);
    QCOMPARE(played.count(), 0);
}

void TestNoticeVideoCapter::seekBeforeLoadStartsThere_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QColor>("first");
    QTest::newRow("start") << 0.0 << QColor(Qt::red);
    // 0.5 s is 500 ms: the green frame of 40 ms is the latest one by then, and blue is not due
    // until 2000. The next row seeks to exactly 2000 ms and must get blue, not the frame before
    // it.
    QTest::newRow("after the second frame") << 0.5 << QColor(Qt::green);
    QTest::newRow("at the third frame") << 2.0 << QColor(Qt::blue);
}

void TestNoticeVideoCapter::seekBeforeLoadStartsThere()
{
    QFETCH(double, seconds);
    QFETCH(QColor, first);
    ClusterNoticAttachVideoCapter capter;
    QSignalSpy frames(&capter, &ClusterNoticAttachVideoCapter::sendFrameImage);
    // The position is given while no file is set, so the capter has to keep it through setFile()
    // and apply it once playing starts.
    capter.seek(seconds);
    capter.setFile(Trip);
    capter.play();
    QVERIFY(frames.wait());
    QCOMPARE(frames.first().first().value<QImage>().pixelColor(0, 0), first);
}

void TestNoticeVideoCapter::durationInSeconds()
{
    ClusterNoticAttachVideoCapter capter;
    QSignalSpy played(&capter, &ClusterNoticAttachVideoCapter::played);
    capter.setFile(Trip);
    // Setting the file does not load it: the length reads 0 until played has been sent.
    QCOMPARE(capter.duration(), 0.0);
    capter.play();
    QVERIFY(played.wait());
    QCOMPARE(capter.duration(), 90.5);
}

QTEST_MAIN(TestNoticeVideoCapter)
#include "tst_noticevideocapter.moc"
