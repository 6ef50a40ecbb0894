/*
 * Drives a composer through its toolbar buttons and checks the outcome in the engine's recorded
 * calls, the pieces of the editor's document, the screenshot signals and the tracking events.
 * Answers to dialogs are queued in a ModalAnswerer before the click that opens them, because the
 * dialog runs inside that click. Where a result arrives later, settle() or QTRY_COMPARE comes
 * before the check. The engine, settings, tracker and screenshot helper are reached through shared
 * instances, so init sets up the contact data again for each row and cleanup hides emote pickers
 * left on screen.
 */
#include "ClusterBuilder.h"
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"
#include "ModalAnswerer.h"
#include "StickerPackages.h"

#include <KivChat/common/ChatObjects.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/composer/EmojiWidget.h>
#include <KivChat/composer/EmoteWidget.h>
#include <KivChat/composer/EmotionItemWidget.h>
#include <KivChat/composer/EmotionNavigationWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/CloudFileSelectWidget.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/PrScrnHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmotionManager.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivHoverButton.h>
#include <KivWidgets/KivMenu.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

// Carries the same uid as the teacher but another type. In its test the engine resolves it to
// Peer, and the sticker has to follow.
const ClusterID PendingTeacher(1001, ClusterType::SchoolTeacher);
const ClusterID Stranger(1002, ClusterType::Private);
// A member of Stranger without user data, so it can be picked in the card dialog but gives nothing
// to put on a card.
constexpr quint64 NoRecord = 3003;
// Compared word for word with the warning box, so it has to match the English text of the
// installed translation.
const QString MutedText = QStringLiteral("You are muted here. Try again once you may speak");

// The picker is a window of its own, so it is looked for among the top-level widgets and not below
// the composer. A hidden one does not count: null means that none is on screen.
EmoteWidget *shownPicker()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *picker = qobject_cast<EmoteWidget *>(top); picker && picker->isVisible())
            return picker;
    }
    return nullptr;
}

// Null also when the named button exists but is not a hover button.
KivHoverButton *hoverButton(const QWidget *composer, const QString &name)
{
    return qobject_cast<KivHoverButton *>(button(composer, name));
}

// The pointer comes over a toolbar button (or leaves it).
void hover(QWidget *target, bool in)
{
    // Sent by hand, so the real pointer stays where it is; the button has handled the event when
    // sendEvent returns.
    QEvent event(in ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(target, &event);
}

// The entry of the menu that the hovered button shows.
void chooseToolMenuEntry(KivHoverButton *hovered, int entry)
{
    hover(hovered, true);
    // The popup exists only while the button counts as hovered, so it is fetched after the Enter
    // event and not kept by callers.
    QWidget *container = hovered->popupWidget();
    QVERIFY(container && container->isVisible());
    // The entry is a position in the menu: for btnFile 0 is local files and 1 the cloud, for
    // btnshot 0 is a plain screenshot and 1 one with the window hidden. The action runs before
    // trigger returns, so a dialog's answer must be queued beforehand.
    container->findChild<KivMenu *>()->actions().at(entry)->trigger();
}

// What the composer sent straight from its pickers, one line per engine call.
QStringList pickerSends()
{
    // Other calls that the engine records are left out, so a row's expected list holds sends from
    // the pickers and nothing else.
    static const QStringList names{QStringLiteral("sendCustomMsg"),     QStringLiteral("sendDiskItemType1"),
                                   QStringLiteral("sendDiskItemType2"), QStringLiteral("sendDiskItemType3"),
                                   QStringLiteral("sendOrgDiskImage"),  QStringLiteral("sendOrgDiskFile")};
    QStringList lines;
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls()) {
        if (!names.contains(call.name))
            continue;
        QStringList args;
        // The conversation is the second argument of sendCustomMsg and the first of the disk
        // calls. Without it an image from the cloud reads "sendOrgDiskImage 77|4|9".
        for (int i = 0; i < call.args.size(); ++i) {
            // The conversation is checked apart.
            if ((call.name == QLatin1String("sendCustomMsg") && i == 1) || (call.name != QLatin1String("sendCustomMsg") && i == 0))
                continue;
            args << call.args.at(i).toString();
        }
        lines << call.name + QLatin1Char(' ') + args.join(QLatin1Char('|'));
    }
    return lines;
}

// The conversations of those sends.
QList<ClusterID> pickerSendConversations()
{
    // Picks by prefix the same disk calls that pickerSends lists by name; a new kind of send has
    // to be added in both places, or its conversation goes unchecked.
    QList<ClusterID> ids;
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls()) {
        if (call.name == QLatin1String("sendCustomMsg"))
            ids << call.args.at(1).value<ClusterID>();
        else if (call.name.startsWith(QLatin1String("sendDisk")) || call.name.startsWith(QLatin1String("sendOrg")))
            ids << call.args.at(0).value<ClusterID>();
    }
    return ids;
}

// Tells how a row's input is to be read: a PEmotionItem for Sticker, a list of uids for Cards and
// the chooser's JSON text for Cloud.
enum class Pick { Sticker, Cards, Cloud };

} // namespace

// Lets Pick be a column of test data, which QtTest stores by meta type. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Pick)

// The composer's toolbar: the picker, the hover menus, screenshots, local and cloud files,
// stickers and contact cards, and the mute switch.
class TestToolbar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pickersSendAtOnce_data();
    void pickersSendAtOnce();
    void mutedUserIsWarnedOnlyForScreenshotsAndCards_data();
    void mutedUserIsWarnedOnlyForScreenshotsAndCards();
    void stickerForATeachersConversationGoesToTheResolvedOne();
    void cancelledPickersSendNothing();
    void cloudChooserOpensOnTheConversationsSchool_data();
    void cloudChooserOpensOnTheConversationsSchool();

    void pickerIsMadeOnceAndStandsOverItsButton();
    void emojiGoesIntoTheEditor();
    void packagesArrivingRebuildThePicker();

    void hoverMenusAreBuiltPerButtonAndForgotten();
    void pointerMovingOntoTheMenuKeepsIt();
    void fileButtonOpensTheLocalDialogDirectly();
    void localFilesGoIntoTheEditorAndTheFolderIsKept();

    void screenshotHidesTheWindowItIsIn_data();
    void screenshotHidesTheWindowItIsIn();
    void screenshotWhileAnotherCaptureRunsHidesNothing();
    void muteButtonSwitchesTheClustersMute();

private:
    std::unique_ptr<ChatSendWidget> pickSticker(const ClusterID &id, const PEmotionItem &item);
    // Shared by the tests for pictures, text files and sticker packages; the directory is removed
    // together with the test object.
    QTemporaryDir m_folder;
};

void TestToolbar::initTestCase()
{
    // Dialog titles, menu entries and warnings are compared with English texts, so nothing below
    // can match without the translation.
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
    QVERIFY(m_folder.isValid());
}

void TestToolbar::init()
{
    EngineFixture::reset();
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English));
    addCluster(Group, 1001, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor"), 3}});
    addCluster(Peer, 0, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor")}});
    // The card row expects these values again: displayName as name, telephone as mobile, and
    // gender as a bare number. A change here has to be made there too.
    UserInfo okafor;
    okafor.uid = 1001;
    okafor.displayName = QStringLiteral("Mr. Okafor");
    okafor.telephone = QStringLiteral("555-0101");
    okafor.gender = 1;
    okafor.birthday = QStringLiteral("1980-04-02");
    okafor.location = QStringLiteral("Lagos");
    okafor.sign = QStringLiteral("Physics");
    ContactsEngine::instance()->addUser(okafor);
    // A contact the engine has no user record of.
    ContactsEngine::instance()->addCluster(ClusterBuilder(Stranger).member(Me).member(NoRecord));
}

void TestToolbar::cleanup()
{
    // A picker left visible would be found by shownPicker in the next test and taken for that
    // test's own.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<EmoteWidget *>(top))
            top->hide();
    }
}

// Serves a package with the one sticker, opens a composer on the id and clicks the sticker in the
// picker. The composer is handed back alive, because a send may still be waiting for its
// conversation to be resolved.
std::unique_ptr<ChatSendWidget> TestToolbar::pickSticker(const ClusterID &id, const PEmotionItem &item)
{
    // The package takes its id from the sticker, so the two belong together whatever item the
    // caller made.
    auto package = std::make_shared<EmotionPackage>();
    package->setId(item->pkgId());
    EmotionManager::instance()->addServerPackage(package, {item});
    EmotionManager::instance()->requestEmotionPackages();
    settle();
    auto composer = openComposer(id);
    button(composer.get(), QStringLiteral("btnemote"))->click();
    settle();
    EmoteWidget *picker = shownPicker();
    // Without a picker there is nothing to click; returning here lets the caller fail on its
    // missing send instead of crashing on a null pointer.
    if (!picker)
        return composer;
    // With no packages served the navigation has a single button, for the emoji; the package added
    // above is reached by button 1.
    picker->navigation()->buttonGroup()->button(1)->click();
    settle();
    const QList<EmotionItemWidget *> cells = picker->findChildren<EmotionItemWidget *>();
    // The click goes to the label inside the cell, where a user's click would land, and not to the
    // cell itself.
    if (!cells.isEmpty())
        QTest::mouseClick(cells.first()->findChild<QLabel *>(), Qt::LeftButton);
    return composer;
}

void TestToolbar::pickersSendAtOnce_data()
{
    QTest::addColumn<Pick>("pick");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QStringList>("sent");

    // Builds sticker 42 of package 7; the rows vary just the time tag and the two names, so the
    // rest of the expected text is shared.
    auto sticker = [](quint64 timeTag, const QString &zh, const QString &en) {
        PEmotionItem item = StickerPackages::sticker(7, 42, QString(), zh, en);
        item->setTimeTag(timeTag);
        item->setSourceUrl(QUrl(QStringLiteral("https://cdn.example/s/42.gif")));
        item->setThumbUrl(QUrl(QStringLiteral("https://cdn.example/s/42.png")));
        item->setVersion(QStringLiteral("3"));
        return QVariant::fromValue(item);
    };
    // The writer's order: keys sorted.
    const QString stickerHead = QStringLiteral("sendCustomMsg 8|{\"id\":42,");
    const QString stickerTail = QStringLiteral("\"pkgId\":7,\"source_src\":\"https://cdn.example/s/42.gif\",\"thumb_src\":\"https://"
                                               "cdn.example/s/42.png\",\"timeTag\":\"%1\",\"version\":\"3\"}||0|0");
    QTest::newRow("sticker with both names")
        << Pick::Sticker << sticker(1700000000, QString::fromUtf8("笑"), QStringLiteral("laugh"))
        << QStringList{stickerHead + QString::fromUtf8("\"name_en\":\"laugh\",\"name_zh\":\"笑\",")
                       + stickerTail.arg(1700000000)};
    // An empty name is left out of the JSON altogether, not written as an empty string.
    QTest::newRow("sticker named in chinese only")
        << Pick::Sticker << sticker(5, QString::fromUtf8("笑"), QString())
        << QStringList{stickerHead + QString::fromUtf8("\"name_zh\":\"笑\",") + stickerTail.arg(5)};
    // The tag is 2^64 - 59. As a JSON number read into a double it would become
    // 18446744073709551616, so it is sent as a quoted string.
    QTest::newRow("sticker without names, time tag above 2^53 kept whole")
        << Pick::Sticker << sticker(18446744073709551557ull, QString(), QString())
        << QStringList{stickerHead + stickerTail.arg(QStringLiteral("18446744073709551557"))};

    // Two uids are chosen but one message goes out, as 3003 has no record. The first argument
    // tells the kinds apart: 3 for a card, 8 for a sticker.
    QTest::newRow("cards: uid a number, users without a record skipped")
        << Pick::Cards << QVariant::fromValue(QList<quint64>{NoRecord, 1001})
        << QStringList{QStringLiteral("sendCustomMsg 3|{\"birthday\":\"1980-04-02\",\"gender\":1,\"location\":"
                                      "\"Lagos\",\"mobile\":\"555-0101\",\"name\":\"Mr. Okafor\",\"sign\":"
                                      "\"Physics\",\"uid\":1001}||0|0")};

    // Ids are accepted as text or as numbers. The upper-case JPG still counts as an image and goes
    // out with id, school and disk. For the file the size of 2 becomes 2 * 1024 = 2048, and alias
    // 1 becomes true.
    QTest::newRow("cloud: folder skipped, image, file with its size in KB")
        << Pick::Cloud
        << QVariant(QStringLiteral(
               "[{\"isFolder\":true,\"id\":1,\"name\":\"Plans\"},"
               "{\"id\":\"77\",\"name\":\"board.JPG\",\"orgDiskId\":9,\"schoolUid\":4},"
               "{\"id\":78,\"name\":\"notes.pdf\",\"orgDiskId\":9,\"schoolUid\":4,\"size\":2,\"alias\":1,"
               "\"transitionState\":3,\"previewImg\":\"p.png\",\"duration\":\"12\",\"type\":4}]"))
        << QStringList{QStringLiteral("sendOrgDiskImage 77|4|9"),
                       QStringLiteral("sendOrgDiskFile 4|78|notes.pdf|2048|3|p.png|12|4|9|true")};
    // With type 2 and no orgDiskId the type decides: photo.png goes out through sendDiskItemType2
    // and not as an image.
    QTest::newRow("cloud: type 2 without orgDiskId whatever the name")
        << Pick::Cloud << QVariant(QStringLiteral("[{\"id\":\"501\",\"name\":\"photo.png\",\"type\":2}]"))
        << QStringList{QStringLiteral("sendDiskItemType2 501|photo.png")};
    // Type 5 has no call of its own here. Fields missing from the entry arrive as 0, empty text or
    // false, and the size of 1 becomes 1024.
    QTest::newRow("cloud: type 5 falls through to the file")
        << Pick::Cloud << QVariant(QStringLiteral("[{\"id\":12,\"name\":\"talk.mp4\",\"type\":5,\"size\":1}]"))
        << QStringList{QStringLiteral("sendOrgDiskFile 5|12|talk.mp4|1024|0|||0|0|false")};
    // The id 1e300 and the disk 1e30 do not fit into 64 bits and become 0. So does the negative
    // size, and alias 2 is not an alias. The entry is still sent under its name.
    QTest::newRow("cloud: alias other than 1, numbers past 64 bits read as 0")
        << Pick::Cloud
        << QVariant(QStringLiteral("[{\"id\":1e300,\"name\":\"a.doc\",\"alias\":2,\"size\":-5,\"orgDiskId\":1e30}]"))
        << QStringList{QStringLiteral("sendOrgDiskFile 0|0|a.doc|0|0|||0|0|false")};
    QTest::newRow("cloud: invalid JSON") << Pick::Cloud << QVariant(QStringLiteral("[{\"id\":")) << QStringList();
    QTest::newRow("cloud: not an array") << Pick::Cloud << QVariant(QStringLiteral("{\"id\":1}")) << QStringList();
    // Entries of the wrong type are passed over without a send, just like text that does not parse
    // or is not an array.
    QTest::newRow("cloud: entries that are no object")
        << Pick::Cloud << QVariant(QStringLiteral("[3, \"x\", null]")) << QStringList();
}

void TestToolbar::pickersSendAtOnce()
{
    QFETCH(Pick, pick);
    QFETCH(QVariant, input);
    QFETCH(QStringList, sent);
    ModalAnswerer modal;
    std::unique_ptr<ChatSendWidget> composer;
    switch (pick) {
    case Pick::Sticker:
        composer = pickSticker(Group, input.value<PEmotionItem>());
        // Choosing a sticker closes the picker, unlike a page change inside it.
        QVERIFY(!shownPicker());
        break;
    case Pick::Cards: {
        composer = openComposer(Group);
        const QList<quint64> uids = input.value<QList<quint64>>();
        // Selecting may be refused, for instance for a uid that is not on offer; the dialog is
        // then rejected, nothing is sent and the row fails on its expected list.
        modal.answerDialog([uids](QDialog *dialog) {
            auto *tool = dialog->findChild<ContactsSelectViewModel *>();
            if (!tool || !tool->selectUsers(std::vector<quint64>(uids.begin(), uids.end())))
                return int(QDialog::Rejected);
            tool->clickOk();
            return int(QDialog::Accepted);
        });
        button(composer.get(), QStringLiteral("btnCard"))->click();
        const QList<KivModal::Asked> asked = modal.asked(KivModal::Kind::Dialog);
        // One dialog in total: a user who is not muted gets the card picker and no warning box.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().what, QStringLiteral("KivCustomNormalDialog"));
        QCOMPARE(asked.first().title, QStringLiteral("Send a contact card"));
        break;
    }
    case Pick::Cloud: {
        composer = openComposer(Group);
        const QString json = input.toString();
        modal.answerDialog([json](QDialog *dialog) {
            auto *chooser = dialog->findChild<CloudFileSelectWidget *>();
            if (!chooser)
                return int(QDialog::Rejected);
            // Passes the row's text in as the chooser's selection, so the composer does the
            // parsing and broken JSON reaches it unchanged.
            chooser->choose(json);
            chooser->clickOk();
            return int(QDialog::Rejected); // the chooser's OK has accepted it
        });
        chooseToolMenuEntry(hoverButton(composer.get(), QStringLiteral("btnFile")), 1);
        QCOMPARE(modal.asked(KivModal::Kind::Dialog).size(), 1);
        QCOMPARE(modal.asked(KivModal::Kind::Dialog).first().title, QStringLiteral("Choose files"));
        break;
    }
    }
    settle();
    QCOMPARE(pickerSends(), sent);
    // Checked apart from the lines above, which leave the conversation out.
    for (const ClusterID &id : pickerSendConversations())
        QCOMPARE(id, Group);
    // Sent at once: nothing of it waits in the editor.
    QVERIFY(editor(composer.get())->isEmpty());
}

// A muted user can send nothing with these tools. They differ in whether the composer says so: a
// box appears for screenshots and cards, while the other three end silently.
void TestToolbar::mutedUserIsWarnedOnlyForScreenshotsAndCards_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("warned");
    QTest::newRow("emoji") << QStringLiteral("emoji") << false;
    QTest::newRow("sticker") << QStringLiteral("sticker") << false;
    QTest::newRow("cloud entries") << QStringLiteral("cloud") << false;
    QTest::newRow("screenshot") << QStringLiteral("screenshot") << true;
    QTest::newRow("cards") << QStringLiteral("cards") << true;
}

void TestToolbar::mutedUserIsWarnedOnlyForScreenshotsAndCards()
{
    QFETCH(QString, tool);
    QFETCH(bool, warned);
    // Gives Group a record in which everyone is muted and Me has no teaching role, before any
    // composer opens on it.
    ContactsEngine::instance()->addCluster(ClusterBuilder(Group).owner(1001).school(1).mutedAll().member(Me).member(
        1001, ClusterMemberInfo::Teacher));
    ModalAnswerer modal;
    std::unique_ptr<ChatSendWidget> composer;
    if (tool == QLatin1String("sticker")) {
        composer = pickSticker(Group, StickerPackages::sticker(7, 1, QString()));
    } else {
        composer = openComposer(Group);
        if (tool == QLatin1String("emoji")) {
            button(composer.get(), QStringLiteral("btnemote"))->click();
            settle();
            EmojiWidget *grid = shownPicker()->emojiWidget();
            // visualRect is in viewport coordinates, so the click has to go to the viewport and
            // not to the grid around it.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid->visualRect(grid->model()->index(0, 0)).center());
        } else if (tool == QLatin1String("cloud")) {
            modal.answerDialog([](QDialog *dialog) {
                auto *chooser = dialog->findChild<CloudFileSelectWidget *>();
                chooser->choose(QStringLiteral("[{\"id\":1,\"name\":\"a.pdf\"}]"));
                chooser->clickOk();
                return int(QDialog::Accepted);
            });
            chooseToolMenuEntry(hoverButton(composer.get(), QStringLiteral("btnFile")), 1);
        } else if (tool == QLatin1String("screenshot")) {
            button(composer.get(), QStringLiteral("btnshot"))->click();
            QPixmap picture(40, 30);
            picture.fill(Qt::red);
            // finishCapture has to succeed, so the capture is expected to have started in spite of
            // the mute; what must not happen is that the picture lands in the editor.
            QVERIFY(PrScrnHelper::instance()->finishCapture(picture));
        } else {
            modal.answerDialog([](QDialog *dialog) {
                auto *tool = dialog->findChild<ContactsSelectViewModel *>();
                tool->selectUsers({1001});
                tool->clickOk();
                return int(QDialog::Accepted);
            });
            button(composer.get(), QStringLiteral("btnCard"))->click();
        }
    }
    settle();
    QCOMPARE(pickerSends(), QStringList());
    QVERIFY(editor(composer.get())->isEmpty());
    // The card picker and the cloud chooser are recorded as dialogs too, so the list is narrowed
    // to message boxes before the warning is compared.
    QStringList boxes;
    for (const KivModal::Asked &asked : modal.asked(KivModal::Kind::Dialog)) {
        if (asked.what == QLatin1String("KivMessageBox"))
            boxes << asked.text;
    }
    QCOMPARE(boxes, warned ? QStringList{MutedText} : QStringList());
}

void TestToolbar::stickerForATeachersConversationGoesToTheResolvedOne()
{
    // Set before the composer opens on the id, so that the sticker is clicked while the resolution
    // is still pending.
    ContactsEngine::instance()->setClusterResolution(PendingTeacher, Peer, 50);
    auto composer = pickSticker(PendingTeacher, StickerPackages::sticker(7, 3, QString()));
    // Held until the engine has resolved the conversation.
    QCOMPARE(pickerSends(), QStringList());
    // Keeps the event loop running until the resolution has arrived. The held sticker must then go
    // out once, to Peer, and the composer itself must have moved to Peer.
    QTRY_COMPARE(pickerSends().size(), 1);
    QCOMPARE(pickerSendConversations(), QList<ClusterID>{Peer});
    QCOMPARE(composer->clusterID(), Peer);
}

void TestToolbar::cancelledPickersSendNothing()
{
    ModalAnswerer modal;
    auto composer = openComposer(Group);
    modal.answerDialog(QDialog::Rejected);
    button(composer.get(), QStringLiteral("btnCard"))->click();
    // Here the tool's own Cancel is clicked although the handler returns Accepted; a cancelled
    // choice must send nothing whichever way the dialog ends.
    modal.answerDialog([](QDialog *dialog) {
        dialog->findChild<ContactsSelectViewModel *>()->clickCancel();
        return int(QDialog::Accepted);
    });
    button(composer.get(), QStringLiteral("btnCard"))->click();
    modal.answerDialog(QDialog::Rejected);
    chooseToolMenuEntry(hoverButton(composer.get(), QStringLiteral("btnFile")), 1);
    settle();
    // Two card pickers and one cloud chooser, and no further box that comments on the cancelling.
    QCOMPARE(modal.asked(KivModal::Kind::Dialog).size(), 3);
    QCOMPARE(pickerSends(), QStringList());
    // The clicks are counted when the dialogs open.
    QStringList tools;
    // Three cancelled openings still give three events, in the order of the clicks; counting on OK
    // would leave this list empty.
    for (const TrackEvent &event : KivTrack::instance()->events(QStringLiteral("ClickToolsOnTheChatPage")))
        tools << event.properties.value(QStringLiteral("tool_name")).toString();
    QCOMPARE(tools, (QStringList{QString::fromUtf8("名片"), QString::fromUtf8("名片"), QString::fromUtf8("发送云盘文件")}));
}

void TestToolbar::cloudChooserOpensOnTheConversationsSchool_data()
{
    QTest::addColumn<quint64>("school");
    QTest::addColumn<QString>("parameters");
    // School 0 stands for none, so the sid parameter is left out instead of being sent as 0.
    QTest::newRow("no school") << quint64(0) << QStringLiteral("?forbidTransKivppt=1");
    QTest::newRow("school 88") << quint64(88) << QStringLiteral("?forbidTransKivppt=1&sid=88");
}

void TestToolbar::cloudChooserOpensOnTheConversationsSchool()
{
    QFETCH(quint64, school);
    QFETCH(QString, parameters);
    ContactsEngine::instance()->addCluster(ClusterBuilder(Group).owner(1001).school(school).member(Me));
    ModalAnswerer modal;
    auto composer = openComposer(Group);
    QString opened;
    QSize size;
    // Starts at a value that the check below does not accept, so a dialog that never opened fails
    // instead of passing by chance.
    int dialogType = -1;
    // Read while the dialog exists, since the chooser is its child. The references stay valid
    // because the dialog opens and closes within chooseToolMenuEntry.
    modal.answerDialog([&opened, &size, &dialogType](QDialog *dialog) {
        auto *chooser = dialog->findChild<CloudFileSelectWidget *>();
        opened = chooser->parameters();
        size = chooser->size();
        dialogType = qobject_cast<KivCustomNormalDialog *>(dialog)->dialogType();
        return int(QDialog::Rejected);
    });
    chooseToolMenuEntry(hoverButton(composer.get(), QStringLiteral("btnFile")), 1);
    QCOMPARE(opened, parameters);
    QCOMPARE(size, QSize(820, 540));
    QCOMPARE(dialogType, 1);
}

void TestToolbar::pickerIsMadeOnceAndStandsOverItsButton()
{
    auto composer = openComposer(Group);
    QAbstractButton *emote = button(composer.get(), QStringLiteral("btnemote"));
    emote->click();
    EmoteWidget *picker = shownPicker();
    QVERIFY(picker);
    const QPoint top = emote->mapToGlobal(QPoint(0, 0));
    // Centres the picker on the button. With a button 30 wide at x 500 and a picker 400 wide, x is
    // 500 - 200 + 15 = 315, and both centres lie at 515.
    QCOMPARE(picker->x(), top.x() - picker->width() / 2 + emote->width() / 2);
    // QRect::bottom() is the last row inside the rectangle, hence the 1. The picker's lower edge
    // lies 6 px below the button's top, so the two overlap slightly.
    QCOMPARE(picker->geometry().bottom() + 1, top.y() + 6);
    picker->hide();
    emote->click();
    // The same object comes back after being hidden, so a pointer to the picker stays usable
    // between openings.
    QCOMPARE(shownPicker(), picker);
    int pickers = 0;
    // Counts hidden pickers as well, which shownPicker would pass over.
    for (QWidget *window : QApplication::topLevelWidgets())
        pickers += qobject_cast<EmoteWidget *>(window) ? 1 : 0;
    QCOMPARE(pickers, 1);
    const QStringList tools{QString::fromUtf8("表情"), QString::fromUtf8("表情")};
    QStringList tracked;
    for (const TrackEvent &event : KivTrack::instance()->events(QStringLiteral("ClickToolsOnTheChatPage")))
        tracked << event.properties.value(QStringLiteral("tool_name")).toString();
    QCOMPARE(tracked, tools);
}

void TestToolbar::emojiGoesIntoTheEditor()
{
    auto composer = openComposer(Group);
    button(composer.get(), QStringLiteral("btnemote"))->click();
    settle();
    EmojiWidget *grid = shownPicker()->emojiWidget();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(0, 1)).center());
    QStringList codes;
    // An emoji is not plain text in the document, so it is read back as a piece with its code.
    // Column 1 of the first row is the second emoji, [grin].
    KivChat::readDocument(*editor(composer.get())->document(), [&codes](const KivChat::DocumentPiece &piece) {
        if (piece.what == KivChat::DocumentPiece::Emoji)
            codes << piece.emojiCode;
    });
    QCOMPARE(codes, QStringList{QStringLiteral("[grin]")});
    // An emoji waits in the editor as part of the message, whereas a sticker is sent by the click
    // itself.
    QCOMPARE(pickerSends(), QStringList());
}

void TestToolbar::packagesArrivingRebuildThePicker()
{
    auto composer = openComposer(Group);
    button(composer.get(), QStringLiteral("btnemote"))->click();
    settle();
    EmoteWidget *picker = shownPicker();
    QCOMPARE(picker->navigation()->buttonGroup()->buttons().size(), 1);
    // The host's store loads the user's packages; the picker follows.
    StickerPackages::serve(3, 2, m_folder.path());
    // Three packages and the emoji page make four buttons. The picker is neither closed nor
    // clicked again in between, so the open window has to rebuild itself.
    QCOMPARE(picker->navigation()->buttonGroup()->buttons().size(), 4);
}

void TestToolbar::hoverMenusAreBuiltPerButtonAndForgotten()
{
    auto composer = openComposer(Group);
    KivHoverButton *shot = hoverButton(composer.get(), QStringLiteral("btnshot"));
    KivHoverButton *arrow = nullptr;
    // The arrow has no accessible name, so it is found by its place: the first nameless hover
    // button to the right of the screenshot button. A new nameless button there could be taken for
    // it.
    for (KivHoverButton *candidate : composer->findChildren<KivHoverButton *>()) {
        if (candidate->accessibleName().isEmpty() && candidate->x() > shot->x() && !arrow)
            arrow = candidate;
    }
    QVERIFY(arrow);
    hover(arrow, true);
    QWidget *arrowMenu = arrow->popupWidget();
    QVERIFY(arrowMenu && arrowMenu->isVisible());
    hover(shot, true);
    QWidget *shotMenu = shot->popupWidget();
    // Each button builds a menu of its own, even though the arrow and the screenshot button belong
    // to the same tool.
    QVERIFY(shotMenu && shotMenu != arrowMenu);
    QStringList entries;
    for (QAction *action : shotMenu->findChild<KivMenu *>()->actions())
        entries << action->text();
    QCOMPARE(entries, (QStringList{QStringLiteral("Screenshot"), QStringLiteral("Screenshot with this window hidden")}));
    QCOMPARE(shotMenu->findChild<KivMenu *>()->menuType(), 2);
    // Over the screenshot button, its bottom 5 px above the button, 27 px further left.
    const QPoint at = shot->mapTo(shotMenu->parentWidget(), QPoint(0, 0));
    // The position is relative to the menu's parent, so the button is mapped there first. For a
    // button at (100, 300) and a menu 80 high, the menu stands at (73, 215).
    QCOMPARE(shotMenu->pos(), QPoint(at.x() - 27, at.y() - shotMenu->height() - 5));
    // The arrow's menu is placed by the screenshot button and not by the arrow, so both appear on
    // the same spot.
    QCOMPARE(arrowMenu->pos(), shotMenu->pos());
    // Turns null when the menu is destroyed, which the plain pointer could not tell.
    QPointer<QWidget> gone(shotMenu);
    hover(shot, false);
    // The button forgets and hides its menu at once, but the object goes only when the event loop
    // runs; hence settle() before gone is checked. Anyone holding the menu across a leave must
    // expect it to disappear.
    QVERIFY(!shot->popupWidget());
    QVERIFY(shotMenu->isHidden());
    settle();
    QVERIFY(!gone);
    hover(shot, true);
    QVERIFY(shot->popupWidget());
    QVERIFY(shot->popupWidget() != arrowMenu);
}

void TestToolbar::pointerMovingOntoTheMenuKeepsIt()
{
    auto composer = openComposer(Group);
    KivHoverButton *file = hoverButton(composer.get(), QStringLiteral("btnFile"));
    hover(file, true);
    QWidget *menu = file->popupWidget();
    QVERIFY(menu && menu->isVisible());
    // From the button onto its menu: still hovered, the entries can be reached.
    QCursor::setPos(menu->mapToGlobal(menu->rect().center()));
    // A Leave event carries no position, so the pointer is moved first; where it stands decides
    // whether the menu stays.
    hover(file, false);
    QCOMPARE(file->popupWidget(), menu);
    QVERIFY(menu->isVisible());
    // Off the menu, elsewhere: gone.
    QCursor::setPos(composer->mapToGlobal(QPoint(composer->width() - 5, composer->height() - 5)));
    // Now the menu is what the pointer leaves, and this too has to make the button drop it, as the
    // button gets no second Leave event.
    hover(menu, false);
    QVERIFY(!file->popupWidget());
    QVERIFY(menu->isHidden());
}

void TestToolbar::fileButtonOpensTheLocalDialogDirectly()
{
    ModalAnswerer modal;
    auto composer = openComposer(Group);
    KivHoverButton *file = hoverButton(composer.get(), QStringLiteral("btnFile"));
    hover(file, true);
    // The click goes past the menu, which closes, and asks for local files straight away.
    file->click();
    QVERIFY(!file->popupWidget());
    // Taken without a filter by kind, so a further box of another sort would show up in the count.
    const QList<KivModal::Asked> asked = modal.asked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, KivModal::Kind::File);
    QCOMPARE(asked.first().title, QStringLiteral("Open files"));
    QCOMPARE(modal.fileRequests().first().kind, KivModal::FileKind::OpenFiles);
    // The composer is the parent, so the file dialog belongs to the window it was opened from.
    QCOMPARE(modal.fileRequests().first().parent, composer.get());
}

void TestToolbar::localFilesGoIntoTheEditorAndTheFolderIsKept()
{
    const QString picture = m_folder.filePath(QStringLiteral("board.png"));
    // A real PNG is written, since the editor has to take this file as a picture and the other as
    // a plain file.
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QString notes = m_folder.filePath(QStringLiteral("notes.txt"));
    QFile text(notes);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("homework");
    text.close();
    // Gives the dialog a known folder to start in, to be compared with what it was asked to open.
    KivSettings::instance()->setUploadFilesPath(QDir::homePath());

    ModalAnswerer modal;
    auto composer = openComposer(Group);
    modal.answerFiles({picture, notes});
    chooseToolMenuEntry(hoverButton(composer.get(), QStringLiteral("btnFile")), 0);
    QCOMPARE(modal.fileRequests().first().dir, QDir::homePath());
    // Inserted one turn after the dialog closed, and not sent.
    QVERIFY(editor(composer.get())->isEmpty());
    settle();
    QStringList kinds;
    // In the document a file is an Image piece as well, and its kind tells it from a picture. The
    // order of the pieces is the order of the choice.
    KivChat::readDocument(*editor(composer.get())->document(), [&kinds](const KivChat::DocumentPiece &piece) {
        if (piece.what == KivChat::DocumentPiece::Image)
            kinds << QString::number(piece.kind);
    });
    QCOMPARE(kinds, (QStringList{QString::number(int(ChatObjectKind::Image)), QString::number(int(ChatObjectKind::File))}));
    // The path of the first chosen file is stored, name included, although the setting serves as
    // the folder for the next opening.
    QCOMPARE(KivSettings::instance()->getUploadFilesPath(), picture);
    QCOMPARE(sentParts(Group), QStringList());

    // Over the limit the editor refuses them, and the folder is kept all the same.
    for (int i = 0; i < ChatTextEdit::MaxAttachments; ++i)
        editor(composer.get())->insertImage(QPixmap(4, 4));
    modal.answerFiles({notes});
    button(composer.get(), QStringLiteral("btnFile"))->click();
    settle();
    // The folder is stored before or regardless of the editor's refusal; the tip below is how the
    // user learns that the file was not taken.
    QCOMPARE(KivSettings::instance()->getUploadFilesPath(), notes);
    QCOMPARE(tipText(composer.get()), QStringLiteral("Too many pictures and files in one message"));
}

void TestToolbar::screenshotHidesTheWindowItIsIn_data()
{
    QTest::addColumn<bool>("detached");
    QTest::addColumn<bool>("withHide");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QStringList>("expected");
    const QString group = Group.toString();
    // The expected entries have the form that the listeners in the test build: the window, then
    // true for hide and false for show again.
    QTest::newRow("main window, hidden") << false << true << false
                                         << QStringList{QStringLiteral("im true"), QStringLiteral("im false")};
    QTest::newRow("main window, not hidden: shown again all the same")
        << false << false << false << QStringList{QStringLiteral("im false")};
    // No "im" entry is expected: a detached conversation hides its own window and leaves the main
    // one alone.
    QTest::newRow("detached window only")
        << true << true << false
        << QStringList{QStringLiteral("detached %1 true").arg(group), QStringLiteral("detached %1 false").arg(group)};
    // Without a picture the window must still return; a cancel that skipped the second signal
    // would leave the conversation hidden.
    QTest::newRow("detached, cancelled")
        << true << true << true
        << QStringList{QStringLiteral("detached %1 true").arg(group), QStringLiteral("detached %1 false").arg(group)};
}

void TestToolbar::screenshotHidesTheWindowItIsIn()
{
    QFETCH(bool, detached);
    QFETCH(bool, withHide);
    QFETCH(bool, cancelled);
    QFETCH(QStringList, expected);
    auto composer = openComposer(Group);
    composer->setDetached(detached);
    QStringList heard;
    auto *bus = ImSignalObject::instance();
    // The bus is shared between tests. With the composer as context object the connections end
    // with it, so the next row is not heard by this one's list.
    QObject::connect(bus, &ImSignalObject::hideImOnScreenshot, composer.get(),
                     [&heard](bool hide) { heard << QStringLiteral("im %1").arg(hide ? "true" : "false"); });
    QObject::connect(bus, &ImSignalObject::hideDetachWindowOnScreenshot, composer.get(),
                     [&heard](const ClusterID &id, bool hide) {
                         heard << QStringLiteral("detached %1 %2").arg(id.toString(), hide ? "true" : "false");
                     });
    chooseToolMenuEntry(hoverButton(composer.get(), QStringLiteral("btnshot")), withHide ? 1 : 0);
    QVERIFY(PrScrnHelper::instance()->isCapturing());
    const EngineCall start = PrScrnHelper::instance()->recorder().calls(QStringLiteral("start")).first();
    QCOMPARE(start.args.value(0).toSize(), QSize(2147483647, 2147483647));
    // The slot for the picture is passed as text, so the compiler does not notice when its name or
    // signature changes; this check does.
    QCOMPARE(start.args.value(3).toString(), QStringLiteral("onGrabFinished(const QPixmap &)"));
    QPixmap picture(40, 30);
    picture.fill(Qt::blue);
    // Ends the capture in place of the user; both calls report whether they took effect, which the
    // row requires.
    QVERIFY(cancelled ? PrScrnHelper::instance()->cancelCapture() : PrScrnHelper::instance()->finishCapture(picture));
    QCOMPARE(heard, expected);
    // Counts what reached the editor: one picture after a finished capture and none after a
    // cancelled one.
    int pictures = 0;
    KivChat::readDocument(*editor(composer.get())->document(), [&pictures](const KivChat::DocumentPiece &piece) {
        pictures += piece.what == KivChat::DocumentPiece::Image ? 1 : 0;
    });
    QCOMPARE(pictures, cancelled ? 0 : 1);
    composer->setDetached(false);
}

void TestToolbar::screenshotWhileAnotherCaptureRunsHidesNothing()
{
    auto first = openComposer(Group);
    auto second = openComposer(Group);
    button(first.get(), QStringLiteral("btnshot"))->click();
    // Attached after the first composer's click, so the count covers the second composer alone.
    QSignalSpy hides(ImSignalObject::instance(), &ImSignalObject::hideImOnScreenshot);
    chooseToolMenuEntry(hoverButton(second.get(), QStringLiteral("btnshot")), 1);
    // Refused: nothing hidden that nothing would show again; the click is counted.
    QCOMPARE(hides.count(), 0);
    // The one start belongs to the first composer; the second request did not replace the running
    // capture.
    QCOMPARE(PrScrnHelper::instance()->recorder().count(QStringLiteral("start")), 1);
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ClickToolsOnTheChatPage"));
    QCOMPARE(events.last().properties.value(QStringLiteral("tool_name")).toString(),
             QString::fromUtf8("截图时隐藏当前窗口"));
    QPixmap picture(10, 10);
    picture.fill(Qt::green);
    QVERIFY(PrScrnHelper::instance()->finishCapture(picture));
    // The finished picture goes to the composer that asked for it, although the other one was
    // clicked last.
    QVERIFY(!editor(first.get())->isEmpty());
    QVERIFY(editor(second.get())->isEmpty());
}

void TestToolbar::muteButtonSwitchesTheClustersMute()
{
    auto composer = openComposer(Group);
    QAbstractButton *mute = button(composer.get(), QStringLiteral("btnMute"));
    QVERIFY(mute->isHidden());
    // click() works on a hidden button as long as it is enabled, so the switch can be tested
    // without being shown.
    mute->click();
    settle();
    QVERIFY(ContactsEngine::instance()->clusterInfo(Group)->isMute());
    mute->click();
    settle();
    QVERIFY(!ContactsEngine::instance()->clusterInfo(Group)->isMute());
    const QList<EngineCall> calls = ContactsEngine::instance()->recorder().calls(QStringLiteral("switchClusterMute"));
    QCOMPARE(calls.size(), 2);
    // The call carries the state before the click, not the wanted one: false turns the mute on,
    // and true turns it off again.
    QCOMPARE(calls.at(0).args.value(1).toBool(), false);
    QCOMPARE(calls.at(1).args.value(1).toBool(), true);
    // Without a record of the conversation nothing is asked.
    composer->setCluster(ClusterID(999, ClusterType::Group));
    mute->click();
    QCOMPARE(ContactsEngine::instance()->recorder().count(QStringLiteral("switchClusterMute")), 2);
}

// The test class is declared in this source file, so the moc output has to be included at its end;
// without it the link fails for want of the meta object.
QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
