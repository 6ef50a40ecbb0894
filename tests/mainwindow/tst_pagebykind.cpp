// The page each kind of conversation opens on, with the other conversation pages leaving
// theirs.
#include "EngineFixture.h"
#include "MainWindowFixture.h"

#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

class TestPageByKind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pageByKind_data();
    void pageByKind();

private:
    std::unique_ptr<MainPage> m_main;
};

// One messages page for every case: a page is dear to make under the sanitizers, and each
// case opens conversations of every kind on it before its own.
void TestPageByKind::initTestCase()
{
    MainWindowFixture::addSchool();
    m_main = std::make_unique<MainPage>();
}

void TestPageByKind::cleanupTestCase()
{
    m_main.reset();
}

void TestPageByKind::pageByKind_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("named"); // by the one-to-one, group and assistant pages
    QTest::newRow("course") << Course << int(Shown::GroupChat) << QStringList{"", "0_701", ""};
    QTest::newRow("group") << Group << int(Shown::GroupChat) << QStringList{"", "2_601", ""};
    QTest::newRow("single lesson") << SingleLesson << int(Shown::GroupChat) << QStringList{"", "100_703", ""};
    QTest::newRow("one-to-one") << Friend << int(Shown::FriendChat) << QStringList{"1_2101", "", ""};
    QTest::newRow("questionnaire") << Questionnaire << int(Shown::FriendChat) << QStringList{"97_0", "", ""};
    QTest::newRow("teacher of the school") << SchoolTeacher << int(Shown::FriendChat) << QStringList{"98_2102", "", ""};
    QTest::newRow("official account") << Assistant << int(Shown::AssistantChat) << QStringList{"", "", "4_9000"};
}

void TestPageByKind::pageByKind()
{
    QFETCH(ClusterID, id);
    QFETCH(int, page);
    QFETCH(QStringList, named);
    // Every conversation page exists and has shown something before.
    for (const ClusterID &before : {Assistant, Friend, OtherGroup}) {
        open(before);
        settle();
    }
    open(id);
    settle();
    QCOMPARE(int(m_main->widget()->getCurrentActiveItem()), page);
    // The other pages left theirs.
    QCOMPARE(m_main->named(), named);
}

QTEST_MAIN(TestPageByKind)
#include "tst_pagebykind.moc"
