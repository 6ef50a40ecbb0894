// The title bar of conversation pages and the one-to-one page: elision, ampersands, the
// temporary-session label, the two heights, and the person card on a title click.
#include "EngineFixture.h"
#include "EnglishTexts.h"
#include "MainWindowFixture.h"

#include <KivChat/mainwindow/ChatWidgetHeader.h>
#include <KivChat/mainwindow/FriendChatWidget.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivProfileCards/PersonInfoWidget.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

namespace {

// A private conversation that addSchool() is not relied on to supply: the cases that need its
// record add it themselves as not friendly.
const ClusterID Stranger(2106, ClusterType::Private);

QAbstractButton *titleButton(const ChatWidgetHeader *header)
{
    return header->findChild<QAbstractButton *>();
}

QLabel *temporaryLabel(const ChatWidgetHeader *header)
{
    // The label is known by its English text, so the texts must be installed first or this returns
    // null, which the callers do not test for. Hidden labels are found too, which lets a case
    // check that the label is not visible.
    for (QLabel *label : header->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Temporary session"))
            return label;
    }
    return nullptr;
}

// The elision check works out the expected text itself, so size and weight here must match what
// the header measures with. Another font would cut the text at a different character.
QFont titleFont(const ChatWidgetHeader *header)
{
    QFont font = titleButton(header)->font();
    font.setPixelSize(16);
    font.setWeight(57);
    return font;
}

} // namespace

// Two cases test a header standing alone; the others drive a FriendChatWidget through chatWith and
// read the header it fills. The expected titles and label states come from the engine records set
// up before chatWith.
class TestChatHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void titles_data();
    void titles();
    void headerModes();
    void pageTitleByKind_data();
    void pageTitleByKind();
    void temporaryLabelFollowsTheCluster();
    void titleClickOpensTheCard_data();
    void titleClickOpensTheCard();
    void reEntryWithoutClassroomDoesNothing();
};

// The label's English gives the name the room it has on screen.
void TestChatHeader::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

void TestChatHeader::init()
{
    MainWindowFixture::addSchool();
}

void TestChatHeader::titles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QString>("shown"); // with "..." for the elided text at the room left
    QTest::newRow("short") << "Amara Diallo" << false << "Amara Diallo";
    QTest::newRow("white space simplified") << "  Amara \n Diallo " << false << "Amara Diallo";
    // In button text a single ampersand marks a shortcut key and is not drawn, so it is doubled to
    // show once. title() returns the doubled form.
    QTest::newRow("an ampersand shows once") << "Q&A club" << false << "Q&&A club";
    QTest::newRow("empty: no button") << "" << false << "";
    // The dots stand in for a text that depends on the font of the machine; the case computes the
    // real one.
    QTest::newRow("sixty characters") << QString(60, QLatin1Char('W')) << false << "...";
    QTest::newRow("less room beside the label") << QString(60, QLatin1Char('W')) << true << "...";
}

void TestChatHeader::titles()
{
    QFETCH(QString, title);
    QFETCH(bool, temporary);
    QFETCH(QString, shown);
    ChatWidgetHeader header;
    header.show();
    // The label is set before the title, so the title is cut with the label's room already taken.
    header.setTemporarySessionVisible(temporary);
    header.setTitle(title);
    // The name and the label share 380 pixels. If the label asked for 120, the name would have 260
    // left; without the label it has all 380.
    const int room = 380 - (temporary ? temporaryLabel(&header)->sizeHint().width() : 0);
    if (shown == QLatin1String("..."))
        shown = QFontMetrics(titleFont(&header)).elidedText(title, Qt::ElideRight, room);
    QCOMPARE(header.title(), shown);
    QCOMPARE(titleButton(&header)->isVisible(), !shown.isEmpty());
    // Guards the computed expectation: the title must really have been cut, ending in the
    // one-character ellipsis, and must fit the room. Without this, a text that was never elided
    // could match itself.
    if (title.size() == 60) {
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(titleFont(&header)).horizontalAdvance(shown) <= room);
    }
    header.setTitleToolTip(QStringLiteral("R&D"));
    QCOMPARE(header.titleToolTip(), QStringLiteral("R&&D"));
}

void TestChatHeader::headerModes()
{
    ChatWidgetHeader header;
    QCOMPARE(header.height(), 60);
    header.setHeaderMode(ChatWidgetHeader::Short);
    QCOMPARE(header.height(), 42);
    QCOMPARE(header.layout()->contentsMargins(), QMargins(22, 19, 0, 6));
    QCOMPARE(header.layout()->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // A value that is neither mode used here must change nothing. It is tried while the header is
    // short, so falling back to the tall default would show as 60 instead of 42.
    header.setHeaderMode(7);
    QCOMPARE(header.height(), 42);
    header.setHeaderMode(ChatWidgetHeader::Tall);
    QCOMPARE(header.height(), 60);
    QCOMPARE(header.layout()->contentsMargins(), QMargins(22, 5, 0, 6));
}

void TestChatHeader::pageTitleByKind_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("knownUser");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("a friend") << Friend << true << "Amara Diallo" << false;
    // The conversation itself is added with an empty name, so the title expected here is the name
    // of its other member, Peer.
    QTest::newRow("someone who is no friend") << Stranger << true << "Amara Diallo" << true;
    QTest::newRow("a teacher of the school") << SchoolTeacher << true << "Lukas Brandt" << true;
    // With no name to show, the title button is hidden, yet the temporary label must still appear:
    // it does not depend on the person being known.
    QTest::newRow("a teacher the engine does not know")
        << ClusterID(2999, ClusterType::SchoolTeacher) << false << "" << true;
    QTest::newRow("the questionnaire") << Questionnaire << true << "Weekly survey" << false;
}

void TestChatHeader::pageTitleByKind()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, knownUser);
    QFETCH(QString, title);
    QFETCH(bool, temporary);
    Q_UNUSED(knownUser)
    addConversation(Stranger, QString(), 0, false, {{EngineFixture::MyUid, 0}, {Peer, 0}});
    // Set for all rows, though just the questionnaire takes its title from the survey. It must be
    // in place before chatWith, which is when the title is read back.
    SurveyManager::instance()->setSurvey(QStringLiteral("Weekly survey"), QString(), 0, 0);
    FriendChatWidget page;
    page.show();
    page.chatWith(id, false);
    QCOMPARE(page.header()->title(), title);
    QCOMPARE(titleButton(page.header())->isVisible(), !title.isEmpty());
    QCOMPARE(temporaryLabel(page.header())->isVisible(), temporary);
    QCOMPARE(page.clusterId(), id);
}

void TestChatHeader::temporaryLabelFollowsTheCluster()
{
    addConversation(Stranger, QString(), 0, false, {{EngineFixture::MyUid, 0}, {Peer, 0}});
    FriendChatWidget page;
    page.show();
    page.chatWith(Stranger, false);
    QVERIFY(temporaryLabel(page.header())->isVisible());
    // An update of other conversations changes nothing.
    ClusterInfo other = *ContactsEngine::instance()->clusterInfo(Friend, false);
    // other is a copy, so the engine and the page learn of the change only through updateCluster.
    // The dereference above needs a record for Friend, which init() supplies.
    other.isFriendly = false;
    ContactsEngine::instance()->updateCluster(other);
    QVERIFY(temporaryLabel(page.header())->isVisible());
    ClusterInfo befriended = *ContactsEngine::instance()->clusterInfo(Stranger, false);
    befriended.isFriendly = true;
    ContactsEngine::instance()->updateCluster(befriended);
    // The label goes without another chatWith, so the page has to follow cluster updates while it
    // is open.
    QVERIFY(!temporaryLabel(page.header())->isVisible());
}

void TestChatHeader::titleClickOpensTheCard_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<QList<quint64>>("cards");
    QTest::newRow("a friend: the friend's card") << Friend << QList<quint64>{Peer};
    // Here the card's number is the conversation's own id, 2102. For a friend it is the other
    // member's id, Peer, and not the id of the conversation.
    QTest::newRow("a teacher of the school: the conversation's id") << SchoolTeacher << QList<quint64>{2102};
    QTest::newRow("the questionnaire: none") << Questionnaire << QList<quint64>();
}

void TestChatHeader::titleClickOpensTheCard()
{
    QFETCH(ClusterID, id);
    QFETCH(QList<quint64>, cards);
    SurveyManager::instance()->setSurvey(QStringLiteral("Weekly survey"), QString(), 0, 0);
    FriendChatWidget page;
    page.show();
    page.chatWith(id, false);
    titleButton(page.header())->click();
    // Collects the first argument of each recorded call. Comparing whole lists also catches a
    // second card from one click, or a card where the questionnaire expects none.
    QList<quint64> shown;
    for (const EngineCall &call : PersonInfoWidget::recorder().calls(QStringLiteral("showFloatWidget")))
        shown << call.args.first().toULongLong();
    QCOMPARE(shown, cards);
}

void TestChatHeader::reEntryWithoutClassroomDoesNothing()
{
    FriendChatWidget page;
    page.chatWith(Friend, false);
    // A marker no engine record holds: if reChatWith filled the header again, the friend's name
    // would overwrite it.
    page.header()->setTitle(QStringLiteral("kept"));
    page.reChatWith(Friend, false);
    QCOMPARE(page.header()->title(), QStringLiteral("kept"));
    QCOMPARE(page.clusterId(), Friend);
}

QTEST_MAIN(TestChatHeader)
#include "tst_chatheader.moc"
