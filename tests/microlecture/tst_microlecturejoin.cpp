// The collection invitation panel against the loopback service: the collection's details, who
// invites, the cover with its redirections, and the button by join status with the join
// request and its failures.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "ModalAnswerer.h"

#include <KivChat/microlecture/MicroLectureJoinWidget.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivWidgets/KivElidedLabel.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextFrame>
#include <QtTest>

#include <memory>

namespace {

constexpr quint64 Collection = 31;
// init() registers this user with the engine, which makes Ann an inviter the panel can name. The
// id 7777 in the data rows is never registered and so stands for an unknown one.
constexpr quint64 Ann = 2001;
// The query is part of the key: replies are set and requests are counted under this same string.
const QString JoinPath = QStringLiteral("/api/microlecture.api.php?action=joinCollection");
// The details give covers relative to the web base, which init() sets to the server's address plus
// "/web", so "covers/c.png" is asked for under this path.
const QString CoverPath = QStringLiteral("/web/covers/c.png");

// Wraps data the way the service does, where errno 1 means success; other numbers carry the error
// text "refused". Without data the reply still has an empty data object.
QByteArray serviceReply(int errorNo, const QJsonObject &data = QJsonObject())
{
    return QJsonDocument(QJsonObject{
                             {"error_info", QJsonObject{{"errno", errorNo}, {"error", errorNo == 1 ? "" : "refused"}}},
                             {"data", data},
                         })
        .toJson(QJsonDocument::Compact);
}

// One flat colour, so that scaling cannot change what showsServedCover() samples. PNG keeps it
// exact, and 220, 30, 30 lies well inside the limits tested there.
QByteArray redPicture()
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(220, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString fullText(const MicroLectureJoinWidget &panel, const char *label)
{
    auto *found = panel.findChild<KivElidedLabel *>(QLatin1String(label));
    return found ? found->fullText() : QStringLiteral("<none>");
}

QTextEdit *brief(const MicroLectureJoinWidget &panel)
{
    return panel.findChild<QTextEdit *>(QStringLiteral("label_brief"));
}

QPushButton *button(const MicroLectureJoinWidget &panel)
{
    return panel.findChild<QPushButton *>(QStringLiteral("pushButton"));
}

// Whether the cover shows the service's (red) picture rather than the default one.
bool showsServedCover(const MicroLectureJoinWidget &panel)
{
    const QPixmap cover = panel.findChild<QLabel *>(QStringLiteral("label_cover"))->pixmap(Qt::ReturnByValue);
    if (cover.isNull())
        return false;
    // Samples one point a quarter across and halfway down, which is (16, 18) in a 64 by 36
    // picture, well away from the edges. The limits leave some room around the served 220 and 30
    // for small changes from drawing.
    const QColor colour = cover.toImage().pixelColor(cover.width() / 4, cover.height() / 2);
    return colour.red() > 200 && colour.green() < 60;
}

// Waits with the event loop running, which the panel needs to receive its replies, and returns as
// soon as loading ends. After ten seconds it gives up and returns false, so callers wrap it in
// QVERIFY.
bool settled(const MicroLectureJoinWidget &panel)
{
    return QTest::qWaitFor([&panel]() { return !panel.isLoading(); }, 10000);
}

} // namespace

// Each test sets the server's replies first and only then builds a panel, because building it
// already starts the request for the details. The panel is a local of the test, so it is gone
// before cleanup() takes down the server it talks to. Checks then cover three sides: what the
// panel shows, which requests arrived and which dialogs or toasts appeared.
class TestMicrolectureJoin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theDetailsFillThePanel_data();
    void theDetailsFillThePanel();
    void failedDetailsKeepThePlaceholders_data();
    void failedDetailsKeepThePlaceholders();
    void theCoverFollowsFewRedirections_data();
    void theCoverFollowsFewRedirections();
    void theButtonActsByJoinStatus_data();
    void theButtonActsByJoinStatus();
    void aRefusedJoinLetsTheUserTryAgain_data();
    void aRefusedJoinLetsTheUserTryAgain();
    void theButtonFitsItsTextInTheCorner_data();
    void theButtonFitsItsTextInTheCorner();

private:
    // The details the service gives of the collection.
    void serveDetails(const QJsonObject &data);

    IdTexts m_texts;
    // A new server for each row, so the recorded requests and the prepared replies start empty and
    // the request counts are exact.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ModalAnswerer> m_answers;
};

void TestMicrolectureJoin::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

// The order matters: the server must be listening before its address is known, and both the engine
// and the network helper must have that address before a panel is built. The replies set here are
// the successful defaults; a test replaces just those it is about.
void TestMicrolectureJoin::init()
{
    EngineFixture::reset();
    // The list of shown toasts is static and outlives a row, so an old one would satisfy the wait
    // in the test of refused joins.
    SimpleMessagePopup::clearShown();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    const QString base = m_server->baseUrl().toString();
    // The first address is the web base for covers, the second the base for service calls. Keeping
    // "/web" in only one of them lets cover requests be told apart by path.
    KivEngine::CoreEngine::instance()->setBaseUrls(base + QStringLiteral("/web"), base);
    KivNetworkUtil::instance()->setBaseUrl(m_server->baseUrl());
    EngineFixture::addUser(Ann, QStringLiteral("Ann"));
    m_server->setReply(CoverPath, redPicture(), 200, "image/png");
    m_server->setReply(JoinPath, serviceReply(1));
    serveDetails(QJsonObject{{"title", "Fractions"}, {"intro", ""}, {"cover", ""}, {"authors", QJsonArray()}});
    m_answers = std::make_unique<ModalAnswerer>();
}

// Closes the answerer and the server, then gives the event loop 50 ms to handle what is still
// queued. Objects marked with deleteLater() are then deleted explicitly, so that none of them
// reaches into the next row.
void TestMicrolectureJoin::cleanup()
{
    m_answers.reset();
    m_server.reset();
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMicrolectureJoin::serveDetails(const QJsonObject &data)
{
    m_server->setReply(KivHttpManager::MicroLectureDetailPath, serviceReply(1, data));
}

// The name in the invitation is the inviter's when the engine knows that user, else the first
// author's, here Bo and not Cy, else empty. An empty intro gives the placeholder for the
// description.
void TestMicrolectureJoin::theDetailsFillThePanel_data()
{
    QTest::addColumn<quint64>("inviter");
    QTest::addColumn<QString>("intro");
    QTest::addColumn<QJsonArray>("authors");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("briefText");

    const QString noDescription = QStringLiteral("ID_microlecturejoin_NoDescription");
    QTest::newRow("a known inviter, no description")
        << Ann << "" << QJsonArray() << "ID_microlecturejoin_InvitesYouToCreateMicrolecture(Ann)" << noDescription;
    QTest::newRow("a description")
        << Ann << "Halves and quarters" << QJsonArray()
        << "ID_microlecturejoin_InvitesYouToCreateMicrolecture(Ann)"
        << "ID_microlecturejoin_Description(Halves and quarters)";
    QTest::newRow("an unknown inviter: the first author")
        << quint64(7777) << "" << QJsonArray{QJsonObject{{"NickName", "Bo"}}, QJsonObject{{"NickName", "Cy"}}}
        << "ID_microlecturejoin_InvitesYouToCreateMicrolecture(Bo)" << noDescription;
    QTest::newRow("an unknown inviter, no authors")
        << quint64(7777) << "" << QJsonArray() << "ID_microlecturejoin_InvitesYouToCreateMicrolecture()"
        << noDescription;
    // An author entry without NickName counts as having no name; its UID is not shown in place of
    // it.
    QTest::newRow("an unknown inviter, an author without a name")
        << quint64(7777) << "" << QJsonArray{QJsonObject{{"UID", 5}}}
        << "ID_microlecturejoin_InvitesYouToCreateMicrolecture()" << noDescription;
    QTest::newRow("authors that are no list")
        << quint64(7777) << "" << QJsonArray() << "ID_microlecturejoin_InvitesYouToCreateMicrolecture()"
        << noDescription;
}

void TestMicrolectureJoin::theDetailsFillThePanel()
{
    QFETCH(quint64, inviter);
    QFETCH(QString, intro);
    QFETCH(QJsonArray, authors);
    QFETCH(QString, desc);
    QFETCH(QString, briefText);

    QJsonObject data{{"title", "Fractions"}, {"intro", intro}, {"cover", ""}, {"authors", authors}};
    // The authors column can only hold a list, so this row is recognised by its tag and gets a
    // plain string instead. The tag must keep beginning with "authors that", or the row would
    // silently repeat the one with no authors.
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("authors that")))
        data.insert(QStringLiteral("authors"), QStringLiteral("Bo"));
    serveDetails(data);
    MicroLectureJoinWidget panel(Collection, inviter, 1);
    // Checked before the event loop has run, so no reply can have arrived: these are the texts the
    // panel starts with, while the details are still loading.
    QCOMPARE(fullText(panel, "label_bottom"), QStringLiteral("ID_microlecturejoin_CollaboratorsCanrecordPublishShare"));
    QCOMPARE(brief(panel)->toPlainText(), QStringLiteral("ID_microlecturejoin_NoDescription"));
    QVERIFY(panel.isLoading());
    QVERIFY(settled(panel));

    const QList<LoopbackHttpRequest> asked = m_server->requestsTo(KivHttpManager::MicroLectureDetailPath);
    // One panel asks for the details exactly once.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(fullText(panel, "label_desc"), desc);
    QCOMPARE(fullText(panel, "label_title"), QStringLiteral("Fractions"));
    QTextEdit *box = brief(panel);
    QCOMPARE(box->toPlainText(), briefText);
    // The placeholder is centred upwards and downwards by a top margin on the document's root
    // frame. A real description must have that margin back at 0, or its text would begin partway
    // down the box.
    const qreal topMargin = box->document()->rootFrame()->frameFormat().topMargin();
    const Qt::Alignment alignment = box->document()->firstBlock().blockFormat().alignment();
    if (intro.isEmpty()) {
        // The placeholder sits in the middle of its box.
        QVERIFY(topMargin > 0);
        QCOMPARE(alignment, Qt::Alignment(Qt::AlignCenter));
    } else {
        QCOMPARE(topMargin, 0.0);
        QCOMPARE(alignment, Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    }
    QVERIFY(!showsServedCover(panel));
    QVERIFY(m_answers->asked().isEmpty());
}

// A refusal keeps the service's number, 4005. A reply without errno and one that is not JSON both
// count as number 0, and the network error is 0 throughout, because the transfer itself worked.
void TestMicrolectureJoin::failedDetailsKeepThePlaceholders_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("networkError");
    QTest::addColumn<int>("errorNo");

    QTest::newRow("the service refuses") << "errno" << 0 << 4005;
    QTest::newRow("a reply without errno") << "no-errno" << 0 << 0;
    QTest::newRow("not JSON") << "text" << 0 << 0;
}

void TestMicrolectureJoin::failedDetailsKeepThePlaceholders()
{
    QFETCH(QString, failure);
    QFETCH(int, networkError);
    QFETCH(int, errorNo);

    if (failure == QLatin1String("errno"))
        m_server->setReply(KivHttpManager::MicroLectureDetailPath, serviceReply(errorNo));
    else if (failure == QLatin1String("no-errno"))
        m_server->setReply(KivHttpManager::MicroLectureDetailPath, QByteArray(R"({"data":{"title":"x"}})"));
    else
        m_server->setTextReply(KivHttpManager::MicroLectureDetailPath, QStringLiteral("busy"));
    MicroLectureJoinWidget panel(Collection, Ann, 1);
    QVERIFY(settled(panel));
    const QList<KivModal::Asked> boxes = m_answers->asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.size(), 1);
    // The expected text comes from the same conversion of error pairs into messages, so the test
    // fixes which pair the panel reports and not the wording.
    QCOMPARE(boxes.first().text, KivEngine::WebProxyError::convertGeneralError(networkError, errorNo));
    QCOMPARE(fullText(panel, "label_desc"), QString());
    // The reply without errno does carry a title, "x". It must not appear: data is used only when
    // the service reports success.
    QCOMPARE(fullText(panel, "label_title"), QString());
    QCOMPARE(brief(panel)->toPlainText(), QStringLiteral("ID_microlecturejoin_NoDescription"));
    // The button still works as the status says.
    QTest::mouseClick(button(panel), Qt::LeftButton);
    QTRY_COMPARE(m_server->requestsTo(JoinPath).size(), 1);
}

// A cover behind n redirections takes n + 1 requests, and at most five redirections are followed.
// Five therefore give 6 requests and the picture; with six the last one is not followed, so there
// are still 6 requests but no picture. The values -1 and -2 are not counts but choose the loop and
// the local file.
void TestMicrolectureJoin::theCoverFollowsFewRedirections_data()
{
    QTest::addColumn<int>("redirections");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("served");
    QTest::addColumn<int>("requests");

    QTest::newRow("the cover itself") << 0 << "picture" << true << 1;
    QTest::newRow("after one redirection") << 1 << "picture" << true << 2;
    QTest::newRow("after five") << 5 << "picture" << true << 6;
    QTest::newRow("six are too many") << 6 << "picture" << false << 6;
    QTest::newRow("a redirection loop") << -1 << "picture" << false << 6;
    QTest::newRow("to a local file") << -2 << "picture" << false << 1;
    QTest::newRow("a body that is no picture") << 0 << "text" << false << 1;
    QTest::newRow("a missing cover") << 0 << "missing" << false << 1;
}

void TestMicrolectureJoin::theCoverFollowsFewRedirections()
{
    QFETCH(int, redirections);
    QFETCH(QString, body);
    QFETCH(bool, served);
    QFETCH(int, requests);

    QString first = QStringLiteral("covers/c.png");
    if (redirections > 0) {
        // Builds a chain that ends at the real cover. With 2 redirections hop1 leads to hop2 and
        // hop2 to c.png; with 1, hop1 leads straight to c.png.
        for (int hop = 1; hop <= redirections; ++hop) {
            const QString target = hop == redirections ? CoverPath : QStringLiteral("/web/covers/hop%1.png").arg(hop + 1);
            m_server->redirectPath(QStringLiteral("/web/covers/hop%1.png").arg(hop), target);
        }
        first = QStringLiteral("covers/hop1.png");
    } else if (redirections == -1) {
        // A path leading to itself would never end without the limit; it stops after the same 6
        // requests as a chain that is too long.
        m_server->redirectPath(QStringLiteral("/web/covers/loop.png"), QStringLiteral("/web/covers/loop.png"));
        first = QStringLiteral("covers/loop.png");
    } else if (redirections == -2) {
        // A redirection may only lead to a web address: the file target is not opened, so one
        // request is made and the default cover stays.
        m_server->redirectPath(QStringLiteral("/web/covers/local.png"), QStringLiteral("file:///etc/hostname"));
        first = QStringLiteral("covers/local.png");
    }
    if (body == QLatin1String("text"))
        m_server->setTextReply(CoverPath, QStringLiteral("not a picture"));
    else if (body == QLatin1String("missing"))
        m_server->failPath(CoverPath, 404);
    serveDetails(QJsonObject{{"title", "Fractions"}, {"intro", ""}, {"cover", first}});

    MicroLectureJoinWidget panel(Collection, Ann, 1);
    QVERIFY(settled(panel));
    QCOMPARE(showsServedCover(panel), served);
    // Counts only paths below the cover folder, which leaves out the request for the details.
    int fetched = 0;
    for (const LoopbackHttpRequest &request : m_server->requests())
        fetched += request.path.startsWith(QLatin1String("/web/covers/")) ? 1 : 0;
    QCOMPARE(fetched, requests);
    // A cover that cannot be loaded is no reason to bother the user: the default picture stays and
    // no dialog opens.
    QVERIFY(m_answers->asked().isEmpty());
}

// Status 2 enters at once, and 1 sends a join request first. Any other value, such as 0 or 5,
// still shows the join text, but a click only opens the message about withdrawn rights, without a
// request.
void TestMicrolectureJoin::theButtonActsByJoinStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("joins");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<QString>("box");

    const QString join = QStringLiteral("ID_microlecturejoin_JoinCollection");
    const QString withdrawn = QStringLiteral("ID_microlecturejoin_CollaboratorPermissionHasBeenCancelled");
    QTest::newRow("a collaborator enters") << 2 << "ID_microlecturejoin_EnterCollection" << 0 << 1 << "";
    QTest::newRow("an invitee joins") << 1 << join << 1 << 1 << "";
    QTest::newRow("rights withdrawn") << 0 << join << 0 << 0 << withdrawn;
    QTest::newRow("a status the panel does not know") << 5 << join << 0 << 0 << withdrawn;
}

void TestMicrolectureJoin::theButtonActsByJoinStatus()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(int, joins);
    QFETCH(int, accepted);
    QFETCH(QString, box);

    MicroLectureJoinWidget panel(Collection, Ann, status);
    QSignalSpy accepts(&panel, &MicroLectureJoinWidget::accept);
    QVERIFY(settled(panel));
    QCOMPARE(button(panel)->text(), text);
    QTest::mouseClick(button(panel), Qt::LeftButton);
    QVERIFY(settled(panel));
    QTRY_COMPARE(accepts.size(), accepted);
    // With 0 expected signals the comparison above passes immediately, so this pause gives a wrong
    // late signal time to arrive before the count is checked again.
    QTest::qWait(20);
    QCOMPARE(accepts.size(), accepted);
    const QList<LoopbackHttpRequest> sent = m_server->requestsTo(JoinPath);
    QCOMPARE(sent.size(), joins);
    if (joins > 0) {
        QCOMPARE(sent.first().form.value(QStringLiteral("UID")), QString::number(EngineFixture::MyUid));
        QCOMPARE(sent.first().form.value(QStringLiteral("collectionId")), QString::number(Collection));
        // A successful join moves the panel from status 1 to 2, which is what makes the later
        // click enter directly.
        QCOMPARE(panel.joinStatus(), 2);
    }
    // The text stays what it was, even after a join.
    QCOMPARE(button(panel)->text(), text);
    const QList<KivModal::Asked> boxes = m_answers->asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.isEmpty() ? QString() : boxes.first().text, box);
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    QCOMPARE(MicroLectureJoinWidget::permissionCancelledText(),
             QStringLiteral("ID_microlecturejoin_CollaboratorPermissionHasBeenCancelled"));

    // A joined panel's next click enters without asking the service again.
    if (accepted > 0) {
        QTest::mouseClick(button(panel), Qt::LeftButton);
        // Compared without waiting, because entering needs no reply: the signal is emitted during
        // the click itself.
        QCOMPARE(accepts.size(), accepted + 1);
        QCOMPARE(m_server->requestsTo(JoinPath).size(), joins);
    }
}

// Number 4008 is the one refusal told by a toast; other failures open a dialog. The 500 is an HTTP
// status and not a service number, so it fails the transfer itself.
void TestMicrolectureJoin::aRefusedJoinLetsTheUserTryAgain_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("boxed");

    QTest::newRow("the collection is closed to joins") << "4008" << "ID_microlecturejoin_JoinFailed" << false;
    QTest::newRow("another refusal") << "4005" << "" << true;
    QTest::newRow("the service fails") << "500" << "" << true;
}

void TestMicrolectureJoin::aRefusedJoinLetsTheUserTryAgain()
{
    QFETCH(QString, failure);
    QFETCH(QString, toast);
    QFETCH(bool, boxed);

    if (failure == QLatin1String("500"))
        m_server->failPath(JoinPath, 500);
    else
        m_server->setReply(JoinPath, serviceReply(failure.toInt()));
    MicroLectureJoinWidget panel(Collection, Ann, 1);
    QSignalSpy accepts(&panel, &MicroLectureJoinWidget::accept);
    QVERIFY(settled(panel));
    QTest::mouseClick(button(panel), Qt::LeftButton);
    QTRY_COMPARE(m_server->requestsTo(JoinPath).size(), 1);
    QVERIFY(settled(panel));
    // The end of loading need not mean that the message is already out, so this waits for
    // whichever kind appears first. The checks below then decide whether it was the right one.
    QTRY_VERIFY(!SimpleMessagePopup::shown().isEmpty() || !m_answers->asked().isEmpty());

    QStringList toasts;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        toasts << shown.text;
    // Joining an empty list gives an empty string, so a row without a toast compares with "". Two
    // toasts would be joined by a bar and fail.
    QCOMPARE(toasts.join(QLatin1Char('|')), toast);
    const QList<KivModal::Asked> boxes = m_answers->asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.size(), boxed ? 1 : 0);
    if (failure == QLatin1String("4005"))
        QCOMPARE(boxes.first().text, KivEngine::WebProxyError::convertGeneralError(0, 4005));
    if (failure == QLatin1String("500")) {
        // The transfer failed: the network's error, the service's number unknown.
        QVERIFY(boxes.first().text.startsWith(QLatin1String("ID_WebProxyError_Network")));
    }
    QCOMPARE(accepts.size(), 0);
    // A failed join must leave the status at 1. With any other value the next click would not send
    // a new request.
    QCOMPARE(panel.joinStatus(), 1);

    // The next try may succeed.
    m_server->setReply(JoinPath, serviceReply(1));
    // The same panel is used again, which proves that a failure leaves its button working and its
    // loading state cleared.
    QTest::mouseClick(button(panel), Qt::LeftButton);
    QTRY_COMPARE(accepts.size(), 1);
    QCOMPARE(panel.joinStatus(), 2);
}

void TestMicrolectureJoin::theButtonFitsItsTextInTheCorner_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("join") << 1;
    QTest::newRow("enter") << 2;
}

void TestMicrolectureJoin::theButtonFitsItsTextInTheCorner()
{
    QFETCH(int, status);

    MicroLectureJoinWidget panel(Collection, Ann, status);
    QVERIFY(settled(panel));
    QCOMPARE(panel.size(), QSize(445, 494));
    QPushButton *found = button(panel);
    QFont font = found->font();
    font.setPixelSize(14);
    // Measured with a copy of the font at 14 pixels, the size the button's text is expected to
    // have, plus 32 pixels of room around it. The width thus follows the text and differs between
    // the join and the enter button.
    QCOMPARE(found->width(), QFontMetrics(font).boundingRect(found->text()).width() + 32);
    QCOMPARE(found->height(), 30);
    // QRect::right() is left + width - 1, hence the extra 1. A button 20 pixels from the right
    // edge of a 445 pixel panel ends at 424, and one 10 pixels above the bottom of 494 ends at
    // 483.
    QCOMPARE(found->geometry().right(), 445 - 20 - 1);
    QCOMPARE(found->geometry().bottom(), 494 - 10 - 1);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Checked again once the window is shown, because showing can activate layouts and resize
    // events that would move the button. The geometry is relative to the parent, so the parent
    // must be the panel itself for these numbers to hold.
    QCOMPARE(found->geometry().right(), 445 - 20 - 1);
    QCOMPARE(found->parentWidget(), &panel);
}

QTEST_MAIN(TestMicrolectureJoin)
#include "tst_microlecturejoin.moc"
