// The class-notice card: its excerpt, its footer by role and age, its texts and marks, and the
// requests its clicks send.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// Classes in which the user teaches, as owner or by lesson identity, and one the user is not in.
const ClusterID OwnClass(601, ClusterType::Group);
const ClusterID TaughtClass(602, ClusterType::Group);
const ClusterID OtherClass(603, ClusterType::Group);

// The role is expressed by picking a class: classOf() turns it into a cluster id, and the card
// finds out for itself what the user is there. A new value needs a case in classOf() and, unless
// it uses the fixture's class, a class set up in init().
enum class Role { OwnerTeacher, Teacher, Student, Neither };

ClusterID classOf(Role role)
{
    switch (role) {
    case Role::OwnerTeacher:
        return OwnClass;
    case Role::Teacher:
        return TaughtClass;
    case Role::Student:
        return Group; // the fixture's class: the user is a student there
    case Role::Neither:
        return OtherClass;
    }
    // The switch names the four enumerators and has no default; this return serves a value outside
    // them, so that the function returns on every path.
    return Group;
}

// The defaults describe a student's notice to confirm, sent today, with no counts and no
// attachments. A test sets just the fields it is about.
struct Notice
{
    Role role = Role::Student;
    QString text = QStringLiteral("Trip on Friday");
    // Reads the other way round from its name: 0 is a notice to confirm, 1 a read-only notice.
    int isConfirm = 0;
    int confirmNum = 0;
    int total = 0;
    int attachNum = 0;
    // The student's state: 1 is still open, 0 is done, and -1 leaves the key out of the message.
    int hasComplete = -1;
    int daysOld = 0;
};

// Puts the notice together the way the card reads it: texts and counts as JSON in the content, the
// content id and the student's state in the extra, and the role through the class id.
ChatMsgPtr noticeMessage(const Notice &notice)
{
    QJsonObject content{{QStringLiteral("title"), QStringLiteral("Trip")},
                        {QStringLiteral("noticeContent"), notice.text},
                        {QStringLiteral("creatorUid"), QStringLiteral("2002")},
                        {QStringLiteral("isConfirm"), notice.isConfirm},
                        {QStringLiteral("confirmNum"), notice.confirmNum},
                        {QStringLiteral("total"), notice.total},
                        {QStringLiteral("attachNum"), notice.attachNum}};
    ChatMsgPtr msg = message(Teacher, ChatMsgType::ClusterNotice,
                             QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    // The only place where the role enters the message. The class must be known to the contacts
    // engine with the wanted membership, or the card takes the user for neither teacher nor
    // student.
    msg->setClusterID(classOf(notice.role));
    msg->encodeToExtra(QStringLiteral("contentID"), 880021);
    // "No answer yet" is a missing key, not a stored -1, so the card's own handling of the missing
    // key is what gets tested.
    if (notice.hasComplete != -1)
        msg->encodeToExtra(QStringLiteral("hasComplete"), notice.hasComplete);
    // The age is counted back from the engine's clock, not from the system's: daysOld 8 gives a
    // send time exactly eight calendar days before it.
    const QDateTime sent = CoreEngine::instance()->currentDateTime().addDays(-notice.daysOld);
    msg->setTime(uint(sent.toSecsSinceEpoch()));
    return msg;
}

} // namespace

// Lets Role be a column type for QTest::addColumn and QFETCH. It has to stand outside the
// anonymous namespace, because the macro specialises a template of Qt's, and ahead of the first
// use as a column.
Q_DECLARE_METATYPE(Role)

class TestNoticeCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void roleInTheClass_data();
    void roleInTheClass();
    void textIsNormalised_data();
    void textIsNormalised();
    void footerByRoleAndAge_data();
    void footerByRoleAndAge();
    void linesByFooter_data();
    void linesByFooter();
    void heightsOfTheParts_data();
    void heightsOfTheParts();
    void footerTexts_data();
    void footerTexts();
    void viewAllOnlyOnAnElidedCardWithoutFooter_data();
    void viewAllOnlyOnAnElidedCardWithoutFooter();
    void teacherReleases_data();
    void teacherReleases();
    void studentReleasesAnywhereViewTheDetails_data();
    void studentReleasesAnywhereViewTheDetails();
    void onlyTeachersHaveTheMenuAndTheAction();
    void emptyAndMalformedContent_data();
    void emptyAndMalformedContent();

private:
    // What make() hands to a test. The option's rect is the whole row, the bubble is the card
    // inside it, and both are in the same coordinates, so points taken from the bubble can be used
    // as mouse positions.
    struct Card
    {
        // Built on the model of m_rows. Cards are locals of the test functions and so are gone
        // before cleanup() stops the rows.
        std::unique_ptr<ChatMessageClusterNoticeItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        QRect bubble;
    };
    Card make(const Notice &notice);
    // The recorder returned belongs to m_recorder: the next paint() or cleanup() destroys it, so a
    // test must not keep the pointer over either.
    PaintRecorder *paint(Card &card);
    void release(Card &card, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
    // The requests of the card, without the selection bookkeeping every release sends.
    QList<int> actions() const;

    Rows m_rows;
    // Stands in for the translations. The expected texts are therefore ids with their arguments
    // behind them, such as "ID_Cluster_Notice_Confirmed 3/5".
    IdTexts m_texts;
    std::unique_ptr<PaintRecorder> m_recorder;
};

void TestNoticeCard::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestNoticeCard::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

// Runs before every data row, so a test may change the classes freely; roleInTheClass(), for one,
// removes the class it has used.
void TestNoticeCard::init()
{
    m_rows.start();
    auto *contacts = ContactsEngine::instance();
    // The user owns this class but is listed as a student in it. Ownership makes a teacher and the
    // identity makes a student, so both answers are true here.
    contacts->addCluster(ClusterBuilder(OwnClass)
                             .named(QStringLiteral("Class 8A"))
                             .owner(EngineFixture::MyUid)
                             .school(77)
                             .member(EngineFixture::MyUid, ClusterMemberInfo::Student)
                             .member(Student, ClusterMemberInfo::Student));
    // Somebody else owns this class, so the user can be a teacher here by the assistant's identity
    // alone.
    contacts->addCluster(ClusterBuilder(TaughtClass)
                             .named(QStringLiteral("Class 8B"))
                             .owner(Teacher)
                             .school(77)
                             .member(EngineFixture::MyUid, ClusterMemberInfo::AssistantTeacher)
                             .member(Teacher, ClusterMemberInfo::Teacher));
    // The user has no member entry and is not the owner, which makes the role "neither" although
    // the engine does hold the class.
    contacts->addCluster(ClusterBuilder(OtherClass)
                             .named(QStringLiteral("Class 8C"))
                             .owner(Teacher)
                             .school(77)
                             .member(Teacher, ClusterMemberInfo::Teacher));
}

void TestNoticeCard::cleanup()
{
    m_recorder.reset();
    m_rows.stop();
}

// Makes a card as a list row would hold it: the row is added, its height is asked for, and the
// option and the bubble are worked out from that height.
TestNoticeCard::Card TestNoticeCard::make(const Notice &notice)
{
    Card card;
    card.item = std::make_unique<ChatMessageClusterNoticeItem>(noticeMessage(notice), nullptr, m_rows.model());
    card.index = m_rows.add(false);
    // The height is asked for with a rect of height 0, since it is the card that decides it; the
    // option kept for the test is then built with the answer.
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    card.bubble = card.item->getNoticeDetailRect(card.option.rect, card.index);
    paintRow(card.item.get(), card.index); // the row keeps its index from its paint
    // Drops what the row's creation and first paint have requested, so that actions() later shows
    // the effect of the test's own clicks.
    m_rows.model()->clearRequests();
    return card;
}

// Paints the card once more, into a new recorder of the row's size, so texts, fills and pictures
// come from this one pass and not from an earlier one.
PaintRecorder *TestNoticeCard::paint(Card &card)
{
    m_recorder = std::make_unique<PaintRecorder>(QSize(Width, card.option.rect.height()));
    QPainter painter(m_recorder.get());
    card.item->paint(&painter, card.option, card.index);
    return m_recorder.get();
}

// Sends a release without a press before it. The set of held buttons is empty, as it is once the
// last button has come up. A failing QVERIFY in here leaves this helper only; the calling test
// runs on, already marked as failed.
void TestNoticeCard::release(Card &card, const QPoint &pos, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), button, Qt::NoButton, Qt::NoModifier);
    QVERIFY(card.item->processEvent(&event, m_rows.model(), card.option, card.index));
}

// Keeps the order and any repeats of the other requests, so comparing with a list of one role also
// shows that nothing else was sent.
QList<int> TestNoticeCard::actions() const
{
    QList<int> roles = m_rows.model()->roles();
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    return roles;
}

// Teacher and student are separate questions and do not exclude each other: the first row answers
// yes to both, the last one no to both.
void TestNoticeCard::roleInTheClass_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<bool>("student");

    QTest::newRow("owner, whatever the identity") << Role::OwnerTeacher << true << true;
    QTest::newRow("assistant teacher") << Role::Teacher << true << false;
    QTest::newRow("student") << Role::Student << false << true;
    QTest::newRow("not a member") << Role::Neither << false << false;
}

void TestNoticeCard::roleInTheClass()
{
    QFETCH(Role, role);
    QFETCH(bool, teacher);
    QFETCH(bool, student);
    Notice notice;
    notice.role = role;
    Card card = make(notice);
    QCOMPARE(card.item->isTeacher(), teacher);
    QCOMPARE(card.item->isStudent(), student);

    // The role is decided afresh: a class the engine no longer holds makes the user neither.
    ContactsEngine::instance()->removeCluster(classOf(role));
    QVERIFY(!card.item->isTeacher());
    QVERIFY(!card.item->isStudent());
}

// The card has two forms of the text: the normalised one, in which a run of line breaks becomes
// one and breaks at the ends go, and the excerpt that is made for showing.
void TestNoticeCard::textIsNormalised_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<QString>("excerpt");

    // The two breaks in front and the one at the end disappear, and the three between A and B
    // become one, which leaves "A\nB".
    QTest::newRow("runs of breaks, at both ends") << "\n\nA\n\n\nB\n" << "A\nB" << "A\nB";
    QTest::newRow("one break first") << "\nA" << "A" << "A";
    QTest::newRow("plain") << "A B" << "A B" << "A B";
    QTest::newRow("only breaks") << "\n\n\n" << "" << "";
    // The spaces keep the two breaks from being a run, so the normalised text stays as it was; the
    // excerpt alone leaves the blank line out.
    QTest::newRow("blank lines are not shown") << "A\n   \nB" << "A\n   \nB" << "A\nB";
}

void TestNoticeCard::textIsNormalised()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QFETCH(QString, excerpt);
    Notice notice;
    notice.text = text;
    Card card = make(notice);
    QCOMPARE(card.item->noticeContent(), normalised);
    QCOMPARE(card.item->getElideText(), excerpt);
    // Leaving out blank lines does not count as eliding: isElided() stays false although the
    // excerpt is shorter than the text.
    QVERIFY(!card.item->isElided());
}

// A teacher has the footer whatever the kind and age of the notice. For the others a read-only
// notice has none, and a student's notice to confirm loses it with age.
void TestNoticeCard::footerByRoleAndAge_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<bool>("footer");

    QTest::newRow("teacher, old notice") << Role::Teacher << 0 << 30 << true;
    QTest::newRow("teacher, read-only notice") << Role::OwnerTeacher << 1 << 0 << true;
    QTest::newRow("student, to confirm, today") << Role::Student << 0 << 0 << true;
    // The limit of a student's footer: day 7 still has it, day 8 in the next row does not.
    QTest::newRow("student, to confirm, 7 days") << Role::Student << 0 << 7 << true;
    QTest::newRow("student, to confirm, 8 days") << Role::Student << 0 << 8 << false;
    QTest::newRow("student, read-only notice") << Role::Student << 1 << 0 << false;
    QTest::newRow("neither, to confirm") << Role::Neither << 0 << 1 << true;
    QTest::newRow("neither, read-only") << Role::Neither << 1 << 1 << false;
}

void TestNoticeCard::footerByRoleAndAge()
{
    QFETCH(Role, role);
    QFETCH(int, isConfirm);
    QFETCH(int, daysOld);
    QFETCH(bool, footer);
    Notice notice;
    notice.role = role;
    notice.isConfirm = isConfirm;
    notice.daysOld = daysOld;
    notice.total = 5;
    notice.confirmNum = 3;
    Card card = make(notice);
    QCOMPARE(card.item->hasFooter(), footer);
    // The footer is either its full 42 high or takes no room at all; the card's width of 320 does
    // not depend on it.
    QCOMPARE(card.item->footerHeight(), footer ? 42 : 0);
    QCOMPARE(card.bubble.width(), 320);

    const QStringList texts = paint(card)->textStrings();
    // The count has one text for notices to confirm and another for read-only ones. Either of them
    // counts as shown, and without a footer neither may be painted.
    const bool countShown = texts.contains(QStringLiteral("ID_Cluster_Notice_Confirmed 3/5"))
        || texts.contains(QStringLiteral("ID_Notice_NoticeReaded 3/5"));
    QCOMPARE(countShown, footer);
    QVERIFY(texts.contains(QStringLiteral("ID_Cluster_Notice_Title_Notice")));
}

// The kind of notice steers the footer here, as the other fields keep their defaults of a
// student's notice from today: 0 gives a footer and room for four lines, 1 gives none and room for
// five.
void TestNoticeCard::linesByFooter_data()
{
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("excerpt");
    QTest::addColumn<bool>("elided");

    const QString six = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix");
    // The dots are added to the last line that is kept, so lines five and six vanish and "four"
    // becomes "four...".
    QTest::newRow("six lines, footer: four") << 0 << six << "one\ntwo\nthree\nfour..." << true;
    QTest::newRow("six lines, no footer: five") << 1 << six << "one\ntwo\nthree\nfour\nfive..." << true;
    // A text that exactly fills the room is shown whole: four lines with a footer here, five
    // without one in the next row.
    QTest::newRow("four lines fit a footer") << 0 << "one\ntwo\nthree\nfour" << "one\ntwo\nthree\nfour" << false;
    QTest::newRow("five lines fit without") << 1 << "a\nb\nc\nd\ne" << "a\nb\nc\nd\ne" << false;
}

void TestNoticeCard::linesByFooter()
{
    QFETCH(int, isConfirm);
    QFETCH(QString, text);
    QFETCH(QString, excerpt);
    QFETCH(bool, elided);
    Notice notice;
    notice.isConfirm = isConfirm;
    notice.text = text;
    Card card = make(notice);
    QCOMPARE(card.item->getElideText(), excerpt);
    QCOMPARE(card.item->isElided(), elided);
}

// The attachment line adds a different height in each of the three layouts: 22 above a footer, 15
// without one, and 29 without one when the text is elided.
void TestNoticeCard::heightsOfTheParts_data()
{
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("attachmentLine");
    QTest::addColumn<int>("withoutText");

    const QString six = QStringLiteral("1\n2\n3\n4\n5\n6");
    // What the attachment line adds, and the card's height around an empty excerpt (which is
    // never elided).
    QTest::newRow("footer") << 0 << "x" << 22 << 45 + 18 + 42;
    QTest::newRow("no footer") << 1 << "x" << 15 << 45 + 30;
    // The long text matters for the attachment line only. The last check clears the text, which
    // ends the eliding, so the remaining height is 45 + 30 = 75 as in the row before.
    QTest::newRow("no footer, elided") << 1 << six << 29 << 45 + 30;
}

// Compares two cards that differ in nothing but the attachments, so the height of the text, which
// depends on the font, cancels out.
void TestNoticeCard::heightsOfTheParts()
{
    QFETCH(int, isConfirm);
    QFETCH(QString, text);
    QFETCH(int, attachmentLine);
    QFETCH(int, withoutText);
    Notice notice;
    notice.isConfirm = isConfirm;
    notice.text = text;
    const int plain = make(notice).item->cardSize().height();
    notice.attachNum = 3;
    Card attached = make(notice);
    QCOMPARE(attached.item->cardSize().height() - plain, attachmentLine);
    QCOMPARE(attached.item->getAttachCount(), 3);
    QVERIFY(paint(attached)->textStrings().contains(QStringLiteral("ID_Cluster_Notice_Attachments(3)")));

    // Around an empty excerpt: the heading, the fixed parts of the body and the footer.
    notice.text.clear();
    // Back to no attachments, or their line would be part of the height measured next. With a
    // footer that height is 45 + 18 + 42 = 105.
    notice.attachNum = 0;
    QCOMPARE(make(notice).item->cardSize().height(), withoutText);
}

// For a teacher the action follows from the counts, for a student from hasComplete. The arrow goes
// with an action still to be done, the mark with one that is done.
void TestNoticeCard::footerTexts_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<int>("confirmNum");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("hasComplete");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("action"); // empty: none painted
    QTest::addColumn<bool>("arrow");
    QTest::addColumn<bool>("mark");

    QTest::newRow("teacher, 3/5 to confirm") << Role::OwnerTeacher << 0 << 3 << 5 << -1
                                             << "ID_Cluster_Notice_Confirmed 3/5" << "ID_Notice_RemindUnconfirmed"
                                             << false << false;
    // With equal counts there is nobody left to remind: the action turns into a statement and gets
    // the mark.
    QTest::newRow("teacher, 5/5 confirmed") << Role::Teacher << 0 << 5 << 5 << -1
                                            << "ID_Cluster_Notice_Confirmed 5/5" << "ID_Notice_AllConfirm" << false
                                            << true;
    QTest::newRow("teacher, read-only 2/5") << Role::Teacher << 1 << 2 << 5 << -1 << "ID_Notice_NoticeReaded 2/5"
                                            << "ID_Notice_RemindUnread" << false << false;
    QTest::newRow("teacher, read-only all read") << Role::Teacher << 1 << 4 << 4 << -1
                                                 << "ID_Notice_NoticeReaded 4/4" << "ID_Notice_AllRead" << false
                                                 << true;
    // 0 of 0 is equal too but does not pass for "all confirmed": the count is painted, an action
    // and a mark are not.
    QTest::newRow("teacher, nobody to ask") << Role::Teacher << 0 << 0 << 0 << -1 << "ID_Cluster_Notice_Confirmed 0/0"
                                            << "" << false << false;
    QTest::newRow("student, to confirm") << Role::Student << 0 << 3 << 5 << 1 << "ID_Cluster_Notice_Confirmed 3/5"
                                         << "ID_Cluster_Notice_ToConfirm" << true << false;
    QTest::newRow("student, confirmed") << Role::Student << 0 << 4 << 5 << 0 << "ID_Cluster_Notice_Confirmed 4/5"
                                        << "ID_Cluster_Notice_ConfirmSuccessfully" << false << true;
    // Without an answer the text is the one of a confirmed notice, but the mark is missing; that
    // is what tells it from the row before.
    QTest::newRow("student, no answer yet") << Role::Student << 0 << 4 << 5 << -1
                                            << "ID_Cluster_Notice_Confirmed 4/5"
                                            << "ID_Cluster_Notice_ConfirmSuccessfully" << false << false;
    // The message says 1, still open, yet the card does not offer "to confirm": the state is taken
    // over for a student and for nobody else, as the check of confirmState() at the end shows too.
    QTest::newRow("neither: no state of a student") << Role::Neither << 0 << 1 << 5 << 1
                                                    << "ID_Cluster_Notice_Confirmed 1/5"
                                                    << "ID_Cluster_Notice_ConfirmSuccessfully" << false << false;
}

void TestNoticeCard::footerTexts()
{
    QFETCH(Role, role);
    QFETCH(int, isConfirm);
    QFETCH(int, confirmNum);
    QFETCH(int, total);
    QFETCH(int, hasComplete);
    QFETCH(QString, count);
    QFETCH(QString, action);
    QFETCH(bool, arrow);
    QFETCH(bool, mark);
    Notice notice;
    notice.role = role;
    notice.isConfirm = isConfirm;
    notice.confirmNum = confirmNum;
    notice.total = total;
    notice.hasComplete = hasComplete;
    Card card = make(notice);
    QVERIFY(card.item->hasFooter());
    const PaintRecorder *recorder = paint(card);
    const QStringList texts = recorder->textStrings();
    QVERIFY2(texts.contains(count), qPrintable(texts.join(QLatin1Char('|'))));
    const QStringList actions = {QStringLiteral("ID_Notice_RemindUnconfirmed"), QStringLiteral("ID_Notice_AllConfirm"),
                                 QStringLiteral("ID_Notice_RemindUnread"), QStringLiteral("ID_Notice_AllRead"),
                                 QStringLiteral("ID_Cluster_Notice_ToConfirm"),
                                 QStringLiteral("ID_Cluster_Notice_ConfirmSuccessfully")};
    // Goes through the six possible actions, so a second action next to the expected one fails as
    // well, and an empty expectation means that none may be there.
    for (const QString &text : actions)
        QCOMPARE(texts.contains(text), text == action);
    if (!action.isEmpty())
        QCOMPARE(recorder->find(action).pen, QColor(QStringLiteral("#009265")));

    // Pictures in the footer: the arrow (14 x 14) and the mark (16 x 16).
    const QRectF footer(card.bubble.left(), card.bubble.bottom() - 41, card.bubble.width(), 42);
    // The strip starts at bottom() - 41 because QRect::bottom() is the last row inside the
    // rectangle. For a bubble with top 0 and height 105 it is 104, so the strip runs from 63 over
    // 42 rows down to the edge.
    int arrows = 0;
    int marks = 0;
    // Pictures are told apart by size alone, so those outside the footer are skipped first; one of
    // the same size in the heading must not be counted.
    for (const PaintRecorder::Picture &picture : recorder->pictures()) {
        if (!footer.contains(picture.rect))
            continue;
        arrows += picture.rect.size() == QSizeF(14, 14) ? 1 : 0;
        marks += picture.rect.size() == QSizeF(16, 16) ? 1 : 0;
    }
    QCOMPARE(arrows, arrow ? 1 : 0);
    QCOMPARE(marks, mark ? 1 : 0);
    QCOMPARE(card.item->confirmState(), role == Role::Student ? hasComplete : -1);
}

// The link needs both conditions, an elided text and no footer. The footer can be missing by kind
// (read-only) or by age (8 days).
void TestNoticeCard::viewAllOnlyOnAnElidedCardWithoutFooter_data()
{
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("link");

    const QString six = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix");
    QTest::newRow("read-only, elided") << 1 << 0 << six << true;
    QTest::newRow("8 days old, elided") << 0 << 8 << six << true;
    QTest::newRow("read-only, short") << 1 << 0 << "one line" << false;
    QTest::newRow("footer, elided") << 0 << 1 << six << false;
}

void TestNoticeCard::viewAllOnlyOnAnElidedCardWithoutFooter()
{
    QFETCH(int, isConfirm);
    QFETCH(int, daysOld);
    QFETCH(QString, text);
    QFETCH(bool, link);
    Notice notice;
    notice.isConfirm = isConfirm;
    notice.daysOld = daysOld;
    notice.text = text;
    Card card = make(notice);
    const PaintRecorder *recorder = paint(card);
    QCOMPARE(recorder->textStrings().contains(QStringLiteral("ID_Cluster_Notice_ViewAll")), link);
    if (link) {
        const PaintRecorder::Text shown = recorder->find(QStringLiteral("ID_Cluster_Notice_ViewAll"));
        QCOMPARE(shown.pen, QColor(QStringLiteral("#7488AE")));
        // The link has to end at least 19 above the card's lower edge.
        QVERIFY(shown.rect.bottom() <= card.bubble.bottom() - 19);
        // A student's click on the link opens the details, as anywhere on the card.
        release(card, shown.rect.center().toPoint());
        QCOMPARE(actions(), QList<int>{ChatItemModelRole::ViewNoticeDetailsRole});
    }
}

// Where a teacher releases decides the request. The role is held as an int, the type in which the
// model records it.
void TestNoticeCard::teacherReleases_data()
{
    QTest::addColumn<int>("confirmNum");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("role");

    QTest::newRow("dots") << 3 << 5 << "dots" << int(ChatItemModelRole::ShowMenuRole);
    QTest::newRow("action at 3/5: remind") << 3 << 5 << "action" << int(ChatItemModelRole::RemindStudentNoticeRole);
    QTest::newRow("action at 5/5: details") << 5 << 5 << "action" << int(ChatItemModelRole::ViewNoticeDetailsRole);
    // No action is painted at 0/0, but its rectangle is still reported as visible; a release there
    // opens the details.
    QTest::newRow("action's place at 0/0: details")
        << 0 << 0 << "action" << int(ChatItemModelRole::ViewNoticeDetailsRole);
    QTest::newRow("excerpt: details") << 3 << 5 << "excerpt" << int(ChatItemModelRole::ViewNoticeDetailsRole);
}

void TestNoticeCard::teacherReleases()
{
    QFETCH(int, confirmNum);
    QFETCH(int, total);
    QFETCH(QString, where);
    QFETCH(int, role);
    Notice notice;
    notice.role = Role::OwnerTeacher;
    notice.confirmNum = confirmNum;
    notice.total = total;
    Card card = make(notice);
    // Starts as false, so the rectangle calls have to set it themselves; for the excerpt, which
    // has no such call, the test sets it.
    bool visible = false;
    QPoint at = card.bubble.center();
    if (where == QLatin1String("dots"))
        at = card.item->getMoreButtonRect(visible, card.option.rect, card.index).center();
    else if (where == QLatin1String("action"))
        at = card.item->getActionButtonRect(visible, card.option.rect, card.index).center();
    else
        visible = true;
    QVERIFY(visible);
    QVERIFY(card.bubble.contains(at));
    release(card, at);
    QCOMPARE(actions(), QList<int>{role});
    // The request carries the position of the release along with its role.
    QCOMPARE(m_rows.model()->values.last().toPoint(), at);
}

void TestNoticeCard::studentReleasesAnywhereViewTheDetails_data()
{
    QTest::addColumn<QString>("where");

    QTest::newRow("heading") << "heading";
    QTest::newRow("footer's action") << "action";
    QTest::newRow("top-right corner") << "corner";
}

void TestNoticeCard::studentReleasesAnywhereViewTheDetails()
{
    QFETCH(QString, where);
    Notice notice;
    notice.total = 5;
    notice.confirmNum = 1;
    notice.hasComplete = 1;
    Card card = make(notice);
    QPoint at = card.bubble.topLeft() + QPoint(30, 20);
    // The points are those at which a teacher would hit something else. The corner lies at x 319 -
    // 24 = 295 and y 23 from the bubble's top left, inside the teacher's dots, which cover 288 to
    // 304 and 15 to 31.
    if (where == QLatin1String("action"))
        at = card.bubble.bottomRight() - QPoint(30, 20);
    else if (where == QLatin1String("corner"))
        at = card.bubble.topRight() + QPoint(-24, 23);
    release(card, at);
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::ViewNoticeDetailsRole});

    // Outside the card, nothing; a right click is the base's menu.
    m_rows.model()->clearRequests();
    // A release outside the card still counts as handled, since release() checks the result of
    // processEvent(); it just leads to no action.
    release(card, card.bubble.bottomRight() + QPoint(5, 5));
    QVERIFY(actions().isEmpty());
    release(card, card.bubble.center(), Qt::RightButton);
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::ShowMenuRole});
}

void TestNoticeCard::onlyTeachersHaveTheMenuAndTheAction()
{
    Notice notice;
    notice.total = 5;
    Card student = make(notice);
    // Set to true ahead of both calls, so the false expected after each must have been written by
    // the call.
    bool visible = true;
    QVERIFY(student.item->getMoreButtonRect(visible, student.option.rect, student.index).isNull());
    QVERIFY(!visible);
    visible = true;
    QVERIFY(student.item->getActionButtonRect(visible, student.option.rect, student.index).isNull());
    QVERIFY(!visible);
    // The dots have no text to look for, so they are recognised by a fill in their colour.
    const auto dotsPainted = [this](Card &card) {
        for (const PaintRecorder::Fill &fill : paint(card)->fills()) {
            if (fill.colour == QColor(QStringLiteral("#B2BBC5")))
                return true;
        }
        return false;
    };
    QVERIFY(!dotsPainted(student));

    notice.role = Role::Teacher;
    Card teacher = make(notice);
    // visible is still false from the student's card, so the check after this call proves that it
    // was set.
    const QRect dots = teacher.item->getMoreButtonRect(visible, teacher.option.rect, teacher.index);
    QVERIFY(visible);
    QCOMPARE(dots.size(), QSize(17, 17));
    // The dots start at 320 - 32 = 288 and are 17 wide, which leaves 15 on their right, the same
    // distance as from the top.
    QCOMPARE(dots.topLeft() - teacher.bubble.topLeft(), QPoint(320 - 32, 15));
    QVERIFY(dotsPainted(teacher));
}

// Three ways in which the content yields no usable value: the keys are missing, the whole cannot
// be parsed, or the keys hold values of another type.
void TestNoticeCard::emptyAndMalformedContent_data()
{
    QTest::addColumn<QString>("content");

    QTest::newRow("empty object") << "{}";
    QTest::newRow("not JSON") << "notice: trip";
    QTest::newRow("wrong types") << "{\"noticeContent\":[1],\"total\":\"x\",\"attachNum\":{}}";
}

void TestNoticeCard::emptyAndMalformedContent()
{
    QFETCH(QString, content);
    ChatMsgPtr msg = message(Teacher, ChatMsgType::ClusterNotice, content);
    // Sent now, because the expected height includes the footer and the footer depends on the age;
    // a missing isConfirm reads as a notice to confirm.
    msg->setTime(uint(CoreEngine::instance()->currentDateTime().toSecsSinceEpoch()));
    ChatMessageClusterNoticeItem item(msg, nullptr, m_rows.model());
    QCOMPARE(item.getAttachCount(), 0);
    QCOMPARE(item.cardSize().width(), 320);
    // An empty excerpt has no height: the heading and the footer of a notice to confirm.
    QCOMPARE(item.cardSize().height(), 45 + 18 + 42);
    const QModelIndex index = m_rows.add(false);
    const Painted painted = paintRow(&item, index);
    // Painting must cope with such content as well, not just the measuring above.
    QVERIFY(!painted.image.isNull());
}

QTEST_MAIN(TestNoticeCard)
#include "tst_noticecard.moc"
