// The contacts tree and its filtered views follow the contacts engine.
#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivCommon/ContactsSortFilterModel.h>
#include <KivCommon/ContactsTreeModel.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;

namespace {

// With member false the fixture's own user is left out of the cluster, as for a group that was
// left. A peer of 0 means that no second member is added.
void addCluster(const ClusterID &id, const QString &name, bool member = true, bool friendly = true, quint64 peer = 0)
{
    ClusterBuilder info(id);
    info.named(name).friendly(friendly);
    if (member)
        info.member(EngineFixture::MyUid);
    if (peer != 0)
        info.member(peer);
    ContactsEngine::instance()->addCluster(info);
}

// "Category: name, name" for each top row of a model.
QStringList tree(const QAbstractItemModel *model)
{
    // Only two levels are read. A category without children still gives a line, ending in the
    // colon and a space, so "Groups: " stands for an empty one.
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex category = model->index(row, 0);
        QStringList names;
        for (int child = 0; child < model->rowCount(category); ++child)
            names << model->index(child, 0, category).data().toString();
        lines << QStringLiteral("%1: %2").arg(category.data().toString(), names.join(QStringLiteral(", ")));
    }
    return lines;
}

} // namespace

class TestContactsModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void treeFollowsTheEngine();
    void contactsViewDropsEmptyCategories_data();
    void contactsViewDropsEmptyCategories();
};

void TestContactsModels::initTestCase()
{
    // The model is one instance shared by the tests, so a single tester, owned by the test object,
    // checks its signals and indexes through all of them.
    new QAbstractItemModelTester(ContactsTreeModel::instance(),
                                 QAbstractItemModelTester::FailureReportingMode::QtTest, this);
}

void TestContactsModels::init()
{
    EngineFixture::reset();
}

void TestContactsModels::treeFollowsTheEngine()
{
    ContactsTreeModel *model = ContactsTreeModel::instance();
    // The three categories are there, in this order, before any contact exists.
    QCOMPARE(tree(model), (QStringList{"Friends: ", "Groups: ", "Classes: "}));
    EngineFixture::addUser(2001, QStringLiteral("Amara Diallo"));
    EngineFixture::addUser(2002, QStringLiteral("Ben Okafor"));
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // The cluster has no name of its own, so the label expected further down can only come from
    // the user record of 2002.
    addCluster(ClusterID(2002, ClusterType::Private), QString(), true, true, 2002);
    QCOMPARE(resets.count(), 1);
    addCluster(ClusterID(2001, ClusterType::Private), QString(), true, true, 2001);
    // Three of the clusters added from here on must stay out of the tree: the private one that is
    // not friendly, the group without the own user and the assistant.
    addCluster(ClusterID(2003, ClusterType::Private), QStringLiteral("No friend"), true, false);
    addCluster(ClusterID(502, ClusterType::Group), QStringLiteral("Trip committee"));
    addCluster(ClusterID(501, ClusterType::Group), QStringLiteral("Chess club"));
    addCluster(ClusterID(503, ClusterType::Group), QStringLiteral("Left long ago"), false);
    addCluster(ClusterID(601, ClusterType::Course), QStringLiteral("Class 7B"));
    addCluster(ClusterID(7, ClusterType::Assistant), QStringLiteral("Assistant"));
    // User 2002 was added before 2001 and group 502 before 501, yet both pairs are expected the
    // other way round: rows follow the shown name, not the order of arrival.
    QCOMPARE(tree(model),
             (QStringList{"Friends: Amara Diallo, Ben Okafor", "Groups: Chess club, Trip committee",
                          "Classes: Class 7B"}));
    // The index is good only until the next change, because a model reset invalidates the indexes
    // taken before it.
    const QModelIndex chess = model->index(0, 0, model->index(ContactsTreeModel::Groups, 0));
    QCOMPARE(chess.data(ContactsTreeModel::ClusterIdRole).value<ClusterID>(), ClusterID(501, ClusterType::Group));

    // Clearing the spy makes the next count stand for the removal alone.
    resets.clear();
    ContactsEngine::instance()->removeCluster(ClusterID(501, ClusterType::Group));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(tree(model).at(1), QStringLiteral("Groups: Trip committee"));
    ContactsEngine::instance()->deleteFriend(ClusterID(2001, ClusterType::Private));
    QCOMPARE(tree(model).at(0), QStringLiteral("Friends: Ben Okafor"));
}

void TestContactsModels::contactsViewDropsEmptyCategories_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("contacts") << int(ContactsSortFilterModel::Contacts) << QStringList{"Groups: Chess club"};
    QTest::newRow("another mode keeps the tree")
        << 0 << QStringList{"Friends: ", "Groups: Chess club", "Classes: "};
}

void TestContactsModels::contactsViewDropsEmptyCategories()
{
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    ContactsSortFilterModel filter(mode);
    filter.setSourceModel(ContactsTreeModel::instance());
    // Declared after the filter, so it is destroyed first and never watches a dead model.
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // This holds for mode 0 as well, where the category rows stay visible: empty means that there
    // are no contacts, not that there are no rows.
    QVERIFY(filter.isEmpty(QModelIndex()));
    addCluster(ClusterID(501, ClusterType::Group), QStringLiteral("Chess club"));
    QCOMPARE(tree(&filter), rows);
    QVERIFY(!filter.isEmpty(QModelIndex()));
    ContactsEngine::instance()->removeCluster(ClusterID(501, ClusterType::Group));
    QVERIFY(filter.isEmpty(QModelIndex()));
}

QTEST_MAIN(TestContactsModels)
#include "tst_contactsmodels.moc"
