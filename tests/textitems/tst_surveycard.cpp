// The questionnaire card: what it reads from the questionnaire manager, the openid, the address
// the button opens, the picture.
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"
#include "UrlCapture.h"

#include <KivChat/textitems/ChatMessageSurveyItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivSettings.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QUrlQuery>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// init() stores this in the settings, and the fallback rows build their expected addresses from
// it.
const QString Default = QStringLiteral("https://survey.test/default");

// The content is empty because the card's title, button text, address and picture id come from
// SurveyManager::setCard(), not from the message.
ChatMsgPtr surveyMessage()
{
    return message(Teacher, ChatMsgType::Survey, QString());
}

} // namespace

// What the card shows depends on shared singletons: the settings, the questionnaire manager and
// the user's uid. A test sets the ones it needs before it builds an item or clicks.
class TestSurveyCard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openIds_data();
    void openIds();
    void buttonOpensTheAddress_data();
    void buttonOpensTheAddress();
    void pictureAndTexts_data();
    void pictureAndTexts();
    void pictureFollowsItsFile();

private:
    // A click at a point of the card, from its top-left; what the browser was asked to open.
    QList<QUrl> clickAt(const QPoint &offset);

    Rows m_rows;
};

void TestSurveyCard::init()
{
    m_rows.start();
    // Written again before each data row. The weights 3 and 7 are the ones the expected check
    // characters in openIds_data() are worked out with.
    KivSettings::instance()->setSetting(QStringLiteral("Survey/DefaultAddress"), Default);
    KivSettings::instance()->setSetting(QStringLiteral("Survey/CheckWeightTens"), 3);
    KivSettings::instance()->setSetting(QStringLiteral("Survey/CheckWeightUnits"), 7);
}

void TestSurveyCard::cleanup()
{
    m_rows.stop();
}

QList<QUrl> TestSurveyCard::clickAt(const QPoint &offset)
{
    // A new item for each click, so it sees whatever setCard() and setMe() were given last.
    ChatMessageSurveyItem item(surveyMessage(), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    // The first option has no height and serves only to ask for it; the click is then sent with
    // the real row rectangle.
    const int h = item.sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height();
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, Width, h));
    // A row of the same kind and size has the same bubble.
    const ProbeItem probe(surveyMessage(), m_rows.model(), ChatMessageItem::ItemType::Survey, QSize(216, 217));
    const QRect card = probe.bubble(option, index);
    // Has to exist before the event is sent, or an address opened by the click would not be
    // recorded. The list is read while it is still alive.
    UrlCapture links;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(card.topLeft() + offset), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    item.processEvent(&release, m_rows.model(), option, index);
    return links.opened();
}

void TestSurveyCard::openIds_data()
{
    // Tens and units are the last two decimal digits of the uid, while the uid itself is written
    // in base 32. Thus 31 is the single digit v in base 32 but has two decimal digits, and so gets
    // a check character.
    QTest::addColumn<quint64>("uid");
    QTest::addColumn<QString>("openid");

    // Check character: (tens x 3 + units x 7) mod 32, in base 32.
    QTest::newRow("one digit: no check") << quint64(5) << "5";
    // Zero gives no digits at all, not "0".
    QTest::newRow("zero: empty") << quint64(0) << "";
    QTest::newRow("letters lower-cased, check too") << quint64(31) << "vg"; // 3x3 + 1x7 = 16
    QTest::newRow("check of the tens alone") << quint64(40) << "18c";     // 4x3 = 12
    QTest::newRow("check reduced to one digit") << quint64(1024) << "1002"; // 2x3 + 4x7 = 34
    // 100 is 3x32 + 4, hence 34. Its last two decimal digits are both 0, so the sum is 0 and no
    // character follows.
    QTest::newRow("check digit 0 written as nothing") << quint64(100) << "34";
    // Sixty-four set bits make one digit of four bits, f, and twelve of five, v. The last decimal
    // digits 1 and 5 give 1x3 + 5x7 = 38, which mod 32 is 6.
    QTest::newRow("largest uid") << quint64(18446744073709551615ULL) << "fvvvvvvvvvvvv6"; // 38
}

void TestSurveyCard::openIds()
{
    QFETCH(quint64, uid);
    QFETCH(QString, openid);

    QCOMPARE(ChatMessageSurveyItem::openId(uid), openid);
}

void TestSurveyCard::buttonOpensTheAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened"); // with uid 1024

    // The expected openid 1002 is that of uid 1024, worked out in openIds_data(): 1024 is 100 in
    // base 32, followed by the check 2.
    QTest::newRow("plain") << "https://survey.test/q/77" << "https://survey.test/q/77?openid=1002";
    QTest::newRow("after a query too") << "http://survey.test/q?lang=en" << "http://survey.test/q?lang=en?openid=1002";
    QTest::newRow("none: the default") << QString() << Default + "?openid=1002";
    // An address that is present but has a scheme such as this one is replaced as a whole, with
    // the openid still added to the default.
    QTest::newRow("a file: the default") << "file:///usr/bin/xterm" << Default + "?openid=1002";
    QTest::newRow("another scheme: the default") << "javascript:alert(1)" << Default + "?openid=1002";
}

void TestSurveyCard::buttonOpensTheAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);

    // The openid in the address is made from the current user's uid, so this comes before the
    // click.
    CoreEngine::instance()->setMe(1024, QStringLiteral("Amara"));
    SurveyManager::instance()->setCard(QStringLiteral("Tell us"), QStringLiteral("Start"), address, QString());
    // The button is the bottom 36 px; above it nothing opens.
    QCOMPARE(clickAt(QPoint(100, 217 - 18)), QList<QUrl>{QUrl(opened, QUrl::TolerantMode)});
    // The button starts at 217 - 36 = 181 px from the top. The click at 199 lies inside it, and
    // this one at 177 lies 4 px above it.
    QCOMPARE(clickAt(QPoint(100, 217 - 40)), QList<QUrl>{});
}

void TestSurveyCard::pictureAndTexts_data()
{
    QTest::addColumn<QString>("pictureId");
    QTest::addColumn<QByteArray>("bytes"); // written under the id; empty: no file
    QTest::addColumn<bool>("own");        // the picture drawn is the cached one

    // One solid colour, so that any scaling or cropping of the picture still leaves pure red to
    // look for.
    QImage red(428, 240, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");

    QTest::newRow("cached picture") << "pic-1" << png << true;
    QTest::newRow("no id") << QString() << QByteArray() << false;
    QTest::newRow("missing file") << "pic-2" << QByteArray() << false;
    QTest::newRow("bytes that do not decode") << "pic-3" << QByteArray("not a picture") << false;
}

void TestSurveyCard::pictureAndTexts()
{
    QFETCH(QString, pictureId);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, own);

    // Only rows with bytes write a file. The one named for a missing file has an id with nothing
    // stored under it, which differs from having no id.
    if (!bytes.isEmpty()) {
        const QString path = ChatEngine::instance()->imagePath(pictureId);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    SurveyManager::instance()->setCard(QStringLiteral("Tell us what you think"), QStringLiteral("Start"),
                                       QStringLiteral("https://survey.test/q"), pictureId);
    ChatMessageSurveyItem item(surveyMessage(), m_rows.model());
    QCOMPARE(int(item.type()), int(ChatMessageItem::ItemType::Survey));
    const QModelIndex index = m_rows.add(false);
    const std::unique_ptr<PaintRecorder> painted = record(&item, index);
    const QStringList texts = painted->textStrings();
    // The title has to be recorded as one whole string here. On failure the message lists what was
    // drawn instead.
    QVERIFY2(texts.contains(QStringLiteral("Tell us what you think")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("Start")));

    const Painted image = paintRow(&item, index);
    const ProbeItem probe(surveyMessage(), m_rows.model(), ChatMessageItem::ItemType::Survey, QSize(216, 217));
    const QRect card = probe.bubble(image.option, index);
    // Keeps 20 px away from the left, right and top edges of the card: 176 by 80 px on a card 216
    // wide, well inside the picture.
    const QRect strip(card.left() + 20, card.top() + 20, card.width() - 40, 80);
    // Red there means the cached picture was drawn. In the other rows its absence shows that the
    // built-in one took its place.
    QCOMPARE(colourBounds(image.image, Qt::red, strip).isEmpty(), !own);
}

// The picture is looked for at every paint: one that comes, changes or goes after the row was
// built shows at the next paint.
void TestSurveyCard::pictureFollowsItsFile()
{
    // Only the folder is made now; the file itself is still absent at the first paint.
    const QString path = ChatEngine::instance()->imagePath(QStringLiteral("pic-later"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    SurveyManager::instance()->setCard(QStringLiteral("Tell us"), QStringLiteral("Start"),
                                       QStringLiteral("https://survey.test/q"), QStringLiteral("pic-later"));
    // One item lives through all the paints below. A new one for each step would not show that a
    // built row notices changes to the file.
    ChatMessageSurveyItem item(surveyMessage(), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    // Paints the row afresh at each call, so a result reflects the file as it is at that moment.
    const auto stripHas = [&](const QColor &colour) {
        const Painted image = paintRow(&item, index);
        const ProbeItem probe(surveyMessage(), m_rows.model(), ChatMessageItem::ItemType::Survey, QSize(216, 217));
        const QRect card = probe.bubble(image.option, index);
        return !colourBounds(image.image, colour, QRect(card.left() + 20, card.top() + 20, card.width() - 40, 80))
                    .isEmpty();
    };
    // Names the format outright, so saving does not depend on the path having a suffix. The result
    // is returned so that a failed write stops the test and is not taken for a stale picture.
    const auto write = [&path](const QColor &colour, const QSize &size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(path, "PNG");
    };
    QVERIFY(!stripHas(Qt::red) && !stripHas(Qt::blue)); // not there yet: the built-in picture
    QVERIFY(write(Qt::red, QSize(428, 240)));
    QVERIFY(stripHas(Qt::red));
    QVERIFY(stripHas(Qt::red)); // painted again from what was made
    // Replaces the file under the same id. The dimensions change along with the colour, so what is
    // shown here is a change of both.
    QVERIFY(write(Qt::blue, QSize(214, 120)));
    QVERIFY(stripHas(Qt::blue));
    // A picture already made from the file must not outlive it: the row goes back to the built-in
    // one.
    QVERIFY(QFile::remove(path));
    QVERIFY(!stripHas(Qt::red) && !stripHas(Qt::blue));
}

QTEST_MAIN(TestSurveyCard)
#include "tst_surveycard.moc"
