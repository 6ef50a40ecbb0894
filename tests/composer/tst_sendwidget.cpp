/*
 * Drives the chat composer as a real widget over a fixture engine and checks what a user would
 * notice: which buttons a conversation shows, what happens to a draft, when activation is reported
 * and who gets the Up and Down keys. A test adds conversations to the engine, opens a composer on
 * one of them, acts through its public calls or through synthetic events, and then reads the
 * buttons, the document or the draft store. Drafts live in the ChatListModel singleton and the
 * engine is shared too, so init resets the engine and cleanup releases the model. The key tests
 * install a recording filter on the application before the composer exists, and that order decides
 * which of the two sees a press first.
 */
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivWidgets/ChatObjectProperty.h>
#include <KivChat/common/ChatObjects.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/composer/EmoteWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/KivHoverButton.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

// These two ids complete the set that comes from the fixture. The number 9000 returns in
// addConversations as the uid of the assistant's own member entry.
const ClusterID Course(601, ClusterType::Course);
const ClusterID Assistant(9000, ClusterType::Assistant);

// The role given here applies to the course and the two groups; the one-to-one and assistant
// conversations list the user without a role. The user owns none of them, so a test built on this
// helper sees the effect of the role and not of ownership.
void addConversations(int myRole)
{
    const QList<Member> members{{Me, QStringLiteral("Me"), myRole},
                                {1001, QStringLiteral("Mr. Okafor"), ClusterMemberInfo::Teacher},
                                {2001, QStringLiteral("Amara Diallo")}};
    addCluster(Course, 1001, members);
    addCluster(Group, 1001, members);
    addCluster(Other, 1001, members);
    addCluster(Peer, 0, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor")}});
    addCluster(Assistant, 0, {{Me, QStringLiteral("Me")}, {9000, QStringLiteral("Assistant")}});
}

// isHidden reads the button's own state. isVisible would also be false for a shown button whose
// window is not on screen, and the toolbar tests would then depend on the window.
bool shown(const QWidget *composer, const QString &name)
{
    return !button(composer, name)->isHidden();
}

// Plays the conversation list's own application-wide filter: it would move to the next
// conversation on an Up or Down press that is still accepted when it gets there.
class ListKeys : public QObject
{
public:
    // One entry for each Up or Down press that reaches this filter, in order of arrival. A new
    // QKeyEvent starts accepted, so false means that something earlier called ignore on it.
    QList<bool> accepted;

protected:
    // Records and passes on: the base class returns false, so the press still goes to its
    // receiver. Other keys are not recorded, which lets a test type text while the filter is
    // installed without adding entries.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down)
                accepted << event->isAccepted();
        }
        return QObject::eventFilter(watched, event);
    }
};

// A window outside the composer that takes the key presses. It shows that the composer acts on
// presses sent elsewhere in the application, and that the press still arrives.
class KeyTarget : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

// The composer widget: the toolbar by conversation, drafts, activation, the keys it keeps.
class TestSendWidget : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, but init and cleanup around each test function and around
    // each row of its data function, so no row can build on the one before.
    void initTestCase();
    void init();
    void cleanup();

    void toolbarFollowsTheConversationType_data();
    void toolbarFollowsTheConversationType();
    void noticeButtonForTeachersAndOwnersWithItsDot_data();
    void noticeButtonForTeachersAndOwnersWithItsDot();
    void assistantConversationRefusesDroppedPictures();

    void draftsAreSavedAndRestoredAcrossSwitches();
    void emptyEditorGivesAnEmptyDraft();
    void detachedComposerKeepsItsDraftWhenItCloses();
    void embeddedComposerLeavesDraftsToItsPage();
    void restoredDraftInADetachedComposerReportsActivationAgain();
    void quoteIsFoundAtTheStartOfTheDocument();
    void cursorPositionStaysInTheDocument();
    void conversationAskedForOnTheBusGetsTheFocus();

    void upAndDownStayWithTheEditorWhileItHoldsText_data();
    void upAndDownStayWithTheEditorWhileItHoldsText();
    void upAndDownStayWithAnOpenToolbarMenu();
    void upAndDownStayWithTheOpenPicker();
    void hiddenComposerLeavesTheKeysAlone();
};

void TestSendWidget::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

void TestSendWidget::init()
{
    EngineFixture::reset();
}

void TestSendWidget::cleanup()
{
    ChatListModel::release();
    // Objects handed to deleteLater would otherwise wait for an event loop that may not run again
    // before the next test. Coming after the release, this also catches deletions that the release
    // posts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSendWidget::toolbarFollowsTheConversationType_data()
{
    QTest::addColumn<ClusterID>("id");
    // card, @, temporary classroom, hide, screenshot, file, pictures and files accepted
    QTest::addColumn<QList<bool>>("expected");
    QTest::newRow("course") << Course << QList<bool>{true, true, true, false, true, true, true};
    QTest::newRow("group") << Group << QList<bool>{true, true, true, false, true, true, true};
    QTest::newRow("one-to-one") << Peer << QList<bool>{true, false, true, false, true, true, true};
    // The assistant is the reverse of the other rows: the hide button appears and the rest of the
    // listed tools go.
    QTest::newRow("assistant") << Assistant << QList<bool>{false, false, false, true, false, false, false};
    // addConversations adds no conversation with this id, so the row also covers a composer opened
    // on an id without a record from this test.
    QTest::newRow("teacher of the school")
        << ClusterID(1001, ClusterType::SchoolTeacher) << QList<bool>{true, false, true, false, true, true, true};
}

void TestSendWidget::toolbarFollowsTheConversationType()
{
    QFETCH(ClusterID, id);
    QFETCH(QList<bool>, expected);
    addConversations(ClusterMemberInfo::Teacher);
    auto composer = openComposer(Assistant);
    // In the assistant row this repeats the id the composer was opened with, so that row also
    // checks that setting the same conversation twice leaves the toolbar right.
    composer->setCluster(id); // from another type: every button is set anew

    const auto *edit = editor(composer.get());
    // The last value joins two flags: true needs both pictures and files to be accepted, while
    // false is already met when one of them is refused.
    QCOMPARE((QList<bool>{shown(composer.get(), "btnCard"), shown(composer.get(), "btnAt"),
                          shown(composer.get(), "btnTempClass"), shown(composer.get(), "btnHide"),
                          shown(composer.get(), "btnshot"), shown(composer.get(), "btnFile"),
                          edit->isAllowImage() && edit->isAllowFile()}),
             expected);
    // The arrows beside the screenshot and file buttons go with them.
    int arrows = 0;
    // The arrows are told from the other hover buttons by their empty accessible name. A new hover
    // button without a name would be counted here as an arrow and break the total.
    for (const KivHoverButton *arrow : composer->findChildren<KivHoverButton *>()) {
        if (arrow->accessibleName().isEmpty() && !arrow->isHidden())
            ++arrows;
    }
    // Index 4 is the screenshot column. The file column after it has the same value in each row,
    // so one lookup stands for both arrows: 2 with the buttons, 0 without.
    QCOMPARE(arrows, expected.at(4) ? 2 : 0);
    QVERIFY(shown(composer.get(), "btnemote"));
    QVERIFY(shown(composer.get(), "btnSend"));
    QVERIFY(!shown(composer.get(), "btnMute"));
    QVERIFY(!edit->isHidden());
}

void TestSendWidget::noticeButtonForTeachersAndOwnersWithItsDot_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<quint64>("owner");
    QTest::addColumn<int>("myRole");
    QTest::addColumn<bool>("newMark");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<bool>("dot");
    // The dot needs both the button and the unseen mark. A teacher with the mark set gets both, a
    // student with the mark set gets neither, and a teacher whose mark is seen keeps the button
    // without the dot.
    QTest::newRow("teacher of a course") << Course << quint64(1001) << 3 << true << true << true;
    QTest::newRow("assistant teacher of a group") << Group << quint64(1001) << 4 << true << true << true;
    QTest::newRow("owner who is a student") << Group << Me << 1 << true << true << true;
    QTest::newRow("student") << Group << quint64(1001) << 1 << true << false << false;
    QTest::newRow("mark seen") << Group << quint64(1001) << 3 << false << true << false;
    // The conversation type outweighs the role: role 3 brings the button in a course or group but
    // not here.
    QTest::newRow("one-to-one") << Peer << quint64(1001) << 3 << true << false << false;
}

void TestSendWidget::noticeButtonForTeachersAndOwnersWithItsDot()
{
    QFETCH(ClusterID, id);
    QFETCH(quint64, owner);
    QFETCH(int, myRole);
    QFETCH(bool, newMark);
    QFETCH(bool, notice);
    QFETCH(bool, dot);
    const QList<Member> members{{Me, QStringLiteral("Me"), myRole}, {1001, QStringLiteral("Mr. Okafor"), 3}};
    addCluster(id, owner, members);
    // Written for each row and before the composer opens, so the composer starts from this row's
    // value and not from one left in the settings.
    KivSettings::instance()->setIsShowNoticeNewIcon(newMark);
    auto composer = openComposer(id);
    QCOMPARE(shown(composer.get(), "btnNotice"), notice);
    QCOMPARE(!composer->findChild<RedDotLabel *>()->isHidden(), dot);
}

void TestSendWidget::assistantConversationRefusesDroppedPictures()
{
    addConversations(ClusterMemberInfo::Teacher);
    QMimeData picture;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    picture.setImageData(image);
    auto composer = openComposer(Group);
    QVERIFY(composer->canInsertFromMimeData(&picture));
    composer->insertFromMimeData(&picture);
    QVERIFY(!editor(composer.get())->isEmpty());

    composer->setCluster(Assistant);
    QVERIFY(!composer->canInsertFromMimeData(&picture));
    // Called although the check above said no, because the insertion has to refuse by itself too.
    // The empty editor also proves that the switch removed the picture inserted in the group.
    composer->insertFromMimeData(&picture);
    QVERIFY(editor(composer.get())->isEmpty());
}

// The composer is not detached here, so the test plays the page around it: it stores and restores
// the drafts itself at each switch.
void TestSendWidget::draftsAreSavedAndRestoredAcrossSwitches()
{
    addConversations(ClusterMemberInfo::Teacher);
    ChatListModel *drafts = ChatListModel::instance();
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("see you at "));
    editor(composer.get())->insertEmoji(QStringLiteral(":/emoji/images/emoji/1.svg"), QStringLiteral("[smile]"));
    type(composer.get(), QStringLiteral(" nine"));

    // The page leaves the conversation: it keeps the draft, the composer starts empty.
    drafts->setDraft(Group, composer->draftFragment());
    // The draft has to be taken before this call, since the switch empties the editor.
    composer->setCluster(Other);
    QVERIFY(editor(composer.get())->isEmpty());
    // Nothing was stored for this conversation yet, so restoring has to leave the editor empty and
    // not bring back the group's text.
    composer->restoreDraft(drafts->draft(Other));
    QVERIFY(editor(composer.get())->isEmpty());
    type(composer.get(), QStringLiteral("other"));
    drafts->setDraft(Other, composer->draftFragment());

    // Back: the draft with its emoji.
    composer->setCluster(Group);
    composer->restoreDraft(drafts->draft(Group));
    // In the plain text the emoji is a single object replacement character: 11 characters, then
    // that one, then 5. The text alone can't tell which emoji it is, so its code is read from the
    // document below.
    QCOMPARE(editorText(composer.get()),
             QStringLiteral("see you at ") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral(" nine"));
    QStringList codes;
    KivChat::readDocument(*editor(composer.get())->document(), [&codes](const KivChat::DocumentPiece &piece) {
        if (piece.what == KivChat::DocumentPiece::Emoji)
            codes << piece.emojiCode;
    });
    QCOMPARE(codes, QStringList{"[smile]"});
    QCOMPARE(drafts->draft(Other).toPlainText(), QStringLiteral("other"));
}

void TestSendWidget::emptyEditorGivesAnEmptyDraft()
{
    addConversations(ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    QVERIFY(composer->draftFragment().isEmpty());
    type(composer.get(), QStringLiteral("x"));
    // Without this second check, a draftFragment that was empty in every case would pass.
    QVERIFY(!composer->draftFragment().isEmpty());
}

void TestSendWidget::detachedComposerKeepsItsDraftWhenItCloses()
{
    addConversations(ClusterMemberInfo::Teacher);
    ChatListModel *drafts = ChatListModel::instance();
    drafts->setDraft(Other, QTextDocumentFragment::fromPlainText(QStringLiteral("old draft")));
    {
        // The inner block ends the composer's life at its closing brace. The test never calls
        // setDraft for the group, so the text found afterwards was stored by the detached composer
        // itself.
        auto composer = openComposer(Group);
        composer->setDetached(true);
        type(composer.get(), QStringLiteral("written in its window"));
    }
    QCOMPARE(drafts->draft(Group).toPlainText(), QStringLiteral("written in its window"));
    {
        // An empty editor clears the draft it was given.
        auto composer = openComposer(Other);
        composer->setDetached(true);
        // Restoring first fills the editor with the old draft, so clear acts as a user deleting
        // it. The stored draft has to be removed on closing, not merely left unwritten.
        composer->restoreDraft(drafts->draft(Other));
        editor(composer.get())->clear();
    }
    QVERIFY(!drafts->hasDraft(Other));
}

void TestSendWidget::embeddedComposerLeavesDraftsToItsPage()
{
    addConversations(ClusterMemberInfo::Teacher);
    {
        // The same steps as for the detached composer but without setDetached: closing must then
        // leave the draft store untouched.
        auto composer = openComposer(Group);
        type(composer.get(), QStringLiteral("not kept by the composer"));
    }
    QVERIFY(!ChatListModel::instance()->hasDraft(Group));
}

void TestSendWidget::restoredDraftInADetachedComposerReportsActivationAgain()
{
    addConversations(ClusterMemberInfo::Teacher);
    const QTextDocumentFragment draft = QTextDocumentFragment::fromPlainText(QStringLiteral("draft"));
    // With the embedded composer the count runs 0, 1, 1, and with the detached one 0, 1, 2. Two
    // calls in a row on the same text report once; only in the detached composer does a restored
    // draft make the next call report again.
    for (bool detached : {false, true}) {
        auto composer = openComposer(Group);
        composer->setDetached(detached);
        QSignalSpy activated(composer.get(), &ChatSendWidget::inputActived);
        composer->activateInput(true);
        QCOMPARE(activated.count(), 0); // an empty editor is no activation
        type(composer.get(), QStringLiteral("x"));
        composer->activateInput(true);
        composer->activateInput(true);
        QCOMPARE(activated.count(), 1);

        composer->restoreDraft(draft);
        composer->activateInput(true);
        QCOMPARE(activated.count(), detached ? 2 : 1);
    }
}

void TestSendWidget::quoteIsFoundAtTheStartOfTheDocument()
{
    addConversations(ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    // Zero stands for a document without a quote.
    QCOMPARE(composer->quotedMsgID(), quint64(0));
    QImage block(40, 20, QImage::Format_RGB32);
    block.fill(Qt::white);
    QTextCursor cursor(editor(composer.get())->document());
    // The quote is a picture whose properties carry its kind and the id of the quoted message.
    // quotedMsgID has to recover the id from the document, and the cursor ends up behind the
    // picture, so the reply text follows it.
    QVERIFY(KivChat::insertRenderedObject(cursor, block, 1.0,
                                          {{ChatObjectProperty::KindProperty, int(ChatObjectKind::Quote)},
                                           {ChatObjectProperty::QuotedMsgIdProperty, qulonglong(10007)}}));
    cursor.insertText(QStringLiteral("\nreply"));
    QCOMPARE(composer->quotedMsgID(), quint64(10007));

    // A draft that quotes a message not stored here keeps its block as it is.
    const QTextDocumentFragment draft = composer->draftFragment();
    composer->setCluster(Other);
    composer->restoreDraft(draft);
    QCOMPARE(composer->quotedMsgID(), quint64(10007));
}

void TestSendWidget::cursorPositionStaysInTheDocument()
{
    addConversations(ClusterMemberInfo::Teacher);
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("hello"));
    composer->setCursorPosition(2);
    QCOMPARE(composer->cursorPosition(), 2);
    // Typing left the cursor at 5. Moving it to 2 with the anchor kept would select three
    // characters, which the next key would replace.
    QVERIFY(!editor(composer.get())->textCursor().hasSelection());
    composer->setCursorPosition(99);
    // A position past the end is cut to the length of the text, here 99 to 5.
    QCOMPARE(composer->cursorPosition(), 5);
}

void TestSendWidget::conversationAskedForOnTheBusGetsTheFocus()
{
    addConversations(ClusterMemberInfo::Teacher);
    // Built by hand because focus needs a second widget in the same window. The children belong to
    // the page and are deleted with it.
    QWidget page;
    auto *elsewhere = new QLineEdit(&page);
    auto *composer = new ChatSendWidget(&page);
    auto *layout = new QVBoxLayout(&page);
    layout->addWidget(elsewhere);
    layout->addWidget(composer);
    page.show();
    QApplication::setActiveWindow(&page);
    // A widget reports hasFocus only while its window is active, so the focus checks below mean
    // nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    composer->setCluster(Group);
    // Moves the focus away after setCluster, so that a focus taken during the switch can't satisfy
    // the last check.
    elsewhere->setFocus();

    auto *bus = ImSignalObject::instance();
    emit bus->chatWith(Other, false, false, false, false);
    QVERIFY(elsewhere->hasFocus());
    emit bus->chatWith(Group, false, false, false, false);
    QVERIFY(editor(composer)->hasFocus());
}

void TestSendWidget::upAndDownStayWithTheEditorWhileItHoldsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    // True means the press was left to the list, false that the composer claimed it. An empty
    // editor has no lines to move through, so it lets both keys go.
    QTest::newRow("Down, empty editor") << QString() << int(Qt::Key_Down) << true;
    QTest::newRow("Up, empty editor") << QString() << int(Qt::Key_Up) << true;
    QTest::newRow("Down, text") << QStringLiteral("line") << int(Qt::Key_Down) << false;
    QTest::newRow("Up, text") << QStringLiteral("line") << int(Qt::Key_Up) << false;
    // The text is not trimmed before the test for emptiness: one space is enough to keep the keys.
    QTest::newRow("a space is text") << QStringLiteral(" ") << int(Qt::Key_Down) << false;
}

void TestSendWidget::upAndDownStayWithTheEditorWhileItHoldsText()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(bool, accepted);
    addConversations(ClusterMemberInfo::Teacher);
    // The list's filter is installed first: the composer's comes before it.
    ListKeys list;
    qApp->installEventFilter(&list);
    auto composer = openComposer(Group);
    type(composer.get(), text);
    KeyTarget target;
    target.show();

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    // Comes before the comparisons because a failed QCOMPARE returns from the function at once.
    qApp->removeEventFilter(&list);
    QCOMPARE(list.accepted, QList<bool>{accepted});
    // Either way the key still reaches its receiver.
    QCOMPARE(target.keys, QList<int>{key});
}

void TestSendWidget::upAndDownStayWithAnOpenToolbarMenu()
{
    addConversations(ClusterMemberInfo::Teacher);
    ListKeys list;
    qApp->installEventFilter(&list);
    auto composer = openComposer(Group);
    auto *shot = static_cast<KivHoverButton *>(button(composer.get(), "btnshot"));
    // Declared after the composer, so it is destroyed first and leaves its parent's list of
    // children. In the other order the composer would delete an object that lives on the stack.
    QWidget menu(composer.get());
    shot->registerPopupWidget(&menu);
    shot->showPopupWidget(QPoint(0, 0));

    // Nothing was typed, so the editor by itself would let the key go. The open menu alone
    // accounts for the first false, and hiding it gives true.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(editor(composer.get()), &down);
    shot->hidePopupWidget(false);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(editor(composer.get()), &again);
    qApp->removeEventFilter(&list);
    QCOMPARE(list.accepted, (QList<bool>{false, true}));
}

void TestSendWidget::upAndDownStayWithTheOpenPicker()
{
    addConversations(ClusterMemberInfo::Teacher);
    ListKeys list;
    qApp->installEventFilter(&list);
    auto composer = openComposer(Group);
    button(composer.get(), "btnemote")->click();
    EmoteWidget *picker = nullptr;
    // The picker is a window of its own and is found among the top-level widgets. Visibility is
    // tested as well, so that a closed picker is not taken for the open one.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<EmoteWidget *>(top); candidate && candidate->isVisible())
            picker = candidate;
    }
    QVERIFY(picker);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(editor(composer.get()), &down);
    // With the editor empty, hiding the picker has to give the keys back at once: the same press
    // is recorded false before this line and true after it.
    picker->hide();
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(editor(composer.get()), &again);
    qApp->removeEventFilter(&list);
    QCOMPARE(list.accepted, (QList<bool>{false, true}));
}

void TestSendWidget::hiddenComposerLeavesTheKeysAlone()
{
    addConversations(ClusterMemberInfo::Teacher);
    ListKeys list;
    qApp->installEventFilter(&list);
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("text"));
    // The same text in a visible composer gives false, as the row "Down, text" shows. Once hidden,
    // the composer must not claim keys for an editor nobody can see.
    composer->hide();
    KeyTarget target;
    target.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    qApp->removeEventFilter(&list);
    QCOMPARE(list.accepted, QList<bool>{true});
}

// Supplies main with a QApplication. The moc file is included below because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_MAIN(TestSendWidget)
#include "tst_sendwidget.moc"
