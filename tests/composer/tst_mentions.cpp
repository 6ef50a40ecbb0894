/*
 * Tests the list for mentioning someone, from its data up to the pop-up window. MentionsModel
 * lists the members of one conversation and follows the contacts engine, MentionsSortFilterModel
 * narrows that list by typed text and shows the hits page by page, and MentionsWidget handles its
 * own keys ahead of the editor while it is visible. A typical model test registers a class, calls
 * setClusterID and reads the rows back through UidRole, where 0 marks the everyone row. The
 * engines and the answer of WindowComposition are shared by the process, so init resets both.
 */
#include "ClusterBuilder.h"
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"
#include "PaintRecorder.h"

#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/composer/MentionsModel.h>
#include <KivChat/composer/MentionsSortFilterModel.h>
#include <KivChat/composer/MentionsView.h>
#include <KivChat/composer/MentionsWidget.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivProfileCards/ClusterMemberSearchData.h>
#include <KivTouchSupport/KivGesture.h>
#include <KivWidgets/WindowComposition.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

// A class: its owner 1001 teaches, the user is in it with the given role, five students.
void addClass(const ClusterID &id, quint64 owner, int myRole)
{
    // Seven members, the students with no role given. The user is left out of the list, so the
    // model shows six rows, or seven with the everyone row.
    ComposerFixture::addCluster(id, owner,
                                {{Me, QStringLiteral("Me"), myRole},
                                 {1001, QStringLiteral("Mr. Okafor"), ClusterMemberInfo::Teacher},
                                 {2001, QStringLiteral("Amara Diallo")},
                                 {2002, QStringLiteral("Ben Kowalski")},
                                 {2003, QStringLiteral("Chen Wei")},
                                 {2004, QStringLiteral("Dana Novak")},
                                 {2005, QStringLiteral("Elif Yilmaz")}});
}

// Reads the rows in the order shown, so comparing the result checks order and content together.
QList<quint64> uids(const QAbstractItemModel &model)
{
    QList<quint64> found;
    for (int row = 0; row < model.rowCount(); ++row)
        found << model.index(row, 0).data(MentionsModel::UidRole).toULongLong();
    return found;
}

QStringList names(const QAbstractItemModel &model)
{
    QStringList found;
    for (int row = 0; row < model.rowCount(); ++row)
        found << model.index(row, 0).data().toString();
    return found;
}

void attachTester(QAbstractItemModel *model)
{
    // The model is also the tester's parent, so the tester is deleted with it. In QtTest mode a
    // breach of the model rules fails the running test. Changes made before this call are not
    // checked, so tests attach it before they fill the model.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

// A widget that keeps the keys it was given.
class KeyTarget : public QWidget
{
public:
    // A key swallowed by an event filter does not arrive here, so this list tells which keys the
    // pop-up let through.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

bool pressKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // True both when a filter swallows the key and when the widget takes it, so tests also look at
    // KeyTarget::keys to tell the two apart.
    return QApplication::sendEvent(target, &press);
}

void click(QWidget *target, const QPoint &at)
{
    // A press with no release, which is enough to close the pop-up. Going through sendEvent lets
    // filters on the application see it before the target does.
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

// The mention picker: who can be mentioned, how typing narrows the list, paging, the pop-up.
class TestMentions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void everyoneRowOnlyForTheOwnerAndTeachers_data();
    void everyoneRowOnlyForTheOwnerAndTeachers();
    void membersInDisplayOrderWithoutTheUser();
    void noMembersWhereTheUserCannotMention_data();
    void noMembersWhereTheUserCannotMention();
    void namesComeFromTheConversationEachTimeTheyAreRead();
    void memberAndOwnerChangesOfTheConversationReloadIt();
    void orderHoldsThroughRandomMemberChanges();
    void fewChangedUsersRepaintTheirRowsManyResetTheList_data();
    void fewChangedUsersRepaintTheirRowsManyResetTheList();
    void typedTextNarrowsTheListInMembersOrder_data();
    void typedTextNarrowsTheListInMembersOrder();
    void nextPageLoadsFromNinetyPercentOfTheScrollRange_data();
    void nextPageLoadsFromNinetyPercentOfTheScrollRange();
    void composerPagesWhenItsListIsScrolled();

    void upAndDownMoveThroughTheRowsEnterChooses();
    void otherKeysReachTheEditor();
    void pressOutsideHidesThePopupAndStillArrives();
    void applicationDeactivationHidesThePopup();
    void shadowOnlyWhereTheScreenComposes_data();
    void shadowOnlyWhereTheScreenComposes();
    void listScrollsByTouch();
};

void TestMentions::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

void TestMentions::init()
{
    EngineFixture::reset();
    // Drops the answer set by the shadow test. That function refers to a local list of its test,
    // which no longer exists when the next test begins.
    WindowComposition::setAnswer({});
}

void TestMentions::everyoneRowOnlyForTheOwnerAndTeachers_data()
{
    QTest::addColumn<quint64>("owner");
    QTest::addColumn<int>("myRole");
    QTest::addColumn<bool>("everyone");
    // Owning the class is enough by itself, whatever the role; the next two rows show that the
    // role is enough without owning it.
    QTest::newRow("owner who is a student") << Me << int(ClusterMemberInfo::Student) << true;
    QTest::newRow("teacher") << quint64(1001) << int(ClusterMemberInfo::Teacher) << true;
    QTest::newRow("assistant teacher") << quint64(1001) << int(ClusterMemberInfo::AssistantTeacher) << true;
    QTest::newRow("student") << quint64(1001) << int(ClusterMemberInfo::Student) << false;
    QTest::newRow("auditor") << quint64(1001) << int(ClusterMemberInfo::Auditor) << false;
}

void TestMentions::everyoneRowOnlyForTheOwnerAndTeachers()
{
    QFETCH(quint64, owner);
    QFETCH(int, myRole);
    QFETCH(bool, everyone);
    addClass(Group, owner, myRole);
    MentionsModel model;
    // Attached before setClusterID, so that the first filling of the model is checked too.
    attachTester(&model);
    model.setClusterID(Group);

    QCOMPARE(model.rowCount(), everyone ? 7 : 6);
    // Compares both ways: uid 0 has to be in the first row when it is expected and must be missing
    // when it is not.
    QCOMPARE(model.index(0, 0).data(MentionsModel::UidRole).toULongLong() == 0, everyone);
    if (everyone)
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Everyone"));
}

void TestMentions::membersInDisplayOrderWithoutTheUser()
{
    addClass(Group, 1001, ClusterMemberInfo::Teacher);
    MentionsModel model;
    attachTester(&model);
    model.setClusterID(Group);
    // Everyone first, then teachers, then the others; never the user.
    QCOMPARE(uids(model), (QList<quint64>{0, 1001, 2001, 2002, 2003, 2004, 2005}));
    QCOMPARE(model.index(1, 0).data(Qt::ToolTipRole), QVariant());
    // Seven rows are 0 to 6, so this index is invalid, and reading it has to give an empty value.
    QCOMPARE(model.index(7, 0).data(), QVariant());
}

void TestMentions::noMembersWhereTheUserCannotMention_data()
{
    // Selects the set-up in the test's switch. Kind 2 reaches the default branch, where nothing is
    // registered, so the model is given an id the engine has no record of.
    QTest::addColumn<int>("kind");
    QTest::newRow("one-to-one") << 0;
    QTest::newRow("left the class") << 1;
    QTest::newRow("no cluster record") << 2;
    QTest::newRow("the user is the only member") << 3;
}

void TestMentions::noMembersWhereTheUserCannotMention()
{
    QFETCH(int, kind);
    ClusterID id = Group;
    switch (kind) {
    case 0:
        id = ClusterID(1001, ClusterType::Private);
        ComposerFixture::addCluster(id, 0, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor")}});
        break;
    case 1:
        // The class exists, but the user is not among its members.
        ComposerFixture::addCluster(id, 1001, {{1001, QStringLiteral("Mr. Okafor"), ClusterMemberInfo::Teacher}});
        break;
    case 3:
        // As owner and teacher the user could mention everyone, but with nobody else in the class
        // even that row is left out.
        ComposerFixture::addCluster(id, Me, {{Me, QStringLiteral("Me"), ClusterMemberInfo::Teacher}});
        break;
    default:
        break;
    }
    MentionsModel model;
    attachTester(&model);
    model.setClusterID(id);
    QCOMPARE(model.rowCount(), 0);
}

void TestMentions::namesComeFromTheConversationEachTimeTheyAreRead()
{
    addClass(Group, 1001, ClusterMemberInfo::Student);
    // A member the engine knows by no name: the name it keeps under the single-lesson key.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(ClusterID(2006, ClusterType::SingleLessonCourse)).named(QStringLiteral("Felix (cached)")));
    // Added with no name, so the model has to find one elsewhere. By uid it follows 2005, which
    // makes it the last row.
    ClusterMemberInfo nameless(2006);
    ContactsEngine::instance()->addMember(Group, nameless);
    MentionsModel model;
    attachTester(&model);
    model.setClusterID(Group);
    QCOMPARE(names(model),
             (QStringList{"Mr. Okafor", "Amara Diallo", "Ben Kowalski", "Chen Wei", "Dana Novak", "Elif Yilmaz",
                          "Felix (cached)"}));

    UserInfo renamed;
    renamed.uid = 2003;
    renamed.displayName = QStringLiteral("Wei Chen");
    ContactsEngine::instance()->changeUsers({renamed});
    // The user is a student here, so there is no everyone row: row 0 is the teacher, rows 1 and 2
    // are 2001 and 2002, and row 3 is 2003. The new name has to appear without another
    // setClusterID.
    QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("Wei Chen"));
}

void TestMentions::memberAndOwnerChangesOfTheConversationReloadIt()
{
    addClass(Group, 1001, ClusterMemberInfo::Student);
    // The same people under another id, so the changes made there later concern uids that are also
    // in the list under test.
    addClass(ClusterID(502, ClusterType::Group), 1001, ClusterMemberInfo::Student);
    MentionsModel model;
    attachTester(&model);
    model.setClusterID(Group);
    // Created after the first filling, so the reset of setClusterID itself is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    auto *contacts = ContactsEngine::instance();

    ClusterMemberInfo newcomer(2010);
    contacts->addMember(Group, newcomer);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 7);
    contacts->removeMember(Group, 2001);
    // 2001 is gone, and the newcomer 2010 stands last because students are ordered by uid.
    QCOMPARE(uids(model), (QList<quint64>{1001, 2002, 2003, 2004, 2005, 2010}));
    // The user now owns the class: the everyone row comes first.
    contacts->setClusterOwner(Group, Me);
    QCOMPARE(uids(model).value(0), quint64(0));
    // One reset for each of the three changes: the new member, the removed one and the new owner.
    QCOMPARE(resets.count(), 3);

    // Changes of another conversation leave the list alone.
    contacts->removeMember(ClusterID(502, ClusterType::Group), 2002);
    contacts->setClusterOwner(ClusterID(502, ClusterType::Group), Me);
    QCOMPARE(resets.count(), 3);
}

void TestMentions::orderHoldsThroughRandomMemberChanges()
{
    addClass(Group, 1001, ClusterMemberInfo::Student);
    MentionsModel model;
    attachTester(&model);
    model.setClusterID(Group);
    auto *contacts = ContactsEngine::instance();
    // A fixed seed gives the same steps in every run, so a failure reported by step and row can be
    // repeated.
    QRandomGenerator random(16);
    for (int step = 0; step < 200; ++step) {
        // Uids 2001 to 2012, of which only the first five are members at the start. Adding may
        // therefore hit someone already in the class, and removing may hit someone who is not.
        const quint64 uid = 2001 + random.bounded(12);
        switch (random.bounded(4)) {
        case 0: {
            ClusterMemberInfo member(uid);
            member.lessonIdentity = random.bounded(3) == 0 ? ClusterMemberInfo::Teacher : ClusterMemberInfo::Student;
            contacts->addMember(Group, member);
            break;
        }
        case 1:
            contacts->removeMember(Group, uid);
            break;
        case 2: {
            // Changes the user's own role, which can turn the everyone row on or off while the
            // other rows stay the same.
            ClusterMemberInfo me(Me);
            me.lessonIdentity = random.bounded(2) ? ClusterMemberInfo::AssistantTeacher : ClusterMemberInfo::Student;
            contacts->updateMember(Group, me);
            break;
        }
        default:
            contacts->setClusterOwner(Group, random.bounded(2) ? Me : 1001);
            break;
        }

        // Read again after each step, so the expected rows are worked out from the engine's
        // present record and not from a copy kept by the test.
        const ClusterInfoPtr info = contacts->clusterInfo(Group);
        const bool mayMentionAll = info->ownerUID == Me || info->getMember(Me)->isTeacher();
        const QList<quint64> rows = uids(model);
        // Teacher 1001 is never removed, so the list is not empty and value(0) is a real row, not
        // the 0 that QList returns for a missing element.
        QCOMPARE(rows.value(0) == 0, mayMentionAll && rows.size() > 0);
        // The engine's member list includes the user, hence the minus one; the everyone row is no
        // member and is added on top.
        QCOMPARE(rows.size(), int(info->vaildMmembers().size()) - 1 + (mayMentionAll ? 1 : 0));
        QVERIFY(!rows.contains(Me));
        // Teachers first, each part by uid.
        for (int row = rows.value(0) == 0 ? 2 : 1; row < rows.size(); ++row) {
            // Compares each person with the one before. The loop starts at row 2 when the everyone
            // row takes row 0, otherwise at row 1, so uid 0 is never looked up as a member.
            const bool teacherBefore = info->getMember(rows.at(row - 1))->isTeacher();
            const bool teacher = info->getMember(rows.at(row))->isTeacher();
            // True counts as more than false, so a teacher may stand before a student whatever
            // their uids; within one part the uids must rise. Teacher 2004 before student 2001
            // passes, student 2003 before student 2002 fails.
            QVERIFY2(teacherBefore > teacher || (teacherBefore == teacher && rows.at(row - 1) < rows.at(row)),
                     qPrintable(QStringLiteral("step %1, row %2").arg(step).arg(row)));
        }
    }
}

void TestMentions::fewChangedUsersRepaintTheirRowsManyResetTheList_data()
{
    QTest::addColumn<bool>("avatars");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("rowUpdates");
    QTest::addColumn<int>("resets");
    // Ten changed users are still repainted one by one, while eleven reset the list once. The
    // count includes a user who is in no row, so ten changes give nine row updates.
    QTest::newRow("10 users") << false << 10 << 10 << 0;
    QTest::newRow("11 users") << false << 11 << 0 << 1;
    QTest::newRow("10 avatars") << true << 10 << 10 << 0;
    QTest::newRow("11 avatars") << true << 11 << 0 << 1;
}

void TestMentions::fewChangedUsersRepaintTheirRowsManyResetTheList()
{
    QFETCH(bool, avatars);
    QFETCH(int, changed);
    QFETCH(int, rowUpdates);
    QFETCH(int, resets);
    QList<Member> members{{Me, QStringLiteral("Me")}};
    for (quint64 uid = 3001; uid <= 3012; ++uid)
        members << Member{uid, QStringLiteral("Student %1").arg(uid)};
    ComposerFixture::addCluster(Group, 1001, members);
    MentionsModel model;
    attachTester(&model);
    model.setClusterID(Group);
    QSignalSpy updates(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);

    // The first changed user is in no row of the list.
    std::vector<quint64> uidsChanged{9999};
    std::vector<UserInfo> users{UserInfo{}};
    users.front().uid = 9999;
    // Fills up to the wanted number, counting the stranger 9999 already there: for ten it adds
    // 3001 to 3009. Both vectors grow together, so avatars and users report the same uids.
    for (quint64 uid = 3001; int(uidsChanged.size()) < changed; ++uid) {
        uidsChanged.push_back(uid);
        UserInfo user;
        user.uid = uid;
        user.displayName = QStringLiteral("Renamed %1").arg(uid);
        users.push_back(user);
    }
    if (avatars) {
        QPixmap picture(8, 8);
        picture.fill(Qt::red);
        AvatarManager::instance()->setUserAvatars(uidsChanged, picture);
        QCOMPARE(updates.count() + resetSpy.count(), 0); // queued
        ComposerFixture::settle();
    } else {
        // Checked without a settle: unlike the avatars, these changes have to reach the model
        // within the call.
        ContactsEngine::instance()->changeUsers(users);
    }
    QCOMPARE(updates.count(), rowUpdates == 0 ? 0 : rowUpdates - 1);
    QCOMPARE(resetSpy.count(), resets);
    // The first and last index of an update have to be the same, so one changed user repaints one
    // row and not a range around it.
    for (const QList<QVariant> &update : updates)
        QCOMPARE(update.at(0).toModelIndex(), update.at(1).toModelIndex());
}

void TestMentions::typedTextNarrowsTheListInMembersOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<quint64>>("shown");
    // Without text the filter passes on the whole source list, the everyone row included.
    QTest::newRow("nothing typed") << QString() << QList<quint64>{0, 1001, 2001, 2002, 2003, 2004, 2005};
    // The text may stand anywhere in a name: Ben and Chen contain it, the other names do not.
    QTest::newRow("en") << QStringLiteral("en") << QList<quint64>{2002, 2003};
    QTest::newRow("case does not matter") << QStringLiteral("AMARA") << QList<quint64>{2001};
    QTest::newRow("no one") << QStringLiteral("zz") << QList<quint64>{};
}

void TestMentions::typedTextNarrowsTheListInMembersOrder()
{
    QFETCH(QString, text);
    QFETCH(QList<quint64>, shown);
    addClass(Group, 1001, ClusterMemberInfo::Teacher);
    MentionsModel model;
    MentionsSortFilterModel filter;
    // Connected before either model has a conversation, so the testers attached below also watch
    // how the first filling passes from the source to the filter.
    filter.setSourceModel(&model);
    attachTester(&model);
    attachTester(&filter);
    model.setClusterID(Group);
    // The filter keeps the conversation's id for itself, so it has to be told as well as its
    // source.
    filter.setClusterID(Group);

    filter.setFilterText(text);
    QCOMPARE(uids(filter), shown);
}

void TestMentions::nextPageLoadsFromNinetyPercentOfTheScrollRange_data()
{
    QTest::addColumn<QList<double>>("ratios");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("resets");
    QTest::newRow("89 %") << QList<double>{0.89} << 20 << 0;
    QTest::newRow("90 %") << QList<double>{0.9} << 40 << 1;
    // 45 students match and a page holds 20: the list starts with 20 rows, has 40 after the first
    // scroll and 45 after the second, whose page brings only the last five.
    QTest::newRow("each scroll a page") << QList<double>{0.9, 1.0} << 45 << 2;
    // The first two scrolls already find all 45, so the other two must load nothing and cause no
    // reset.
    QTest::newRow("every member found") << QList<double>{0.9, 0.95, 1.0, 1.0} << 45 << 2;
}

void TestMentions::nextPageLoadsFromNinetyPercentOfTheScrollRange()
{
    QFETCH(QList<double>, ratios);
    QFETCH(int, rows);
    QFETCH(int, resets);
    QList<Member> members{{Me, QStringLiteral("Me"), ClusterMemberInfo::Teacher}};
    for (quint64 uid = 3001; uid <= 3045; ++uid)
        members << Member{uid, QStringLiteral("Student %1").arg(uid)};
    ComposerFixture::addCluster(Group, 1001, members);
    MentionsModel model;
    MentionsSortFilterModel filter;
    filter.setSourceModel(&model);
    attachTester(&filter);
    model.setClusterID(Group);
    filter.setClusterID(Group);
    filter.setFilterText(QStringLiteral("student"));
    QCOMPARE(filter.rowCount(), ClusterMemberSearchData::PageSize);
    // Created after the text is set, so only the resets caused by paging are counted.
    QSignalSpy resetSpy(&filter, &QAbstractItemModel::modelReset);

    for (double ratio : ratios)
        filter.onScrollRatio(ratio);
    QCOMPARE(filter.rowCount(), rows);
    QCOMPARE(resetSpy.count(), resets);
    // A new page goes to the end: the first match stays on top even though the model was reset.
    QCOMPARE(uids(filter).value(0), quint64(3001));
}

void TestMentions::composerPagesWhenItsListIsScrolled()
{
    QList<Member> members{{Me, QStringLiteral("Me"), ClusterMemberInfo::Teacher}};
    for (quint64 uid = 3001; uid <= 3045; ++uid)
        members << Member{uid, QStringLiteral("Student %1").arg(uid)};
    ComposerFixture::addCluster(Group, 1001, members);
    auto composer = ComposerFixture::openComposer(Group);
    auto *popup = composer->findChild<MentionsWidget *>();
    auto *filter = composer->findChild<MentionsSortFilterModel *>();
    QVERIFY(popup && filter);
    QVERIFY(popup->isHidden());
    attachTester(filter);
    filter->setFilterText(QStringLiteral("student"));
    // Low enough that twenty rows do not fit. If they did, the bar would have no range and there
    // would be no scrolling to react to.
    popup->setFixedSize(188, 6 * 30 + 46);
    popup->show();
    QScrollBar *bar = popup->view()->verticalScrollBar();
    // The view works out its scroll range only when it is laid out, so the test waits for it.
    QTRY_VERIFY(bar->maximum() > 0);

    // Below the limit of 90 percent, so still the first page. Moving to the maximum then passes
    // it. The test does not call onScrollRatio itself, which shows that the composer connects the
    // bar to the filter.
    bar->setValue(int(bar->maximum() * 0.85));
    QCOMPARE(filter->rowCount(), 20);
    bar->setValue(bar->maximum());
    QCOMPARE(filter->rowCount(), 40);
}

void TestMentions::upAndDownMoveThroughTheRowsEnterChooses()
{
    // As a student the user gets no everyone row, so rows 0 to 5 are the teacher and the five
    // students.
    addClass(Group, 1001, ClusterMemberInfo::Student);
    MentionsModel model;
    model.setClusterID(Group);
    KeyTarget editor;
    editor.show();
    // The keys below are sent to the editor and not to the pop-up, which sees them first because
    // the editor is its host.
    MentionsWidget popup(&editor);
    popup.view()->setModel(&model);
    popup.view()->setCurrentIndex(model.index(0, 0));
    popup.show();
    // Enter reports a choice through the same signal as a mouse click on a row, so a listener
    // needs no second connection for the keyboard.
    QSignalSpy chosen(popup.view(), &QAbstractItemView::clicked);

    // Up on the first row and Down on the last are swallowed and change nothing.
    QVERIFY(pressKey(&editor, Qt::Key_Up));
    QCOMPARE(popup.view()->currentIndex().row(), 0);
    QVERIFY(pressKey(&editor, Qt::Key_Down));
    QVERIFY(pressKey(&editor, Qt::Key_Down));
    QCOMPARE(popup.view()->currentIndex().row(), 2);
    for (int i = 0; i < 5; ++i)
        pressKey(&editor, Qt::Key_Down);
    // Five more steps from row 2 would lead to row 7; the selection stops at the last row instead
    // of wrapping round.
    QCOMPARE(popup.view()->currentIndex().row(), 5);
    QVERIFY(pressKey(&editor, Qt::Key_Up));
    QVERIFY(pressKey(&editor, Qt::Key_Return));
    QCOMPARE(chosen.count(), 1);
    // One step up from row 5 is row 4, which holds 2004.
    QCOMPARE(chosen.at(0).at(0).toModelIndex().data(MentionsModel::UidRole).toULongLong(), quint64(2004));
    QVERIFY(pressKey(&editor, Qt::Key_Enter));
    QCOMPARE(chosen.count(), 2);
    // None of the keys reached the editor, not even those that could not move the selection any
    // further.
    QVERIFY(editor.keys.isEmpty());
    // Choosing does not hide the pop-up by itself.
    QVERIFY(popup.isVisible());

    // Hidden, it leaves every key alone.
    popup.hide();
    pressKey(&editor, Qt::Key_Down);
    QCOMPARE(editor.keys, (QList<int>{Qt::Key_Down}));
}

void TestMentions::otherKeysReachTheEditor()
{
    KeyTarget editor;
    editor.show();
    MentionsWidget popup(&editor);
    popup.show();
    pressKey(&editor, Qt::Key_A);
    QCOMPARE(editor.keys, (QList<int>{Qt::Key_A}));
    QVERIFY(popup.isVisible());
    // Escape closes the pop-up and goes no further; once it is hidden, Escape is the editor's.
    QVERIFY(pressKey(&editor, Qt::Key_Escape));
    QVERIFY(!popup.isVisible());
    // The result of pressKey does not show that Escape was swallowed; the unchanged list does.
    QCOMPARE(editor.keys, (QList<int>{Qt::Key_A}));
    pressKey(&editor, Qt::Key_Escape);
    QCOMPARE(editor.keys, (QList<int>{Qt::Key_A, Qt::Key_Escape}));
}

void TestMentions::pressOutsideHidesThePopupAndStillArrives()
{
    QWidget window;
    window.resize(400, 300);
    auto *target = new QPushButton(QStringLiteral("elsewhere"), &window);
    target->setGeometry(300, 250, 80, 30);
    window.show();
    MentionsWidget popup(&window);
    // The pop-up is a window of its own, so it is placed in screen coordinates. It covers x 10 to
    // 198 and y 10 to 110 of the window, well clear of the button at (300, 250).
    popup.setGeometry(window.mapToGlobal(QPoint(10, 10)).x(), window.mapToGlobal(QPoint(10, 10)).y(), 188, 100);
    popup.show();

    // A press inside the pop-up must leave it open; otherwise no row could be chosen with the
    // mouse.
    click(&popup, QPoint(50, 50));
    QVERIFY(popup.isVisible());

    QSignalSpy pressed(target, &QPushButton::pressed);
    click(target, QPoint(5, 5));
    QVERIFY(!popup.isVisible());
    // The press that closes the pop-up is passed on, so the user does not have to press the button
    // twice.
    QCOMPARE(pressed.count(), 1);
}

void TestMentions::applicationDeactivationHidesThePopup()
{
    QWidget window;
    window.show();
    MentionsWidget popup(&window);
    popup.show();
    QEvent deactivate(QEvent::ApplicationDeactivate);
    // Goes to the application object and not to a window, so the pop-up has to be watching the
    // application to notice it.
    QApplication::sendEvent(qApp, &deactivate);
    QVERIFY(!popup.isVisible());
}

void TestMentions::shadowOnlyWhereTheScreenComposes_data()
{
    QTest::addColumn<bool>("composed");
    QTest::newRow("compositing window manager") << true;
    QTest::newRow("none: clear pixels would show black") << false;
}

void TestMentions::shadowOnlyWhereTheScreenComposes()
{
    QFETCH(bool, composed);
    QWidget window;
    window.show();
    QList<const QScreen *> asked;
    // Set before the pop-up is made, so the answer is in place whenever the pop-up asks. It also
    // records the screen it was asked about.
    WindowComposition::setAnswer([&asked, composed](const QScreen *screen) {
        asked << screen;
        return composed;
    });
    MentionsWidget popup(&window);
    popup.setFixedSize(188, 100);
    popup.show();
    // Asked exactly once, and about the screen that the host window is on.
    QCOMPARE(asked, (QList<const QScreen *>{window.screen()}));
    QCOMPARE(popup.hasShadow(), composed);
    QCOMPARE(popup.testAttribute(Qt::WA_TranslucentBackground), composed);

    PaintRecorder painted(popup.size());
    // The flags leave out DrawChildren, so the recorder gets what the pop-up paints itself and
    // nothing from the list inside it.
    popup.render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // The shadow is the host's picture drawn around the list.
    QCOMPARE(!painted.pictures().isEmpty(), composed);
    // Without it, the window is the list and its one-pixel border.
    const QRect list = QRect(QPoint(0, 0), popup.size()).marginsRemoved(MentionsWidget::ShadowMargins);
    // An empty region means that no mask is set. Without composing, the window is cut down to the
    // list grown by one pixel on each side, which removes the margins where the shadow would have
    // been.
    QCOMPARE(popup.mask(), composed ? QRegion() : QRegion(list.adjusted(-1, -1, 1, 1)));
}

void TestMentions::listScrollsByTouch()
{
    MentionsWidget popup;
    // The viewport is the widget that receives the touches, so the gesture has to be grabbed
    // there. The comparison is exact: a further grabbed gesture type would fail it too.
    QCOMPARE(KivGesture::grabbedTypes(popup.view()->viewport()), int(KivGesture::KineticScroll));
}

QTEST_MAIN(TestMentions)
#include "tst_mentions.moc"
