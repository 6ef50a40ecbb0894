// The usage events of a switch: what "EnterChatPageView" and "QuitChatPageView" tell of each
// kind of conversation, and what the tracker keeps of the conversation entered.
#include "EngineFixture.h"
#include "MainWindowFixture.h"

#include <KivCommon/UserGuidanceHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivTrack.h>

#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

namespace {

// Checks what the usage tracker receives when the messages page switches from one conversation to
// another. The setup builds one conversation per data row, and each row gives the properties
// expected on entry and the chat info the tracker should hold meanwhile. The test opens the row's
// conversation and then a plain group, so a single run yields both the enter event and the quit
// event. The two helpers turn events and expectations into plain maps, which makes a surplus
// property fail just as a missing one does.
constexpr quint64 Teacher = 2103;
constexpr quint64 Auditor = 2104;

// Copies the event's properties into a QVariantMap, the type of the expected column, so that one
// QCOMPARE covers all keys and values together.
QVariantMap properties(const TrackEvent &event)
{
    QVariantMap out;
    for (auto it = event.properties.cbegin(); it != event.properties.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// Takes the base map by value, so the shared course counts stay unchanged from row to row. A key
// present in both maps ends up with the value from the second.
QVariantMap with(QVariantMap map, const QVariantMap &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

class TestChatPageEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void enterAndQuitEvents_data();
    void enterAndQuitEvents();
};

// Qt Test runs this before each data row, so each row starts by adding the whole set of
// conversations, not just its own.
void TestChatPageEvents::init()
{
    MainWindowFixture::addSchool();
    // The user is listed as a student in all four courses; only the owner argument sets 802 apart.
    const QList<QPair<quint64, int>> classMembers{{EngineFixture::MyUid, ClusterMemberInfo::Student},
                                                  {Teacher, ClusterMemberInfo::Teacher},
                                                  {Peer, ClusterMemberInfo::Student},
                                                  {Auditor, ClusterMemberInfo::Auditor}};
    addConversation(ClusterID(801, ClusterType::Course), QStringLiteral("Class 8A"), Teacher, true, classMembers);
    addConversation(ClusterID(802, ClusterType::Course), QStringLiteral("Class 8B"), EngineFixture::MyUid, true,
                    classMembers);
    addConversation(ClusterID(803, ClusterType::Course), QStringLiteral("Try it out"), Teacher, true, classMembers);
    addConversation(ClusterID(804, ClusterType::Course), QStringLiteral("Class 8D"), Teacher, true, classMembers);
    addConversation(ClusterID(9001, ClusterType::Assistant), QStringLiteral("School news"), 0, true,
                    {{EngineFixture::MyUid, 0}});
    addConversation(ClusterID(2105, ClusterType::Private), QString(), 0, true,
                    {{EngineFixture::MyUid, 0}, {Classmate, 0}});
    // The fourth argument is false here and true for 2105; with the members, that separates the
    // temporary session from the friend.
    addConversation(ClusterID(2106, ClusterType::Private), QString(), 0, false, {{EngineFixture::MyUid, 0}, {Peer, 0}});
    // Must match the row for 804, which expects tab 4 to be reported as the course tab on entry.
    ContactsEngine::instance()->setClusterTabItem(ClusterID(804, ClusterType::Course), 4);
    // Makes 803 the guidance course; its row expects the package name given here as
    // "program_packages".
    UserGuidanceHelper::getInstance()->setGuidanceCourse(803, QString(), QStringLiteral("starter"));
}

void TestChatPageEvents::enterAndQuitEvents_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<QVariantMap>("entered");
    QTest::addColumn<QStringList>("chatInfo"); // school, class and role the tracker keeps
    const QString chat = QString::fromUtf8("聊天");
    // Of four valid members: a teacher, two students and an auditor.
    const QVariantMap courseCounts{{"class_total_num", 4}, {"class_teacher_num", 1}, {"class_student_num", 3}};
    // The auditor counts as a student: two students and one auditor give a "class_student_num" of
    // 3, which with one teacher makes 4 in total.
    QTest::newRow("a course of a student") << ClusterID(801, ClusterType::Course)
                                           << with(courseCounts,
                                                   {{"chat_type", QString::fromUtf8("群聊")},
                                                    {"class_name", "Class 8A"},
                                                    {"school_id", "31"},
                                                    {"class_id", "801"},
                                                    {"default_positioning_tab", chat}})
                                           << QStringList{"31", "801", QString::fromUtf8("学生")};
    // Ownership outranks the member list: the user is still entered as a student of 802, yet the
    // role expected is that of the class's head teacher.
    QTest::newRow("a course the user owns") << ClusterID(802, ClusterType::Course)
                                            << with(courseCounts,
                                                    {{"chat_type", QString::fromUtf8("群聊")},
                                                     {"class_name", "Class 8B"},
                                                     {"school_id", "31"},
                                                     {"class_id", "802"},
                                                     {"default_positioning_tab", chat}})
                                            << QStringList{"31", "802", QString::fromUtf8("班主任")};
    // Same members and role as 801, but being the guidance course changes the chat type and adds
    // the package property.
    QTest::newRow("the guidance course") << ClusterID(803, ClusterType::Course)
                                         << with(courseCounts,
                                                 {{"chat_type", QString::fromUtf8("体验班级")},
                                                  {"class_name", "Try it out"},
                                                  {"school_id", "31"},
                                                  {"class_id", "803"},
                                                  {"program_packages", "starter"},
                                                  {"default_positioning_tab", chat}})
                                         << QStringList{"31", "803", QString::fromUtf8("学生")};
    // The only row whose enter and quit events differ, since it is entered on a tab other than the
    // chat tab.
    QTest::newRow("a course last left on its course tab")
        << ClusterID(804, ClusterType::Course)
        << with(courseCounts,
                {{"chat_type", QString::fromUtf8("群聊")},
                 {"class_name", "Class 8D"},
                 {"school_id", "31"},
                 {"class_id", "804"},
                 {"default_positioning_tab", QString::fromUtf8("课程")}})
        << QStringList{"31", "804", QString::fromUtf8("学生")};
    // No school, class id or member counts are expected here, and the tracker keeps an empty list.
    QTest::newRow("an official account") << ClusterID(9001, ClusterType::Assistant)
                                         << QVariantMap{{"chat_type", QString::fromUtf8("助手号")},
                                                        {"class_name", "School news"},
                                                        {"default_positioning_tab", chat}}
                                         << QStringList();
    QTest::newRow("a friend") << ClusterID(2105, ClusterType::Private)
                              << QVariantMap{{"chat_type", QString::fromUtf8("单聊")},
                                             {"default_positioning_tab", chat}}
                              << QStringList();
    // Reported with school and class fields although it is a private conversation: the class id is
    // the conversation's own id, 2106, and the class name is filled in even though the
    // conversation was added without a name. The role stays empty.
    QTest::newRow("a temporary session") << ClusterID(2106, ClusterType::Private)
                                         << QVariantMap{{"chat_type", QString::fromUtf8("临时会话")},
                                                        {"school_id", "31"},
                                                        {"class_id", "2106"},
                                                        {"class_name", "Amara Diallo"},
                                                        {"default_positioning_tab", chat}}
                                         << QStringList{"31", "2106", QString()};
}

// Opening the group at the end is what makes the first conversation quit. That gives two enter
// events, the row's first and the group's second, but one quit event, because the group is never
// left.
void TestChatPageEvents::enterAndQuitEvents()
{
    QFETCH(ClusterID, id);
    QFETCH(QVariantMap, entered);
    QFETCH(QStringList, chatInfo);
    MainPage main;
    open(id);
    settle();
    // Has to be read before the group is opened, as the tracker holds the info of the conversation
    // entered last.
    QCOMPARE(KivTrack::instance()->currentChatInfo(), chatInfo);
    open(Group);
    settle();

    const QList<TrackEvent> enters = KivTrack::instance()->events(QStringLiteral("EnterChatPageView"));
    QCOMPARE(enters.size(), 2);
    QCOMPARE(properties(enters.first()), entered);
    // Leaving it tells the same, on the chat tab.
    const QList<TrackEvent> quits = KivTrack::instance()->events(QStringLiteral("QuitChatPageView"));
    QCOMPARE(quits.size(), 1);
    QVariantMap left = entered;
    // Replaces the value under an existing key: for 804 the course tab becomes the chat tab, while
    // for the other rows the map stays the same.
    left.insert(QStringLiteral("default_positioning_tab"), QString::fromUtf8("聊天"));
    QCOMPARE(properties(quits.first()), left);
}

QTEST_MAIN(TestChatPageEvents)
#include "tst_chatpageevents.moc"
