// A notice's list of students: the model's rows (one per uid, members by name, uids that left
// the class after them), its resets, and the rows its delegate paints with their tooltips.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "PaintRecorder.h"

#include <KivChat/notices/NoticeStudentListModel.h>
#include <KivChat/notices/NoticeStudentListViewItem.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace KivEngine;

namespace {

// init() gives the contacts engine the first two classes. UnknownClass is never added to it, so a
// lookup of that id finds nothing.
const ClusterID Class(501, ClusterType::Group);
const ClusterID OtherClass(502, ClusterType::Group);
const ClusterID UnknownClass(599, ClusterType::Group);

// The uids run against the names: Zoe has the lowest uid but her name sorts last, so rows sorted
// by uid would fail the order tests.
constexpr quint64 Zoe = 3001;
constexpr quint64 Anna = 3002;
constexpr quint64 Bert = 3003;
constexpr quint64 Nameless = 3004; // a member the contacts engine has no name for
constexpr quint64 LeftClass = 3005; // no longer a member
constexpr quint64 LongName = 3006;

// Has to be wider than the name's area in a 240-pixel row, or the tests that count on an elided
// name would prove nothing.
const QString LongText = QStringLiteral("Maximiliane Alexandra von Hohenzollern-Sigmaringen");

// The data tables hold their lists as QVector, while the model is given a std::vector. The copy
// keeps order and duplicates.
std::vector<quint64> uidsOf(const QVector<quint64> &list)
{
    return std::vector<quint64>(list.cbegin(), list.cend());
}

// The rows as "name" for members and "-" for uids that are no members.
QStringList rowsOf(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const auto member = index.data(NoticeStudentListModel::MemberInfoRole).value<ClusterMemberInfoPtr>();
        // The member pointer decides, not the name: a nameless member gives an empty string and a
        // uid outside the class "-", so a test can tell the two kinds of row apart.
        rows << (member ? index.data(NoticeStudentListModel::NicknameRole).toString() : QStringLiteral("-"));
    }
    return rows;
}

// Only the rectangle and the state are set. The option's widget stays null, so the delegate has to
// size and paint its row without a view.
QStyleOptionViewItem optionFor(const QRect &rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    return option;
}

// Paints the row into the device, in a 240 x 64 rectangle.
void paintRow(const NoticeStudentListViewItem &item, const QModelIndex &index, PaintRecorder &device)
{
    // The painter lives only in this function, so painting has ended by the time the caller reads
    // what the device recorded.
    QPainter painter(&device);
    item.paint(&painter, optionFor(QRect(0, 0, 240, 64)), index);
}

} // namespace

// QtTest calls init() before and cleanup() after each test function and each of its data rows, so
// no model or tester is carried over from one to the next.
class TestNoticeStudentList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void membersSortedByLocaleCompare_data();
    void membersSortedByLocaleCompare();
    void everyUidKeepsARow();
    void unknownClassGivesAnEmptyList();
    void rolesOutsideTheRowsAreInvalid();
    void sameClassDoesNotResetSameListDoes();
    void randomOperationsKeepOrderAndEveryUid();
    void rowSizeFollowsTheView();
    void tooltipOnlyWhenElided_data();
    void tooltipOnlyWhenElided();
    void rowWithoutMemberPaintsNoName();
    void fallbackNameIsTheUsersOwn();
    void newAvatarShowsAtTheNextPaint();

private:
    // The tester watches the model and therefore has to go first. cleanup() resets them in that
    // order, and the order of declaration gives the same when the members are destroyed.
    std::unique_ptr<NoticeStudentListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestNoticeStudentList::init()
{
    EngineFixture::reset();
    EngineFixture::addUser(Zoe, QStringLiteral("Zoë"));
    EngineFixture::addUser(Anna, QStringLiteral("anna"));
    EngineFixture::addUser(Bert, QStringLiteral("Bert"));
    // Has a name as a user but is put in no class below. A row for this uid that stays nameless
    // thus shows that the name is taken from the membership, not from the user.
    EngineFixture::addUser(LeftClass, QStringLiteral("Gone"));
    EngineFixture::addUser(LongName, LongText);
    auto *contacts = ContactsEngine::instance();
    // Nameless is a member without an addUser() call above, which is what leaves that row's name
    // empty.
    contacts->addCluster(ClusterBuilder(Class).named(QStringLiteral("Class 7B")).members({Zoe, Anna, Bert, Nameless, LongName}));
    contacts->addCluster(ClusterBuilder(OtherClass).named(QStringLiteral("Class 8A")).members({Anna, Bert}));
    // The user's own name as the engine caches it.
    contacts->addCluster(ClusterBuilder(ClusterID(Nameless, ClusterType::SingleLessonCourse)).named(QStringLiteral("Own Name")));
    m_model = std::make_unique<NoticeStudentListModel>();
    // The tester checks the model's structure whenever the model signals a change and reports a
    // problem as a test failure, so each test here also checks that the resets are announced
    // properly.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestNoticeStudentList::cleanup()
{
    m_tester.reset();
    m_model.reset();
}

void TestNoticeStudentList::membersSortedByLocaleCompare_data()
{
    // The same three uids in three orders. The expected rows are the same for each, so the order
    // given must not show through.
    QTest::addColumn<QVector<quint64>>("uids");
    QTest::newRow("given in name order") << QVector<quint64>{Anna, Bert, Zoe};
    QTest::newRow("reversed") << QVector<quint64>{Zoe, Bert, Anna};
    QTest::newRow("mixed") << QVector<quint64>{Bert, Zoe, Anna};
}

void TestNoticeStudentList::membersSortedByLocaleCompare()
{
    QFETCH(QVector<quint64>, uids);
    m_model->setClusterID(Class);
    m_model->setStudents(uidsOf(uids));
    // The rows are first compared with a list sorted by the same comparison function, then that
    // list with a fixed one. The second step is needed because a wrong comparison could agree with
    // itself: by code points the order would be Bert, Zoë, anna, as capitals come before small
    // letters.
    QStringList expected{QStringLiteral("Zoë"), QStringLiteral("anna"), QStringLiteral("Bert")};
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return KivUtils::localeCompare(a, b) < 0; });
    QCOMPARE(rowsOf(*m_model), expected);
    // The language's order, not the code points': case and the diaeresis do not decide.
    QCOMPARE(expected, (QStringList{QStringLiteral("anna"), QStringLiteral("Bert"), QStringLiteral("Zoë")}));
}

void TestNoticeStudentList::everyUidKeepsARow()
{
    m_model->setClusterID(Class);
    // LeftClass is given first and has to end up last, so the uids without a member are moved
    // behind the sorted ones and do not keep their place.
    m_model->setStudents({LeftClass, Zoe, Nameless, Anna});
    // The nameless member sorts as the empty name; the uid that left the class comes last.
    QCOMPARE(rowsOf(*m_model), (QStringList{QString(), QStringLiteral("anna"), QStringLiteral("Zoë"), QStringLiteral("-")}));
    // An empty name does not mean an absent member: the row still hands out the member's data with
    // its uid.
    const QModelIndex nameless = m_model->index(0, 0);
    QCOMPARE(nameless.data(NoticeStudentListModel::MemberInfoRole).value<ClusterMemberInfoPtr>()->id, Nameless);
    QCOMPARE(nameless.data(NoticeStudentListModel::NicknameRole), QVariant(QString()));
    // The row of a uid that is no member has no name, not even the user's.
    QCOMPARE(m_model->index(3, 0).data(NoticeStudentListModel::NicknameRole), QVariant(QString()));
}

void TestNoticeStudentList::unknownClassGivesAnEmptyList()
{
    // The uids are given before any class is set. The model has to keep them although it can show
    // no row yet.
    m_model->setStudents({Anna, Bert});
    QCOMPARE(m_model->rowCount(), 0); // no class yet
    m_model->setClusterID(UnknownClass);
    QCOMPARE(m_model->rowCount(), 0);
    // No second setStudents() call is made, so these rows come from the uids kept through the
    // empty class. The two setters may be called in either order.
    m_model->setClusterID(OtherClass);
    QCOMPARE(rowsOf(*m_model), (QStringList{QStringLiteral("anna"), QStringLiteral("Bert")}));
}

void TestNoticeStudentList::rolesOutsideTheRowsAreInvalid()
{
    m_model->setClusterID(Class);
    m_model->setStudents({Anna});
    const QModelIndex row = m_model->index(0, 0);
    QVERIFY(!row.data(Qt::DisplayRole).isValid());
    QVERIFY(!row.data(Qt::UserRole + 1).isValid());
    // Neither the invalid index nor row 1 of a one-row model may give data; both have to end in an
    // invalid QVariant.
    QVERIFY(!m_model->data(QModelIndex(), NoticeStudentListModel::NicknameRole).isValid());
    QVERIFY(!m_model->data(m_model->index(1, 0), NoticeStudentListModel::MemberInfoRole).isValid());
    // The model is read-only: it refuses the write and does not offer the row for editing.
    QVERIFY(!m_model->setData(row, QStringLiteral("x"), NoticeStudentListModel::NicknameRole));
    QVERIFY(!(m_model->flags(row) & Qt::ItemIsEditable));
}

void TestNoticeStudentList::sameClassDoesNotResetSameListDoes()
{
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    m_model->setClusterID(Class);
    m_model->setStudents({Anna, Bert});
    // One reset per setter call so far: one for the class, one for the list.
    QCOMPARE(resets.count(), 2);
    m_model->setClusterID(Class);
    QCOMPARE(resets.count(), 2);
    // An equal list still has to rebuild the rows, because this is how a caller brings in names
    // that changed in the engine.
    m_model->setStudents({Anna, Bert});
    QCOMPARE(resets.count(), 3);
    // A name changed in the engine shows after the next rebuild.
    EngineFixture::addUser(Anna, QStringLiteral("Carla"));
    // The rows keep the names of the last rebuild. After the next one Anna's row is not only
    // renamed but also moves, as "Carla" sorts after "Bert".
    QCOMPARE(rowsOf(*m_model), (QStringList{QStringLiteral("anna"), QStringLiteral("Bert")}));
    m_model->setStudents({Anna, Bert});
    QCOMPARE(rowsOf(*m_model), (QStringList{QStringLiteral("Bert"), QStringLiteral("Carla")}));
    m_model->setClusterID(OtherClass);
    // The fourth reset came from the setStudents() call above, the fifth from the change of class.
    QCOMPARE(resets.count(), 5);
}

void TestNoticeStudentList::randomOperationsKeepOrderAndEveryUid()
{
    // A fixed seed gives the same sequence on each run, and the context string puts seed and step
    // into the failure message, so a failing step can be found again.
    const quint32 seed = 5104;
    QRandomGenerator random(seed);
    auto *contacts = ContactsEngine::instance();
    // Accents, a pair that differs only in case, a name in another script and the empty name. With
    // eight names for thirty uids, equal names in different rows are common too.
    const QStringList names{QStringLiteral("Émile"), QStringLiteral("emma"), QStringLiteral("Zoë"), QStringLiteral("Åsa"),
                            QStringLiteral("bo"),    QStringLiteral("Bo"),   QStringLiteral("李雷"), QStringLiteral("")};
    std::vector<quint64> pool;
    for (quint64 uid = 4000; uid < 4030; ++uid)
        pool.push_back(uid);
    ClusterBuilder big(Class);
    for (quint64 uid : pool) {
        // Leaves out 4000, 4007, 4014, 4021 and 4028, since 4000 % 7 is 3. That makes 25 members
        // and 5 uids that are outside the class from the start.
        if (uid % 7 != 3)
            big.member(uid);
    }
    contacts->addCluster(big);

    // given and shown repeat what the model was last told, so the expected rows can be worked out
    // after each step without asking the model.
    std::vector<quint64> given;
    ClusterID shown;
    for (int step = 0; step < 300; ++step) {
        const QString context = QStringLiteral("seed %1, step %2").arg(seed).arg(step);
        switch (random.bounded(5)) {
        case 0:
        case 1: {
            given.clear();
            // Between 0 and 11 uids, drawn with repetition: the list can be empty and can hold the
            // same uid more than once.
            const int count = random.bounded(12);
            for (int i = 0; i < count; ++i)
                given.push_back(pool[size_t(random.bounded(int(pool.size())))]);
            m_model->setStudents(given);
            break;
        }
        case 2: {
            const quint64 uid = pool[size_t(random.bounded(int(pool.size())))];
            const QString name = names.at(random.bounded(names.size()));
            // An empty name leaves the uid without one.
            EngineFixture::addUser(uid, name);
            // The list is the same, but the model has to be given it again, as it picks up a
            // changed name only when it rebuilds.
            m_model->setStudents(given);
            break;
        }
        case 3:
            // About one time in four the class is unknown, so the model keeps going from rows to
            // no rows and back.
            shown = random.bounded(4) == 0 ? UnknownClass : Class;
            m_model->setClusterID(shown);
            break;
        default:
            contacts->removeMember(Class, pool[size_t(random.bounded(int(pool.size())))]);
            // The check below asks the engine for the members as they are now, so the model has to
            // rebuild first. The uid drawn may also be one that is not a member any more.
            m_model->setStudents(given);
            break;
        }

        const ClusterInfoPtr info = contacts->clusterInfo(shown);
        if (!info) {
            QVERIFY2(m_model->rowCount() == 0, qPrintable(context));
            continue;
        }
        // Nothing lost or doubled: the members' rows are the given members, the others the rest.
        std::vector<quint64> members;
        int gone = 0;
        for (quint64 uid : given) {
            if (info->hasMember(uid))
                members.push_back(uid);
            else
                ++gone;
        }
        std::vector<quint64> rowMembers;
        // Once a row without a member has been seen, a member row after it is an error. emptySeen
        // holds that state for the rest of the loop.
        int emptyRows = 0;
        bool emptySeen = false;
        QString previous;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row, 0);
            const auto member = index.data(NoticeStudentListModel::MemberInfoRole).value<ClusterMemberInfoPtr>();
            if (!member) {
                ++emptyRows;
                emptySeen = true;
                continue;
            }
            QVERIFY2(!emptySeen, qPrintable(context + ": a member after a row without one"));
            const QString name = index.data(NoticeStudentListModel::NicknameRole).toString();
            // Row 0 has no row before it. Equal names are allowed, hence <= 0 and not < 0.
            QVERIFY2(row == 0 || KivUtils::localeCompare(previous, name) <= 0, qPrintable(context + ": out of order"));
            previous = name;
            rowMembers.push_back(member->id);
        }
        // The rows follow the names and members follows the given order, so both are sorted before
        // they are compared. Duplicates stay in, so a member given twice has to have two rows.
        std::sort(members.begin(), members.end());
        std::sort(rowMembers.begin(), rowMembers.end());
        QVERIFY2(rowMembers == members, qPrintable(context));
        QVERIFY2(emptyRows == gone, qPrintable(context));
    }
}

void TestNoticeStudentList::rowSizeFollowsTheView()
{
    NoticeStudentListViewItem item(nullptr, nullptr);
    // The width is that of the option, the height a fixed 64. Neither the option's own height of
    // 10 nor the invalid index changes that.
    QCOMPARE(item.sizeHint(optionFor(QRect(0, 0, 312, 10)), QModelIndex()), QSize(312, 64));
}

void TestNoticeStudentList::tooltipOnlyWhenElided_data()
{
    QTest::addColumn<quint64>("uid");
    QTest::addColumn<bool>("withTooltiper");
    QTest::addColumn<bool>("tooltip");
    QTest::newRow("name that fits") << Anna << true << false;
    QTest::newRow("elided name") << LongName << true << true;
    // The name is elided here as well, but the delegate has nowhere to put a tooltip. It has to
    // paint all the same, and the test's own tooltiper stays empty because the delegate was not
    // given it.
    QTest::newRow("elided name, no tooltip object") << LongName << false << false;
}

void TestNoticeStudentList::tooltipOnlyWhenElided()
{
    QFETCH(quint64, uid);
    QFETCH(bool, withTooltiper);
    QFETCH(bool, tooltip);
    m_model->setClusterID(Class);
    m_model->setStudents({uid});
    AbstractItemViewTooltiper tooltiper;
    NoticeStudentListViewItem item(withTooltiper ? &tooltiper : nullptr, nullptr);
    const QModelIndex index = m_model->index(0, 0);
    PaintRecorder device(QSize(240, 64));
    paintRow(item, index, device);
    const QString name = index.data(NoticeStudentListModel::NicknameRole).toString();
    // A single name can reach the device in several pieces of text, so they are joined before the
    // comparison.
    const QString painted = device.textStrings().join(QString());
    QCOMPARE(painted != name, name == LongText); // the long name is elided, the short one whole
    const QVector<AbstractItemViewTooltiper::Area> areas = tooltiper.tooltips(index);
    QCOMPARE(areas.isEmpty(), !tooltip);
    if (tooltip) {
        QCOMPARE(areas.first().text, LongText);
        // The name's area: right of the avatar, inside the rounded row.
        QVERIFY(areas.first().rect.left() >= 12 + 56);
        // For the 240-pixel row the name's area lies between x = 68 and x = 216, which is at most
        // 149 pixels wide.
        QVERIFY(areas.first().rect.right() <= 240 - 12 - 12);
    }
    // Painted again, the row keeps one area, not one more per paint.
    paintRow(item, index, device);
    QCOMPARE(tooltiper.tooltips(index).size(), areas.size());
}

void TestNoticeStudentList::rowWithoutMemberPaintsNoName()
{
    m_model->setClusterID(Class);
    m_model->setStudents({LeftClass});
    AbstractItemViewTooltiper tooltiper;
    NoticeStudentListViewItem item(&tooltiper, nullptr);
    PaintRecorder device(QSize(240, 64));
    paintRow(item, m_model->index(0, 0), device);
    // The engine knows this user as "Gone". The delegate must not put that name, or an avatar, in
    // the row.
    QVERIFY(device.textStrings().isEmpty());
    QVERIFY(device.pictures().isEmpty());
    QVERIFY(!device.fills().isEmpty()); // the row's background
    QVERIFY(tooltiper.tooltips(m_model->index(0, 0)).isEmpty());
}

void TestNoticeStudentList::fallbackNameIsTheUsersOwn()
{
    // Even a long own name gets no tooltip: it is not the row's name.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(ClusterID(Nameless, ClusterType::SingleLessonCourse)).named(LongText));
    m_model->setClusterID(Class);
    // The row's name is empty but it has a member, so the delegate turns to the name of the user's
    // own cluster, which was replaced by the long one just above.
    m_model->setStudents({Nameless});
    AbstractItemViewTooltiper tooltiper;
    NoticeStudentListViewItem item(&tooltiper, nullptr);
    PaintRecorder device(QSize(240, 64));
    paintRow(item, m_model->index(0, 0), device);
    const QString painted = device.textStrings().join(QString());
    // Only the start is compared, because a name this long is elided in the row.
    QVERIFY2(painted.startsWith(QStringLiteral("Maximiliane")), qPrintable(painted));
    QCOMPARE(device.pictures().size(), 1); // the avatar
    QVERIFY(tooltiper.tooltips(m_model->index(0, 0)).isEmpty());
}

void TestNoticeStudentList::newAvatarShowsAtTheNextPaint()
{
    m_model->setClusterID(Class);
    m_model->setStudents({Anna});
    // One delegate paints both times and the model is not reset in between, so a picture held on
    // to from the first paint would show up as red in the second.
    NoticeStudentListViewItem item(nullptr, nullptr);
    const auto avatarCentre = [&](const QColor &colour) {
        QPixmap picture(48, 48);
        picture.fill(colour);
        AvatarManager::instance()->setUserAvatar(Anna, picture);
        // A real image instead of the recorder, since a pixel has to be read back. It starts
        // white, so a missing avatar can pass for neither red nor blue.
        QImage canvas(240, 64, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        item.paint(&painter, optionFor(canvas.rect()), m_model->index(0, 0));
        painter.end();
        // x is 12 + 12 + 18 = 42, as the avatar begins at 24 and is 36 wide; y is half of the
        // row's 64. The picture has one colour, so scaling it from 48 to 36 does not change this
        // pixel.
        return canvas.pixelColor(12 + 12 + 18, 32); // the middle of the 36-px avatar
    };
    QCOMPARE(avatarCentre(QColor(Qt::red)), QColor(Qt::red));
    QCOMPARE(avatarCentre(QColor(Qt::blue)), QColor(Qt::blue));
}

// Supplies main(). The .moc file has to be included below because the Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_MAIN(TestNoticeStudentList)
#include "tst_noticestudentlist.moc"
