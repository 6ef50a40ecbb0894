// The micro-lecture invitation card: what it reads and shows, the join-status request with one
// request at a time, the service's answers, the invitation panel's dialog and the collection page
// it leads to, and a row or view that goes while the dialog is open.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "MessageItemsFixture.h"
#include "ModalAnswerer.h"
#include "PaintRecorder.h"

#include <KivChat/textitems/ChatMessageMicrolectureInviteItem.h>
#include <KivChat/textitems/MicrolectureJoinPanel.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// The same number stands as cid in the page address below, so the two must change together.
constexpr quint64 Collection = 6600;
const QString CollectionPage = QStringLiteral("/client/pages/microlecture/im/#/failarmy?cid=6600&isInvite=1");

// The pages' panel as the card sees it: a widget with accept(). A press accepts when the reader
// may enter, or joins first when they may join; any other status refuses.
class FakeJoinPanel : public QWidget
{
    Q_OBJECT
public:
    FakeJoinPanel(quint64 collection, quint64 inviter, int status)
        : collection(collection)
        , inviter(inviter)
        , status(status)
    {
    }

    // A status of MayJoin becomes MayEnter first, so the second condition holds in the same press
    // and accept() is emitted once. Any other status emits nothing and leaves the dialog open.
    void press()
    {
        if (status == MicrolectureJoinPanel::MayJoin)
            status = MicrolectureJoinPanel::MayEnter;
        if (status == MicrolectureJoinPanel::MayEnter)
            emit accept();
    }

    const quint64 collection;
    const quint64 inviter;
    int status;

signals:
    void accept();
};

// What the maker was asked for, panel by panel.
struct Made
{
    quint64 collection = 0;
    quint64 inviter = 0;
    int status = 0;
};

// The invitation's sentence short enough for one line: "<name>: <title>".
class ShortInvitation : public QTranslator
{
public:
    // A translator without a loaded file reports itself empty, and installTranslator() then
    // returns false without announcing a language change.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // A null string means "not translated here", so Qt goes on to the translators installed
        // earlier for all other texts.
        return qstrcmp(sourceText, "ID_ChatMessageMicrolectureInvite_InvitesYouToCreateMicrolecture") == 0
            ? QStringLiteral("%1: %2")
            : QString();
    }
};

ChatMsgPtr inviteMessage(quint64 talker, const QString &title = QStringLiteral("Fractions"))
{
    // QJsonValue has no constructor for quint64, hence the double, which holds 6600 exactly.
    const QJsonObject content{{QStringLiteral("collectionId"), double(Collection)}, {QStringLiteral("title"), title}};
    return message(talker, ChatMsgType::MicrolectureInvite,
                   QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
}

// The reply in the shape the card reads. An errno of 1 is the success case in the tests below; the
// status then decides what the panel offers.
QJsonDocument answer(int errorNo, int status)
{
    return QJsonDocument(QJsonObject{
        {QStringLiteral("error_info"), QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), "x"}}},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("status"), status}}}});
}

} // namespace

// A typical test sets the server's reply, queues a dialog answer, builds a card with make() and
// clicks it. The card stops being clickable while its request runs and becomes clickable again
// once the answer and its dialog are dealt with, so waiting for isClickable() is how tests wait
// for the end.
class TestMicrolectureInviteCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readsTheInvitation_data();
    void readsTheInvitation();
    void paintsCoverTagAndText();
    void oneRequestAtATime();
    void answers_data();
    void answers();
    void dialogOutcomes_data();
    void dialogOutcomes();
    void goneWhileTheDialogIsOpen_data();
    void goneWhileTheDialogIsOpen();
    void noPanelRegistered();

private:
    // The item is held by pointer so that a test can destroy it while its dialog is still open.
    struct Card
    {
        std::unique_ptr<ChatMessageMicrolectureInviteItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
    };
    Card make(quint64 talker, QWidget *view = nullptr);
    bool click(Card &card);

    Rows m_rows;
    ShowArgsTranslator *m_texts = nullptr;
    std::unique_ptr<LoopbackHttpServer> m_server;
    QList<Made> m_made;
};

void TestMicrolectureInviteCard::initTestCase()
{
    m_texts = new ShowArgsTranslator;
}

void TestMicrolectureInviteCard::cleanupTestCase()
{
    delete m_texts;
}

// Each test gets a server of its own, so replies set by one test can't reach the next. The server
// must exist before the engine's base addresses are set, as they are taken from it.
void TestMicrolectureInviteCard::init()
{
    m_rows.start();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    m_made.clear();
    // The maker notes its arguments before it builds the panel, so m_made also tells how many
    // panels were asked for. It captures this, which is why cleanup() replaces it with an empty
    // one.
    MicrolectureJoinPanel::setMaker([this](quint64 collection, quint64 inviter, int status) -> QWidget * {
        m_made.append({collection, inviter, status});
        return new FakeJoinPanel(collection, inviter, status);
    });
}

void TestMicrolectureInviteCard::cleanup()
{
    MicrolectureJoinPanel::setMaker({});
    m_server.reset();
    m_rows.stop();
}

// The height depends on the item, so the item is measured at the fixed width with height 0 first,
// and the real option is built from the result. The view becomes the option's widget, over which
// the card is expected to open its dialog; it stays owned by the caller.
TestMicrolectureInviteCard::Card TestMicrolectureInviteCard::make(quint64 talker, QWidget *view)
{
    Card card;
    card.item = std::make_unique<ChatMessageMicrolectureInviteItem>(inviteMessage(talker), m_rows.model());
    card.index = m_rows.add(false);
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    card.option.widget = view;
    return card;
}

// A left click in the middle of the card.
bool TestMicrolectureInviteCard::click(Card &card)
{
    // The probe has the same message and the card's 214 by 180 content size, so its bubble lies
    // where the card's does and its centre is a point on the card.
    const ProbeItem probe(card.item->constChatMessage(), m_rows.model(), ChatMessageItem::ItemType::MicrolectureInvite,
                          QSize(214, 180));
    const QPoint at = probe.bubble(card.option, card.index).center();
    // The release alone is sent, without a press before it. On a release the left button is the
    // one that changed, and no button is held any more.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return card.item->processEvent(&release, m_rows.model(), card.option, card.index);
}

void TestMicrolectureInviteCard::readsTheInvitation_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<QString>("strTalker");
    QTest::addColumn<QString>("shownName");

    QTest::newRow("ten characters, whole") << Teacher << QString() << TeacherName;
    // Names are cut to ten characters plus three dots. "Abcdefghijk" in the next row has eleven
    // and loses its last one; "%2 and %1" has nine and stays whole.
    QTest::newRow("longer: cut after ten") << LongNamed << QString() << LongName.left(10) + "...";
    QTest::newRow("unknown sender: the message's name") << quint64(999) << "Abcdefghijk" << "Abcdefghij...";
    QTest::newRow("a name that looks like a place") << quint64(999) << "%2 and %1" << "%2 and %1";
}

void TestMicrolectureInviteCard::readsTheInvitation()
{
    QFETCH(quint64, talker);
    QFETCH(QString, strTalker);
    QFETCH(QString, shownName);

    ChatMsgPtr msg = inviteMessage(talker, QStringLiteral("Fractions"));
    msg->setStrTalker(strTalker);
    ChatMessageMicrolectureInviteItem item(msg, m_rows.model());
    QCOMPARE(int(item.type()), int(ChatMessageItem::ItemType::MicrolectureInvite));
    QCOMPARE(item.collectionId(), Collection);
    QCOMPARE(item.title(), QStringLiteral("Fractions"));
    // The two-argument arg() fills both places in one pass, so a name reading "%2 and %1" is not
    // filled in again, as it would be by chained calls. %3 has no argument and stays in the
    // expected text.
    const QString text = QStringLiteral("ID_ChatMessageMicrolectureInvite_InvitesYouToCreateMicrolecture %1 %2 %3")
                             .arg(shownName, QStringLiteral("Fractions"));
    QCOMPARE(item.invitationText(), text);
    QVERIFY(item.isClickable());

    const QModelIndex index = m_rows.add(false);
    const ProbeItem probe(msg, m_rows.model(), ChatMessageItem::ItemType::MicrolectureInvite, QSize(214, 180));
    QCOMPARE(item.sizeHint(optionFor(QRect(0, 0, Width, 0)), index),
             probe.sizeHint(optionFor(QRect(0, 0, Width, 0)), index));
}

void TestMicrolectureInviteCard::paintsCoverTagAndText()
{
    ShortInvitation shortText;
    QCoreApplication::installTranslator(&shortText);
    ChatMessageMicrolectureInviteItem item(inviteMessage(Teacher), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    const std::unique_ptr<PaintRecorder> painted = record(&item, index);
    // The short sentence fits one line and so is drawn as a single run. Comparing the whole list
    // also shows that nothing else on the card is painted as text.
    QCOMPARE(painted->textStrings(), QStringList{TeacherName + ": Fractions"});
    QCoreApplication::removeTranslator(&shortText);
    // The tag is always drawn, at the default cover's top-right corner.
    const Painted image = paintRow(&item, index);
    const ProbeItem probe(inviteMessage(Teacher), m_rows.model(), ChatMessageItem::ItemType::MicrolectureInvite,
                          QSize(214, 180));
    const QRect card = probe.bubble(image.option, index);
    QVERIFY(!item.hasCover());
    // The search covers 54 by 14 pixels near the top-right corner: a card whose right() is 213 is
    // searched from x 153 to 206. One pixel of the tag's colour is enough to pass.
    QVERIFY(!colourBounds(image.image, QColor(0x00, 0x92, 0x65), QRect(card.right() - 60, card.top() + 6, 54, 14))
                 .isEmpty());
}

void TestMicrolectureInviteCard::oneRequestAtATime()
{
    // The reply is held back, so the first request is still running when the second click comes.
    m_server->holdPath(ChatMessageMicrolectureInviteItem::JoinStatusPath);
    Card card = make(Teacher);
    QVERIFY(click(card));
    QVERIFY(!card.item->isClickable());
    // The second click is still reported as handled although it must not send anything.
    QVERIFY(click(card));
    QTRY_COMPARE(m_server->requestsTo(ChatMessageMicrolectureInviteItem::JoinStatusPath).size(), 1);
    // The check above passes as soon as one request has arrived; the pause gives a wrongly sent
    // second one time to show up.
    QTest::qWait(50);
    const QList<LoopbackHttpRequest> requests = m_server->requestsTo(ChatMessageMicrolectureInviteItem::JoinStatusPath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().form.value(QStringLiteral("UID")), QString::number(EngineFixture::MyUid));
    QCOMPARE(requests.first().form.value(QStringLiteral("collectionId")), QString::number(Collection));
    QCOMPARE(requests.first().form.value(QStringLiteral("authorUid")), QString::number(Teacher));
}

void TestMicrolectureInviteCard::answers_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("panelStatus"); // 0: no dialog
    QTest::addColumn<QString>("popup");

    const QString cancelled = QStringLiteral("ID_microlecturejoin_CollaboratorPermissionHasBeenCancelled %1 %2 %3");
    QTest::newRow("may join") << Teacher << 200 << answer(1, 1).toJson() << 1 << QString();
    QTest::newRow("may enter") << Teacher << 200 << answer(1, 2).toJson() << 2 << QString();
    QTest::newRow("status the panel refuses") << Teacher << 200 << answer(1, 3).toJson() << 3 << QString();
    // For the reader's own invitation the panel gets status 2 whatever the service says, 1 here
    // and 3 in the next row.
    QTest::newRow("one's own: enters") << EngineFixture::MyUid << 200 << answer(1, 1).toJson() << 2 << QString();
    QTest::newRow("one's own, refused") << EngineFixture::MyUid << 200 << answer(1, 3).toJson() << 2 << QString();
    // Of the failures only errno 4005 is told to the user; the rows after it expect neither a
    // dialog nor a pop-up.
    QTest::newRow("permission cancelled") << Teacher << 200 << answer(4005, 1).toJson() << 0 << cancelled;
    QTest::newRow("other error") << Teacher << 200 << answer(40001, 1).toJson() << 0 << QString();
    QTest::newRow("server down") << Teacher << 503 << QByteArray() << 0 << QString();
    QTest::newRow("not JSON") << Teacher << 200 << QByteArray("<html>") << 0 << QString();
    QTest::newRow("errno as text") << Teacher << 200
                                   << QByteArray("{\"error_info\":{\"errno\":\"1\"},\"data\":{\"status\":1}}") << 0
                                   << QString();
}

void TestMicrolectureInviteCard::answers()
{
    QFETCH(quint64, talker);
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(int, panelStatus);
    QFETCH(QString, popup);

    const QString path = ChatMessageMicrolectureInviteItem::JoinStatusPath;
    if (httpStatus == 200)
        m_server->setReply(path, body);
    else
        m_server->failPath(path, httpStatus);
    ModalAnswerer modal; // every dialog rejected
    QSignalSpy pages(ImSignalObject::instance(), &ImSignalObject::showMicrolecture);
    Card card = make(talker);
    QVERIFY(click(card));
    // The click has already made the card unclickable, so this can't pass before the answer was
    // handled. The rows with a failure also check here that the card can be used again.
    QTRY_VERIFY(card.item->isClickable());

    const QList<KivModal::Asked> dialogs = modal.asked(KivModal::Kind::Dialog);
    QCOMPARE(dialogs.size(), panelStatus ? 1 : 0);
    QCOMPARE(m_made.size(), panelStatus ? 1 : 0);
    if (panelStatus) {
        QCOMPARE(dialogs.first().title, QStringLiteral("ID_ChatMessageMicrolectureInvite_Microlecture %1 %2 %3"));
        QCOMPARE(m_made.first().collection, Collection);
        QCOMPARE(m_made.first().inviter, talker);
        QCOMPARE(m_made.first().status, panelStatus);
    }
    QStringList popups;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        popups << shown.text;
    QCOMPARE(popups, popup.isEmpty() ? QStringList() : QStringList{popup});
    QCOMPARE(pages.size(), 0);
}

void TestMicrolectureInviteCard::dialogOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("press"); // the user presses the panel's button; else closes the dialog
    QTest::addColumn<bool>("joined");
    QTest::addColumn<bool>("opens");

    QTest::newRow("joins, then the page a second later") << 1 << true << true << true;
    QTest::newRow("enters at once") << 2 << true << false << true;
    QTest::newRow("refused: stays open until closed") << 3 << true << false << false;
    QTest::newRow("closed") << 1 << false << false << false;
}

void TestMicrolectureInviteCard::dialogOutcomes()
{
    QFETCH(int, status);
    QFETCH(bool, press);
    QFETCH(bool, joined);
    QFETCH(bool, opens);

    m_server->setReply(ChatMessageMicrolectureInviteItem::JoinStatusPath, answer(1, status));
    ModalAnswerer modal;
    bool acceptedLater = false;
    // This runs in place of the dialog's own loop, so it has to deliver the pending events itself
    // before it reads the result.
    modal.answerDialog([press, &acceptedLater](QDialog *dialog) {
        auto *panel = dialog->findChild<FakeJoinPanel *>();
        if (!panel || !press)
            return int(QDialog::Rejected);
        panel->press();
        // The dialog closes on a later turn, after the panel's own click.
        acceptedLater = dialog->result() == QDialog::Rejected;
        QCoreApplication::processEvents();
        return dialog->result();
    });
    QSignalSpy pages(ImSignalObject::instance(), &ImSignalObject::showMicrolecture);
    Card card = make(Teacher);
    QVERIFY(click(card));
    QTRY_VERIFY(card.item->isClickable());
    // The clock starts only after the card is clickable again, a little after the delay began. The
    // limit below is therefore 900 ms and not a full second.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(modal.asked(KivModal::Kind::Dialog).size(), 1);
    QVERIFY(acceptedLater || !press);

    QStringList popups;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        popups << shown.text;
    QCOMPARE(popups, joined ? QStringList{"ID_ChatMessageMicrolectureInvite_JoinSucc %1 %2 %3"} : QStringList());
    if (joined) {
        QCOMPARE(pages.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(pages.size(), 1, 3000);
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    } else {
        // A page opened at once has been announced by now. Where none may open, 50 ms are left for
        // a wrong one to appear.
        QTest::qWait(opens ? 0 : 50);
        QCOMPARE(pages.size(), opens ? 1 : 0);
    }
    if (opens) {
        QCOMPARE(pages.first().at(0).toString(), CollectionPage);
        QCOMPARE(pages.first().at(1).toInt(), 0);
    }
}

void TestMicrolectureInviteCard::goneWhileTheDialogIsOpen_data()
{
    QTest::addColumn<bool>("rowGoes");
    QTest::addColumn<bool>("viewGoes");
    QTest::addColumn<int>("status");

    QTest::newRow("the row, after joining") << true << false << 1;
    QTest::newRow("the row, entering") << true << false << 2;
    QTest::newRow("the view, entering") << false << true << 2;
    QTest::newRow("the view, after joining: the pop-up over the screen") << false << true << 1;
    QTest::newRow("both") << true << true << 1;
}

void TestMicrolectureInviteCard::goneWhileTheDialogIsOpen()
{
    QFETCH(bool, rowGoes);
    QFETCH(bool, viewGoes);
    QFETCH(int, status);

    m_server->setReply(ChatMessageMicrolectureInviteItem::JoinStatusPath, answer(1, status));
    // On the heap, because the dialog's answer may delete it; the end of the test deletes it
    // otherwise.
    auto *view = new QWidget;
    Card card = make(Teacher, view);
    ModalAnswerer modal;
    bool overTheView = false;
    modal.answerDialog([&](QDialog *dialog) {
        // Compared before anything is deleted, since neither pointer may be used afterwards.
        overTheView = dialog->parentWidget() == view;
        // The conversation is closed while the user reads the panel, then the user accepts.
        if (auto *panel = dialog->findChild<FakeJoinPanel *>())
            panel->press();
        if (rowGoes)
            card.item.reset();
        // The dialog is a child of the view and goes with it, so the answer is a constant and not
        // read from the dialog.
        if (viewGoes)
            delete view;
        return int(QDialog::Accepted);
    });
    QSignalSpy pages(ImSignalObject::instance(), &ImSignalObject::showMicrolecture);
    QVERIFY(click(card));
    // The item may be gone by now, so the test waits for the dialog's record instead of
    // isClickable().
    QTRY_COMPARE(modal.asked(KivModal::Kind::Dialog).size(), 1);
    QVERIFY(overTheView);
    QTest::qWait(1200); // past the delayed page
    if (rowGoes) {
        QCOMPARE(pages.size(), 0);
    } else {
        QVERIFY(card.item->isClickable());
        QCOMPARE(pages.size(), 1);
    }
    const QList<SimpleMessagePopup::Shown> popups = SimpleMessagePopup::shown();
    // The pop-up needs a living row and a fresh join, which leaves one row of the data: the view
    // gone with status 1. There it has no parent.
    QCOMPARE(popups.size(), !rowGoes && status == 1 ? 1 : 0);
    if (!popups.isEmpty())
        QCOMPARE(popups.first().parent.data(), viewGoes ? nullptr : view);
    if (!viewGoes)
        delete view;
}

void TestMicrolectureInviteCard::noPanelRegistered()
{
    MicrolectureJoinPanel::setMaker({});
    QVERIFY(!MicrolectureJoinPanel::hasMaker());
    // Status 2 would open the dialog if a maker were set, so its absence here is due to the
    // missing maker alone.
    m_server->setReply(ChatMessageMicrolectureInviteItem::JoinStatusPath, answer(1, 2));
    LogCapture log;
    ModalAnswerer modal;
    QSignalSpy pages(ImSignalObject::instance(), &ImSignalObject::showMicrolecture);
    Card card = make(Teacher);
    QVERIFY(click(card));
    QTRY_VERIFY(card.item->isClickable());
    QVERIFY(modal.asked(KivModal::Kind::Dialog).isEmpty());
    QCOMPARE(pages.size(), 0);
    const QList<LogCapture::Record> warnings = log.records(QtWarningMsg);
    QCOMPARE(warnings.size(), 1);
    // The warning has to name the collection, 6600.
    QVERIFY(warnings.first().message.contains(QString::number(Collection)));
}

// Widgets need the application object this main() creates. The moc output is included below
// because classes with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestMicrolectureInviteCard)
#include "tst_microlectureinvitecard.moc"
