// The temporary classroom's form: its default name and the name rule, the member picker it
// opens (candidates, limit, everyone by role), what it keeps between openings and the summary.
#include "ClusterBuilder.h"
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "ModalAnswerer.h"

#include <KivChat/composer/CreateTmpClassroomWidget.h>
#include <KivChat/composer/CustomCombox.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivWidgets/KivBaseLineEdit.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivSearchLineEdit.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

// The tests open the form on this id. The engine has a record of it once addCourse or addCluster
// has run; a test that skips both shows the form for a conversation without one.
const ClusterID Course(701, ClusterType::Course);
// The uids rise from Owner to Cy. The summary is expected in that order, so choosing {Cy, Ann}
// must read @Ann@Cy.
constexpr quint64 Owner = 2001;
constexpr quint64 Ann = 2010;
constexpr quint64 Bob = 2020;
constexpr quint64 Cy = 2030;

// A course of the user (with that role), its owner and three students.
void addCourse(int myIdentity, bool iAmOwner = false, bool iAmMember = true)
{
    QList<Member> members{{Owner, QStringLiteral("Owner"), ClusterMemberInfo::Teacher},
                          {Ann, QStringLiteral("Ann"), ClusterMemberInfo::Student},
                          {Bob, QStringLiteral("Bob"), ClusterMemberInfo::Student},
                          {Cy, QStringLiteral("Cy"), ClusterMemberInfo::Student}};
    // Left out, the course still has a record but Me is not in it, which is the second row of
    // noPickerWithoutMembership.
    if (iAmMember)
        members.append({Me, QStringLiteral("Me"), myIdentity});
    // Ownership is set apart from the lesson role: with iAmOwner the cluster belongs to Me,
    // whatever myIdentity says, while uid 2001 stays in the list as an ordinary teacher.
    addCluster(Course, iAmOwner ? Me : Owner, members);
}

// Matches the accessible name exactly, so a new name given in the form has to be repeated here.
// Null when no button carries it.
QPushButton *formButton(const QWidget *form, const QString &name)
{
    for (QPushButton *button : form->findChildren<QPushButton *>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

// Searches by type alone, so it relies on the name field being the first KivSearchLineEdit that
// findChild meets in the form.
KivSearchLineEdit *nameEdit(const QWidget *form)
{
    return form->findChild<KivSearchLineEdit *>();
}

// Goes through the combo box first, so that no line edit elsewhere in the form, such as the name
// field, can be taken for the summary.
KivBaseLineEdit *summaryEdit(const QWidget *form)
{
    return form->findChild<CustomCombox *>()->findChild<KivBaseLineEdit *>();
}

// A copy of the picker's state, taken while its dialog exists, since the view model is a child of
// that dialog. While opened is false the other fields hold just their defaults, so a test that
// compares them checks opened first.
struct PickerSeen
{
    bool opened = false;
    QString title;
    bool allowSelectAll = false;
    std::vector<quint64> candidates;
    std::vector<quint64> preselected;
    bool preselectedAll = false;
    int maxChecked = 0;
};

// The next picker: what it showed, then the choice (empty function: cancelled).
void answerPicker(ModalAnswerer &modal, PickerSeen &seen, std::function<bool(ContactsSelectViewModel *)> choose)
{
    // The handler runs later, inside the click that opens the dialog. Therefore seen must outlive
    // that click, while choose is copied because this function has returned by then. Two calls in
    // a row answer two openings, in the order given.
    modal.answerDialog([&seen, choose](QDialog *dialog) {
        auto *tool = dialog->findChild<ContactsSelectViewModel *>();
        if (!tool)
            return int(QDialog::Rejected);
        // Read before choose touches the tool, so preselected is what the form passed in and not
        // what the test is about to pick.
        seen.opened = true;
        seen.title = qobject_cast<KivCustomNormalDialog *>(dialog)->titleText();
        seen.allowSelectAll = tool->allowSelectAll();
        seen.candidates = tool->singleUsers();
        seen.preselected = tool->getSelectedUsers();
        seen.preselectedAll = tool->isSelectedAll();
        seen.maxChecked = tool->maxChecked();
        // A choose that returns false means the tool refused the selection; it ends like a cancel,
        // so the form keeps what it had.
        if (!choose || !choose(tool)) {
            tool->clickCancel();
            return int(QDialog::Rejected);
        }
        tool->clickOk();
        // Gives back what the OK click made of the dialog instead of a fixed Accepted, so an OK
        // that the dialog did not take is not reported as one.
        return dialog->result();
    });
}

} // namespace

Q_DECLARE_METATYPE(std::vector<quint64>)

class TestTmpClassroomForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void defaultNameInMinutes_data();
    void defaultNameInMinutes();
    void blankNameDisablesCreate_data();
    void blankNameDisablesCreate();
    void buttonsReport();
    void everyoneByRole_data();
    void everyoneByRole();
    void candidatesAreTheOthersAtMostFifty();
    void reopeningPreselectsAndCancelKeepsTheSummary();
    void summaryNamesInUidOrder();
    void longChoiceElidedWithItsCount();
    void everyoneChosen();
    void noPickerWithoutMembership_data();
    void noPickerWithoutMembership();
    void fieldIgnoresKeys();

private:
    // Qt does not take ownership of an installed translator, so it lives as long as the test
    // object. The expected texts are therefore ids, with an argument in brackets where there is
    // one.
    IdTexts m_texts;
};

void TestTmpClassroomForm::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestTmpClassroomForm::init()
{
    // QtTest calls init before each data row as well, so a course added by one row is gone in the
    // next.
    EngineFixture::reset();
}

void TestTmpClassroomForm::defaultNameInMinutes_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("title");
    // Seconds become whole minutes, rounded down: 2700 / 60 is 45, 59 gives 0 and 61 gives 1.
    QTest::newRow("45 minutes") << 2700 << "ID_ChatSend_TemporaryClassDefauleName(45)";
    QTest::newRow("under a minute") << 59 << "ID_ChatSend_TemporaryClassDefauleName(0)";
    QTest::newRow("61 seconds") << 61 << "ID_ChatSend_TemporaryClassDefauleName(1)";
}

void TestTmpClassroomForm::defaultNameInMinutes()
{
    QFETCH(int, seconds);
    QFETCH(QString, title);
    CreateTmpClassroomWidget form(Course, seconds);
    // The full title is kept apart from the field. With (45) it has 41 characters, so the field
    // and the classroom name lose the closing bracket; with (0) or (1) it has exactly 40 and fits
    // whole.
    QCOMPARE(form.getTitleText(), title);
    // The name field holds at most 40 characters of it.
    QCOMPARE(nameEdit(&form)->text(), title.left(CreateTmpClassroomWidget::NameMaxLength));
    QCOMPARE(form.getClassroomName(), title.left(CreateTmpClassroomWidget::NameMaxLength));
    // The default name is not blank, so a classroom can be created without typing anything.
    QVERIFY(formButton(&form, "btnCreate")->isEnabled());
}

void TestTmpClassroomForm::blankNameDisablesCreate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("spaces only") << "    " << false << QString();
    QTest::newRow("tabs and spaces") << " \t  " << false << QString();
    QTest::newRow("a letter among spaces") << "  a  " << true << "a";
    // The ends are trimmed and a run of blanks inside becomes one space, so the name differs from
    // what the field shows.
    QTest::newRow("inner runs") << " Maths   revision " << true << "Maths revision";
    // Forty-five keystrokes, of which the field takes the first 40; the name is cut while typing
    // and Create stays enabled.
    QTest::newRow("cut at 40") << QString(45, QLatin1Char('x')) << true << QString(40, QLatin1Char('x'));
}

void TestTmpClassroomForm::blankNameDisablesCreate()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QFETCH(QString, name);
    CreateTmpClassroomWidget form(Course, 2700);
    form.show();
    KivSearchLineEdit *edit = nameEdit(&form);
    // Takes away the default name first; otherwise the typed text would be added to it and no row
    // could be blank.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(formButton(&form, "btnCreate")->isEnabled(), enabled);
    QCOMPARE(form.getClassroomName(), name);
}

void TestTmpClassroomForm::buttonsReport()
{
    CreateTmpClassroomWidget form(Course, 2700);
    QSignalSpy ok(&form, &CreateTmpClassroomWidget::clickBtnOk);
    QSignalSpy cancel(&form, &CreateTmpClassroomWidget::clickBtnCancel);
    // Works on an untouched form because the default name leaves Create enabled. Each button must
    // emit its own signal once and not the other's.
    QTest::mouseClick(formButton(&form, "btnCreate"), Qt::LeftButton);
    QCOMPARE(ok.count(), 1);
    QCOMPARE(cancel.count(), 0);
    QTest::mouseClick(formButton(&form, "btnCancel"), Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
}

void TestTmpClassroomForm::everyoneByRole_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("teacher") << int(ClusterMemberInfo::Teacher) << false << true;
    QTest::newRow("assistant teacher") << int(ClusterMemberInfo::AssistantTeacher) << false << true;
    // Being the owner is enough by itself: the same Student role without ownership is refused in
    // the next row.
    QTest::newRow("owner as a student") << int(ClusterMemberInfo::Student) << true << true;
    QTest::newRow("student") << int(ClusterMemberInfo::Student) << false << false;
    QTest::newRow("auditor") << int(ClusterMemberInfo::Auditor) << false << false;
    // Everyone is the owner's and the teachers' to invite, as to mention.
    QTest::newRow("member without a lesson role") << int(ClusterMemberInfo::NoLessonIdentity) << false << false;
}

void TestTmpClassroomForm::everyoneByRole()
{
    QFETCH(int, identity);
    QFETCH(bool, owner);
    QFETCH(bool, allowed);
    addCourse(identity, owner);
    ModalAnswerer modal;
    PickerSeen seen;
    // Each row tries to choose everyone. If the tool refuses, answerPicker cancels, so
    // isReleaseToAll has to stay false for the student, the auditor and the member without a
    // lesson role.
    answerPicker(modal, seen, [](ContactsSelectViewModel *tool) { return tool->selectAll(true); });
    CreateTmpClassroomWidget form(Course, 2700);
    form.resize(578, 258);
    form.show();
    // A click on the combo box itself opens the picker; other tests click the line edit inside it,
    // and both ways have to work.
    QTest::mouseClick(form.findChild<CustomCombox *>(), Qt::LeftButton);
    QVERIFY(seen.opened);
    QCOMPARE(seen.title, QStringLiteral("ID_ChatSend_SelectMembers"));
    QCOMPARE(seen.allowSelectAll, allowed);
    QCOMPARE(form.isReleaseToAll(), allowed);
}

void TestTmpClassroomForm::candidatesAreTheOthersAtMostFifty()
{
    addCourse(ClusterMemberInfo::Teacher);
    ModalAnswerer modal;
    PickerSeen seen;
    // An empty function cancels, but the snapshot is taken before that, which is all this test
    // needs.
    answerPicker(modal, seen, {});
    CreateTmpClassroomWidget form(Course, 2700);
    form.show();
    QTest::mouseClick(summaryEdit(&form), Qt::LeftButton);
    QVERIFY(seen.opened);
    std::vector<quint64> candidates = seen.candidates;
    std::sort(candidates.begin(), candidates.end());
    // Me is a member of the course but not a candidate. Both lists are in ascending order because
    // the picker's own order is not under test.
    QCOMPARE(candidates, (std::vector<quint64>{Owner, Ann, Bob, Cy}));
    QCOMPARE(seen.maxChecked, CreateTmpClassroomWidget::MaxMembers);
    // The literal pins the limit: a changed MaxMembers would still pass the line above and fail
    // here.
    QCOMPARE(seen.maxChecked, 50);
}

void TestTmpClassroomForm::reopeningPreselectsAndCancelKeepsTheSummary()
{
    addCourse(ClusterMemberInfo::Teacher);
    ModalAnswerer modal;
    PickerSeen first;
    PickerSeen second;
    // Queued before the form is clicked: the first opening picks two students, given against the
    // uid order, and the second is cancelled.
    answerPicker(modal, first, [](ContactsSelectViewModel *tool) { return tool->selectUsers({Bob, Ann}); });
    answerPicker(modal, second, {});
    CreateTmpClassroomWidget form(Course, 2700);
    form.resize(578, 258);
    form.show();
    QTest::mouseClick(summaryEdit(&form), Qt::LeftButton);
    const QString summary = summaryEdit(&form)->text();
    QCOMPARE(summary, QStringLiteral("@Ann@Bob"));
    QTest::mouseClick(form.findChild<CustomCombox *>(), Qt::LeftButton);
    QVERIFY(second.opened);
    std::vector<quint64> preselected = second.preselected;
    std::sort(preselected.begin(), preselected.end());
    QCOMPARE(preselected, (std::vector<quint64>{Ann, Bob}));
    // Two of the four candidates are preselected, which must not be taken for everyone.
    QVERIFY(!second.preselectedAll);
    QCOMPARE(summaryEdit(&form)->text(), summary);
    std::vector<quint64> kept = form.getSelectedMembers();
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, (std::vector<quint64>{Ann, Bob}));
}

void TestTmpClassroomForm::summaryNamesInUidOrder()
{
    addCourse(ClusterMemberInfo::Teacher);
    ModalAnswerer modal;
    PickerSeen seen;
    answerPicker(modal, seen, [](ContactsSelectViewModel *tool) { return tool->selectUsers({Cy, Ann}); });
    CreateTmpClassroomWidget form(Course, 2700);
    // The summary is cut to the width of its field, as longChoiceElidedWithItsCount shows, so a
    // fixed size lets these short names appear whole.
    form.resize(578, 258);
    form.show();
    QTest::mouseClick(summaryEdit(&form), Qt::LeftButton);
    QCOMPARE(summaryEdit(&form)->text(), QStringLiteral("@Ann@Cy"));
    QCOMPARE(summaryEdit(&form)->styleSheet(), QStringLiteral("color: #009265;"));
}

void TestTmpClassroomForm::longChoiceElidedWithItsCount()
{
    // Forty students with long names: far more than the field holds.
    QList<Member> members{{Me, QStringLiteral("Me"), ClusterMemberInfo::Teacher}};
    std::vector<quint64> chosen;
    // Both ends are included, which makes forty uids: below the limit of 50, and the number
    // expected in the summary's count.
    for (quint64 uid = 3001; uid <= 3040; ++uid) {
        members.append({uid, QStringLiteral("Student with a long name %1").arg(uid), ClusterMemberInfo::Student});
        chosen.push_back(uid);
    }
    addCluster(Course, Me, members);
    ModalAnswerer modal;
    PickerSeen seen;
    // These are all the members besides Me, yet they are picked one by one, so the summary lists
    // names and a count rather than everyone.
    answerPicker(modal, seen, [chosen](ContactsSelectViewModel *tool) { return tool->selectUsers(chosen); });
    CreateTmpClassroomWidget form(Course, 2700);
    form.resize(578, 258);
    form.show();
    QTest::mouseClick(summaryEdit(&form), Qt::LeftButton);
    const QString text = summaryEdit(&form)->text();
    // The count has to survive the cutting. The text opens with the lowest uid's name, contains an
    // ellipsis and closes with the total of 40, not with the number of names left out.
    QVERIFY2(text.endsWith(QStringLiteral("ID_LMS_EtcSixPeople(40)")), qPrintable(text));
    QVERIFY(text.startsWith(QStringLiteral("@Student with a long name 3001")));
    QVERIFY(text.contains(QChar(0x2026)));
}

void TestTmpClassroomForm::everyoneChosen()
{
    addCourse(ClusterMemberInfo::Teacher);
    ModalAnswerer modal;
    PickerSeen seen;
    // Me is a teacher here, one of the roles that may choose everyone.
    answerPicker(modal, seen, [](ContactsSelectViewModel *tool) { return tool->selectAll(true); });
    CreateTmpClassroomWidget form(Course, 2700);
    form.resize(578, 258);
    form.show();
    QTest::mouseClick(summaryEdit(&form), Qt::LeftButton);
    QVERIFY(form.isReleaseToAll());
    // One entry stands for the whole course instead of its four names.
    QCOMPARE(summaryEdit(&form)->text(), QStringLiteral("@ID_All_People"));
}

void TestTmpClassroomForm::noPickerWithoutMembership_data()
{
    QTest::addColumn<bool>("record");
    QTest::newRow("no record") << false;
    QTest::newRow("no longer a member") << true;
}

void TestTmpClassroomForm::noPickerWithoutMembership()
{
    QFETCH(bool, record);
    if (record)
        addCourse(ClusterMemberInfo::Teacher, false, false);
    ModalAnswerer modal;
    CreateTmpClassroomWidget form(Course, 2700);
    form.show();
    const QString before = summaryEdit(&form)->text();
    // Called directly, without a click, so it is the method itself that has to turn back when Me
    // is not a member. No answer is queued, as no dialog may appear.
    form.createContactsSelectWidget();
    QVERIFY(modal.asked().isEmpty());
    QCOMPARE(summaryEdit(&form)->text(), before);
    // The prompt is the field's real text, so a summary that was never set is compared with it and
    // not with an empty string.
    QCOMPARE(before, QStringLiteral("ID_ChatSend_JoinObject"));
}

void TestTmpClassroomForm::fieldIgnoresKeys()
{
    addCourse(ClusterMemberInfo::Teacher);
    ModalAnswerer modal;
    CreateTmpClassroomWidget form(Course, 2700);
    form.show();
    auto *field = form.findChild<CustomCombox *>();
    // Down and Space would normally change or open a combo box; here the picker is to open by
    // mouse alone.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Space);
    QTest::keyClicks(summaryEdit(&form), QStringLiteral("typed"));
    QVERIFY(modal.asked().isEmpty());
    QCOMPARE(summaryEdit(&form)->text(), QStringLiteral("ID_ChatSend_JoinObject"));
    // The combo box holds no entries of its own; the choice comes from the picker and is shown in
    // the line edit.
    QCOMPARE(field->count(), 0);
}

QTEST_MAIN(TestTmpClassroomForm)
#include "tst_tmpclassroomform.moc"
