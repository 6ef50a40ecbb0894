// Conversation rows kept as pictures (and their last-message lines kept by what they show)
// paint as rows drawn afresh, pixel for pixel, whatever changed and in whatever order.

#include "ChatRowsSupport.h"
#include "IdTexts.h"

#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>
#include <KivWidgets/KivModal.h>

#include <QRandomGenerator>
#include <QTextDocumentFragment>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ChatRows;

class TestKeptRows : public ChatRows::RowsTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void cleanupTestCase() { tearDownCase(); }
    void keptLinesPaintTheSamePixels();
    void keptRowsPaintAsFreshRows_data();
    void keptRowsPaintAsFreshRows();
    void keptRowsFollowRandomChanges_data();
    void keptRowsFollowRandomChanges();
    void keptRowsGiveTheirTooltips();
};

void TestKeptRows::keptLinesPaintTheSamePixels()
{
    // The last-message lines are laid out once and kept by what they show: painting them again
    // gives the pixels of their first paint, and a line whose message changed shows the new one.
    addPeople();
    F::addClusterInfo(OtherGroup, false, true, QStringLiteral("Class 8A"), 1, Amara);
    addLastMessage(Group, 0, QStringLiteral("hi [smile] see https://example.org"), Amara)->setIsMentionMe(true);
    addLastMessage(Peer, 0, QStringLiteral("Please bring the signed form for the trip on Friday morning"), Amara);
    addLastMessage(OtherGroup, 0, QStringLiteral("The bus leaves at eight"), Amara)->setUnreadCount(4);
    ChatListModel *model = F::open();
    const QImage first = paintList(*m_delegate, model);
    QCOMPARE(paintList(*m_delegate, model), first);

    const SessionPtr changed = ChatEngine::instance()->session(Peer);
    QVERIFY(changed);
    changed->setMsgContent(QStringLiteral("Changed plans: we meet at the gate"));
    const QImage after = paintList(*m_delegate, model);
    QVERIFY(after != first);
    ChatListViewItem fresh(m_tooltiper.get());
    QCOMPARE(after, paintList(fresh, model));
    // And back: the first line is found again.
    changed->setMsgContent(QStringLiteral("Please bring the signed form for the trip on Friday morning"));
    QCOMPARE(paintList(*m_delegate, model), first);
}

// ---- Rows kept as pictures ----

namespace {

const ClusterID Course(601, ClusterType::Course);
const ClusterID SingleLesson(801, ClusterType::SingleLessonCourse);

// The worksheet of course 601, handed in by submitted of its 30 students.
void setWorksheet(int submitted)
{
    auto homework = std::make_shared<HomeworkEntity>();
    homework->title = QStringLiteral("Chapter 5 map worksheet");
    homework->deadline = F::now() + 86400;
    homework->studentCount = 30;
    homework->submittedCount = submitted;
    HomeworkManager::instance()->setHomework(601, homework);
}

// A list of every row kind: a mentioned group, a one-to-one conversation with a long line, a
// muted group with unread messages, a course with two lessons and a homework band, a
// single-lesson course.
ChatListModel *openEveryKind()
{
    addPeople();
    EngineFixture::addUser(1001, QStringLiteral("Mr. Okafor"));
    F::addClusterInfo(OtherGroup, false, true, QStringLiteral("Class 8A"), 1, Amara);
    addLastMessage(Group, 0, QStringLiteral("hi [smile] see https://example.org"), Amara)->setIsMentionMe(true);
    addLastMessage(Peer, 0, QStringLiteral("Please bring the signed form for the trip on Friday morning"), Amara);
    addLastMessage(OtherGroup, 0, QStringLiteral("The bus leaves at eight"), Amara)->setUnreadCount(4);
    F::addConversation(Course, F::now() - 1200);
    F::addCourse(601);
    F::addLesson(601, 60101, F::now() + 600);
    F::addLesson(601, 60102, F::now() + 4000);
    setLessonDetails(60101, QStringLiteral("Fractions and the number line, a first look"), 45);
    setWorksheet(21);
    TaskSyncManager::instance()->completeSync({601});
    F::addCourse(801, 3);
    F::addLesson(801, 80101, F::now() + 3600, 1, 3);
    return F::open();
}

// How a viewport paints: on white, at a pixel ratio, every row in one state.
struct Look
{
    qreal dpr;
    QStyle::State state;
};

const Look Looks[] = {
    {1.0, QStyle::State_Enabled},
    {1.0, QStyle::State_Enabled | QStyle::State_MouseOver},
    {1.0, QStyle::State_Enabled | QStyle::State_Selected},
    {2.0, QStyle::State_Enabled},
};

QImage paintLook(const ChatListViewItem &delegate, ChatListModel *model, const Look &look, int width = RowWidth)
{
    QVector<QStyleOptionViewItem> options;
    int top = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStyleOptionViewItem option = optionFor(QRect(0, top, width, 0));
        option.state = look.state;
        option.rect.setHeight(delegate.sizeHint(option, model->index(row, 0)).height());
        top += option.rect.height();
        options << option;
    }
    QImage image(QSize(width, top) * look.dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.dpr);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < options.size(); ++row)
        delegate.paint(&painter, options.at(row), model->index(row, 0));
    return image;
}

using Change = std::function<void(ChatListModel *)>;

// What changes the pixels of a row, each through the engines or the model as the host changes it.
QVector<QPair<QString, Change>> rowChanges()
{
    QVector<QPair<QString, Change>> changes;
    const auto add = [&changes](const char *name, Change change) { changes.append({QLatin1String(name), change}); };
    add("nothing", [](ChatListModel *) {});
    add("a new message", [](ChatListModel *) {
        ChatMsg msg;
        msg.setClusterID(Peer);
        msg.setTalkerUID(Amara);
        msg.setTime(F::now());
        msg.setContent(QStringLiteral("Running late [sweat]"));
        ChatEngine::instance()->receiveMessage(msg);
    });
    add("unread messages", [](ChatListModel *) { ChatEngine::instance()->setUnreadCount(Group, 120); });
    add("messages read", [](ChatListModel *) { ChatEngine::instance()->setUnreadCount(OtherGroup, 0); });
    add("a mention", [](ChatListModel *) { ChatEngine::instance()->setMentionMe(Peer, true); });
    add("muted", [](ChatListModel *) { ContactsEngine::instance()->setClusterMute(Group, true); });
    add("unmuted", [](ChatListModel *) { ContactsEngine::instance()->setClusterMute(OtherGroup, false); });
    add("renamed", [](ChatListModel *) {
        ClusterInfo info = *ContactsEngine::instance()->clusterInfo(Group, false);
        info.name = QStringLiteral("Class 7B, the science club of the spring term");
        ContactsEngine::instance()->updateCluster(info);
    });
    add("a new picture", [](ChatListModel *) {
        QPixmap picture(36, 36);
        picture.fill(Qt::darkCyan);
        AvatarManager::instance()->setUserAvatar(Amara, picture);
    });
    add("a draft", [](ChatListModel *model) {
        model->setDraft(OtherGroup, QTextDocumentFragment::fromPlainText(QStringLiteral("Remember the poster")));
    });
    add("another draft", [](ChatListModel *model) {
        model->setDraft(OtherGroup, QTextDocumentFragment::fromPlainText(QStringLiteral("Remember the tickets")));
    });
    add("the lesson starts", [](ChatListModel *) { CoreEngine::instance()->advanceClock(660); });
    add("a day later", [](ChatListModel *) { CoreEngine::instance()->advanceClock(86400); });
    add("the lesson's details", [](ChatListModel *) { setLessonDetails(60102, QStringLiteral("Decimals"), 40); });
    add("homework handed in", [](ChatListModel *) { setWorksheet(29); });
    add("the teacher's nickname",
        [](ChatListModel *) { ContactsEngine::instance()->setMemberNickname(Group, Amara, QStringLiteral("Ami")); });
    return changes;
}

// Paints every look with the kept rows and afresh, and compares. A row is kept from its second
// paint on: the third is drawn from its picture.
void compareWithFreshRows(const ChatListViewItem &kept, ChatListModel *model, const QString &step)
{
    AbstractItemViewTooltiper tooltiper;
    ChatListViewItem fresh(&tooltiper);
    fresh.setRowsKept(false);
    for (const Look &look : Looks) {
        const QImage expected = paintLook(fresh, model, look);
        for (int paint = 1; paint <= 3; ++paint) {
            QVERIFY2(paintLook(kept, model, look) == expected,
                     qPrintable(QStringLiteral("%1, dpr %2, state %3, paint %4")
                                    .arg(step)
                                    .arg(look.dpr)
                                    .arg(int(look.state))
                                    .arg(paint)));
        }
    }
}

} // namespace

void TestKeptRows::keptRowsPaintAsFreshRows_data()
{
    QTest::addColumn<int>("change");
    const auto changes = rowChanges();
    for (int i = 0; i < changes.size(); ++i)
        QTest::newRow(qPrintable(changes.at(i).first)) << i;
}

void TestKeptRows::keptRowsPaintAsFreshRows()
{
    // A row kept as a picture gives the pixels a fresh paint gives, in every look, before and
    // after whatever changes what it shows.
    QFETCH(int, change);
    ChatListModel *model = openEveryKind();
    for (const Look &look : Looks)
        paintLook(*m_delegate, model, look);
    compareWithFreshRows(*m_delegate, model, QStringLiteral("before"));
    rowChanges().at(change).second(model);
    F::settle();
    compareWithFreshRows(*m_delegate, model, QStringLiteral("after"));
    // A narrower list.
    AbstractItemViewTooltiper tooltiper;
    ChatListViewItem fresh(&tooltiper);
    fresh.setRowsKept(false);
    const QImage narrow = paintLook(fresh, model, Looks[0], 280);
    for (int paint = 0; paint < 3; ++paint)
        QCOMPARE(paintLook(*m_delegate, model, Looks[0], 280), narrow);
}

void TestKeptRows::keptRowsFollowRandomChanges_data()
{
    QTest::addColumn<uint>("seed");
    for (uint seed : {7u, 2026u, 90210u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestKeptRows::keptRowsFollowRandomChanges()
{
    // Changes in a random order, some undone by later ones (a draft set and cleared, a mute on
    // and off), so that a kept picture may be found again: after each, the kept rows paint as
    // fresh ones.
    QFETCH(uint, seed);
    ChatListModel *model = openEveryKind();
    auto changes = rowChanges();
    changes.append({QStringLiteral("no draft"), [](ChatListModel *m) { m->setDraft(OtherGroup, {}); }});
    changes.append({QStringLiteral("group unmuted"),
                    [](ChatListModel *) { ContactsEngine::instance()->setClusterMute(Group, false); }});
    QRandomGenerator random(seed);
    QString steps;
    for (int step = 0; step < 24; ++step) {
        const auto &change = changes.at(int(random.bounded(uint(changes.size()))));
        steps += change.first + QStringLiteral("; ");
        change.second(model);
        F::settle();
        compareWithFreshRows(*m_delegate, model, steps);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestKeptRows::keptRowsGiveTheirTooltips()
{
    // A row drawn from its picture registers the tooltips of its shortened texts again.
    ChatListModel *model = openEveryKind();
    ClusterInfo info = *ContactsEngine::instance()->clusterInfo(Group, false);
    info.name = QStringLiteral("Class 7B, the science club of the spring term and the summer camp");
    ContactsEngine::instance()->updateCluster(info);
    F::settle();
    AbstractItemViewTooltiper freshTooltips;
    ChatListViewItem fresh(&freshTooltips);
    fresh.setRowsKept(false);
    paintLook(fresh, model, Looks[0]);
    for (int paint = 0; paint < 3; ++paint) // the third from the pictures
        paintLook(*m_delegate, model, Looks[0]);
    const auto areas = [](const AbstractItemViewTooltiper &tooltips, const QModelIndex &index) {
        QStringList shown;
        for (const AbstractItemViewTooltiper::Area &area : tooltips.tooltips(index))
            shown << QStringLiteral("%1,%2 %3x%4 %5")
                         .arg(area.rect.x())
                         .arg(area.rect.y())
                         .arg(area.rect.width())
                         .arg(area.rect.height())
                         .arg(area.text);
        return shown;
    };
    bool anyTooltip = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QCOMPARE(areas(*m_tooltiper, index), areas(freshTooltips, index));
        anyTooltip = anyTooltip || !areas(freshTooltips, index).isEmpty();
    }
    QVERIFY(anyTooltip);
    QVERIFY(!areas(*m_tooltiper, indexOf(model, Group)).isEmpty());
}

QTEST_MAIN(TestKeptRows)
#include "tst_keptrows.moc"
