/*
 * Drives the path of a screenshot from the global shortcut to the chat editors, with in-memory
 * managers in place of the host's. A test presses the shortcut through KivSettings, then ends the
 * capture through PrScrnHelper with a made-up picture or a cancel, and reads the result from the
 * recorder, the proxy's signal or the editor's document. The settings, helper, proxy and extension
 * pool are singletons shared by the tests, so init() puts the state back before each one. The
 * managers must be in the pool before the proxy is first asked for.
 */
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"

#include <KivChat/common/ChatObjects.h>
#include <KivChat/common/ChatPictureFolder.h>
#include <KivChat/composer/ChatScreenShotsProxy.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivCommon/PrScrnHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryClassRoomMgr.h>
#include <KivPluginPool/MemoryImMgr.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/BlankMessageTip.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

QPixmap capture()
{
    // A new QPixmap holds undefined pixels until it is filled.
    QPixmap picture(120, 80);
    picture.fill(Qt::darkCyan);
    return picture;
}

int starts()
{
    // An absolute count, not a difference: the tests expect 0, 1 or 2, so the recorder has to be
    // empty when each test begins.
    return PrScrnHelper::instance()->recorder().count(QStringLiteral("start"));
}

// The picture objects of a composer's editor.
int pictures(const QWidget *composer)
{
    int count = 0;
    KivChat::readDocument(*editor(composer)->document(), [&count](const KivChat::DocumentPiece &piece) {
        // Text and images of another kind are passed over, so the result is not simply the number
        // of images in the document.
        if (piece.what == KivChat::DocumentPiece::Image && piece.kind == 1)
            ++count;
    });
    return count;
}

} // namespace

// The global screenshot shortcut: the proxy that starts the host's tool, and the composers that
// take the picture.
class TestScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void shortcutStartsTheToolOnce();
    void shortcutDoesNothingWhileBusyOrElsewhere_data();
    void shortcutDoesNothingWhileBusyOrElsewhere();
    void pictureGoesToEveryComposerInSight();
    void captureFinishedElsewhereOrCancelledIsDropped();
    void composerWithItsBarUpTakesNoPicture();
    void composerFullOfAttachmentsShowsTheTip();
    void pictureIsSavedWhereOnlyTheUserReadsIt();
    void screenshotButtonTellsTheShortcut();

private:
    // The host's managers, in its pool when the proxy is made.
    MemoryImMgr m_im;
    // The pool is given the addresses of both managers, so they are members that last as long as
    // the test object rather than locals of initTestCase().
    MemoryClassRoomMgr m_classrooms;
};

void TestScreenshots::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
    EngineFixture::reset();
    Extension::instance()->addObject(&m_im);
    Extension::instance()->addObject(&m_classrooms);
    // The first use of the proxy in this program, placed after both addObject() calls so that the
    // managers can be found when it is made.
    QVERIFY(ChatScreenShotsProxy::instance());
}

void TestScreenshots::init()
{
    EngineFixture::reset();
    // The state in which the shortcut works: IM in front and no busy classroom. Tests that need a
    // refusal change one of these afterwards.
    m_im.setImActive(true);
    m_classrooms.setClassroomBusy(false);
    addCluster(Group, 1001, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor"), 3}});
}

void TestScreenshots::shortcutStartsTheToolOnce()
{
    KivSettings::instance()->pressScreenShotShortcut();
    // The second press comes while the first capture is still open, and must not start the tool
    // again.
    KivSettings::instance()->pressScreenShotShortcut();
    QCOMPARE(starts(), 1);
    const EngineCall start = PrScrnHelper::instance()->recorder().calls(QStringLiteral("start")).first();
    QCOMPARE(start.args.value(0).toSize(), QSize(2147483647, 2147483647));
    // The slot is passed as text, so the comparison is exact: even a change of spacing in the
    // signature fails here.
    QCOMPARE(start.args.value(3).toString(), QStringLiteral("onGrabFinished(const QPixmap &)"));
    QVERIFY(PrScrnHelper::instance()->isCapturing());
    // Ends the capture this test left open, as the helper is shared with the tests that follow.
    QVERIFY(PrScrnHelper::instance()->cancelCapture());
}

void TestScreenshots::shortcutDoesNothingWhileBusyOrElsewhere_data()
{
    QTest::addColumn<bool>("classroomBusy");
    QTest::addColumn<bool>("imActive");
    // Each row breaks just one condition. Here IM is in front, so only the busy classroom can hold
    // the shortcut back; in the next row the classroom is free and only the inactive IM can.
    QTest::newRow("classroom busy") << true << true;
    QTest::newRow("another module in front") << false << false;
}

void TestScreenshots::shortcutDoesNothingWhileBusyOrElsewhere()
{
    QFETCH(bool, classroomBusy);
    QFETCH(bool, imActive);
    m_classrooms.setClassroomBusy(classroomBusy);
    m_im.setImActive(imActive);
    KivSettings::instance()->pressScreenShotShortcut();
    QCOMPARE(starts(), 0);
    QVERIFY(!PrScrnHelper::instance()->isCapturing());
}

void TestScreenshots::pictureGoesToEveryComposerInSight()
{
    auto main = openComposer(Group);
    auto detached = openComposer(Group);
    auto hidden = openComposer(Group);
    // Hidden but still alive, so it can still receive the proxy's signal; being out of sight is
    // what must keep the picture out.
    hidden->hide();
    QSignalSpy shots(ChatScreenShotsProxy::instance(), &ChatScreenShotsProxy::chatScreenShot);

    KivSettings::instance()->pressScreenShotShortcut();
    QVERIFY(PrScrnHelper::instance()->finishCapture(capture()));
    // One signal serves all the composers: it is emitted once, yet two editors gain a picture
    // each.
    QCOMPARE(shots.count(), 1);
    QCOMPARE(pictures(main.get()), 1);
    QCOMPARE(pictures(detached.get()), 1);
    QCOMPARE(pictures(hidden.get()), 0);
}

void TestScreenshots::captureFinishedElsewhereOrCancelledIsDropped()
{
    auto composer = openComposer(Group);
    QSignalSpy shots(ChatScreenShotsProxy::instance(), &ChatScreenShotsProxy::chatScreenShot);
    KivSettings::instance()->pressScreenShotShortcut();
    QVERIFY(PrScrnHelper::instance()->cancelCapture());

    KivSettings::instance()->pressScreenShotShortcut();
    // The press was accepted while IM was active, so this shows that the state is checked again
    // when the picture arrives.
    m_im.setImActive(false); // the user went to another module meanwhile
    QVERIFY(PrScrnHelper::instance()->finishCapture(capture()));
    // Two starts prove that the cancel freed the tool for the second press; with no signal from
    // either capture, both were dropped before reaching a composer.
    QCOMPARE(starts(), 2);
    QCOMPARE(shots.count(), 0);
    QCOMPARE(pictures(composer.get()), 0);
}

void TestScreenshots::composerWithItsBarUpTakesNoPicture()
{
    // Muted before the composer opens, so that it comes up with its blocking text already showing.
    // The next check confirms this, otherwise an empty editor would prove nothing.
    ContactsEngine::instance()->setClusterMute(Group, true);
    auto composer = openComposer(Group);
    QVERIFY(!blockingText(composer.get()).isEmpty());
    KivSettings::instance()->pressScreenShotShortcut();
    PrScrnHelper::instance()->finishCapture(capture());
    QCOMPARE(pictures(composer.get()), 0);
}

void TestScreenshots::composerFullOfAttachmentsShowsTheTip()
{
    auto composer = openComposer(Group);
    for (int i = 0; i < ChatTextEdit::MaxAttachments; ++i)
        editor(composer.get())->insertImage(capture());
    // The editor reports the limit as soon as it holds exactly MaxAttachments pictures, before one
    // too many is tried.
    QVERIFY(editor(composer.get())->hasFileOverstep());
    auto *tip = composer->findChild<BlankMessageTip *>();
    // Filling the editor up to the limit must not raise the tip; only the refused screenshot below
    // does.
    QVERIFY(tip->isHidden());

    KivSettings::instance()->pressScreenShotShortcut();
    PrScrnHelper::instance()->finishCapture(capture());
    QCOMPARE(pictures(composer.get()), ChatTextEdit::MaxAttachments);
    QVERIFY(!tip->isHidden());
    QCOMPARE(tip->text(), QStringLiteral("Too many pictures and files in one message"));
    // On top of the send button, its right edge 10 px right of the button's.
    const QAbstractButton *send = button(composer.get(), QStringLiteral("btnSend"));
    QCOMPARE(tip->geometry().right(), send->geometry().right() + 10);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. Adding 1 gives the
    // first row below the tip, which must be the button's top row, so the two touch without
    // overlapping.
    QCOMPARE(tip->geometry().bottom() + 1, send->geometry().top());
}

void TestScreenshots::pictureIsSavedWhereOnlyTheUserReadsIt()
{
    auto composer = openComposer(Group);
    KivSettings::instance()->pressScreenShotShortcut();
    QVERIFY(PrScrnHelper::instance()->finishCapture(capture()));
    QStringList saved;
    KivChat::readDocument(*editor(composer.get())->document(), [&saved](const KivChat::DocumentPiece &piece) {
        if (piece.what == KivChat::DocumentPiece::Image)
            saved << QUrl(piece.image.name()).toLocalFile();
    });
    // Also guards the first() call below, which must not be used on an empty list.
    QCOMPARE(saved.size(), 1);
    const QFileInfo file(saved.first());
    QVERIFY(file.isFile());
    // In this run's private folder, not the shared temporary one.
    QCOMPARE(file.absolutePath(), ChatPictureFolder::path());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // The mask keeps only the bits of group and others, so the owner's rights don't matter. A file
    // with mode 0600 gives 0 and passes; 0644 leaves ReadGroup and ReadOther and fails.
    QCOMPARE(file.permissions() & others, QFile::Permissions());
    // For a folder the execute bit is the right to enter it, so it is added to the mask: mode 0700
    // passes, while 0711 would fail.
    QCOMPARE(QFileInfo(file.absolutePath()).permissions() & (others | QFile::ExeGroup | QFile::ExeOther),
             QFile::Permissions());
}

void TestScreenshots::screenshotButtonTellsTheShortcut()
{
    KivSettings::instance()->setScreenShotShortcut(true, QKeySequence(QStringLiteral("Ctrl+Alt+A")));
    auto composer = openComposer(Group);
    QAbstractButton *shot = button(composer.get(), QStringLiteral("btnshot"));
    QCOMPARE(shot->toolTip(), QStringLiteral("Screenshot Ctrl+Alt+A"));
    // Changed while the composer is open: the same button must pick up the new keys without being
    // made again.
    KivSettings::instance()->setScreenShotShortcut(true, QKeySequence(QStringLiteral("Ctrl+Shift+X")));
    QCOMPARE(shot->toolTip(), QStringLiteral("Screenshot Ctrl+Shift+X"));
    // Switched off: the tooltip is left as it was.
    KivSettings::instance()->setScreenShotShortcut(false, QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(shot->toolTip(), QStringLiteral("Screenshot Ctrl+Shift+X"));
}

// Supplies main() with an application object, which the widgets and pixmaps need. The moc output
// is included after it because the Q_OBJECT class is declared in a .cpp file, not in a header.
QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
