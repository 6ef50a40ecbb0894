// The picture row: the size rule, placeholders, the pie, the saved-to-cloud badge, clicks, the
// drag and the copy.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "ModalAnswerer.h"
#include "PaintRecorder.h"

#include <KivChat/common/ChatPictureFolder.h>
#include <KivChat/mediaitems/ChatMessageImageItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivUtils.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// The pixel tests compare these two colours exactly, which works because PNG keeps colours without
// loss.
const QColor Left(200, 30, 30);
const QColor Right(30, 30, 200);

// A picture of that size, its left half in one colour and its right half in another, as PNG.
QByteArray pictureBytes(const QSize &size, const QColor &left = Left, const QColor &right = Right)
{
    // The whole picture takes the right colour first and the left half is painted over it. An odd
    // width therefore gives the extra column to the right half: 213 px would split into 106 and
    // 107.
    QImage image(size, QImage::Format_RGB32);
    image.fill(right);
    // The painter is a temporary that ends with this statement, so nothing is painting on the
    // image any more when it is saved below.
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Creates the missing folders first, because opening a file for writing does not make them. An
// older file at the path is replaced, and a short write counts as failure. The file closes on
// return, so a reader that comes next finds all the bytes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

// A picture message of the class whose picture is kept under fileId.
ChatMsgPtr imageMessage(quint64 talker, const QString &fileId, ChatMsg::SentStatus status = ChatMsg::Sent,
                        int state = 0)
{
    // The content carries the ids that a copy has to hand on: the fixed shareId and the talker as
    // shareUid. copyNamesAnExistingPrivateFile() reads both back from the copied markup, so a
    // change here must be made there too.
    ChatMsgPtr msg = message(
        talker, ChatMsgType::Image,
        QStringLiteral("{\"fileId\":\"%1\",\"shareId\":\"880017\",\"shareUid\":\"%2\"}").arg(fileId).arg(talker),
        status);
    // The state is a set of bits kept in the message's extra data. The pie and badge tests choose
    // their cases with it, and it has to be there before the row is built.
    msg->encodeToExtra(QStringLiteral("transferState"), state);
    return msg;
}

// Puts the bytes where the engine looks for the thumbnail of that id, replacing those of an
// earlier data row. The tests call it before make(), so the row finds the file when it is built
// and measured.
void storeThumbnail(const QString &fileId, const QByteArray &bytes)
{
    QVERIFY(writeFile(ChatEngine::instance()->thumbnailPath(fileId), bytes));
}

} // namespace

// Tests single picture rows without a view. Each test writes its picture file, has make() build,
// measure and paint a row once, then paints it again or sends it mouse events, and reads the
// result from the pixels, the recorded texts or the roles asked of the model.
class TestImageItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sizeRule_data();
    void sizeRule();
    void pictureSitsInItsBox_data();
    void pictureSitsInItsBox();
    void placeholders_data();
    void placeholders();
    void pie_data();
    void pie();
    void badgeAndFoot_data();
    void badgeAndFoot();
    void clicks_data();
    void clicks();
    void dragOnlyForMembers();
    void copyNamesAnExistingPrivateFile();
    void copyOfAMissingPictureIsEmpty();
    void transferErrorsShowNoBox();

private:
    // A row ready for events and painting. It owns its item, so it can be moved but not copied.
    // The option's rectangle starts at (0, 0), so box, mouse positions and pixels of the painted
    // image share one coordinate system.
    struct Row
    {
        std::unique_ptr<ChatMessageImageItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        QRect box; // where the picture is painted
    };
    Row make(const ChatMsgPtr &msg);
    bool send(Row &row, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
              Qt::MouseButtons buttons = Qt::NoButton);
    QImage paint(const Row &row) const;
    QList<int> actions() const;

    // Started and stopped around each test, while the translator and the folder below last for the
    // whole run.
    Rows m_rows;
    IdTexts m_texts;
    QTemporaryDir m_dir;
};

void TestImageItem::initTestCase()
{
    // The badge test expects text ids such as ID_ChatMessage_SavedToCloudDiskRoot among the
    // painted texts, so the translator has to be in place before any row is painted.
    QCoreApplication::installTranslator(&m_texts);
    QVERIFY(m_dir.isValid());
}

void TestImageItem::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestImageItem::init()
{
    m_rows.start();
    // The folder is the same for each test, so files outlive the test that wrote them. Tests that
    // need "pic" therefore write it anew, and the ids "never-fetched" and "gone" must stay unused
    // by any test that stores a file.
    ChatEngine::instance()->setDataDir(m_dir.filePath(QStringLiteral("chat")));
}

void TestImageItem::cleanup()
{
    m_rows.stop();
    // Carries out pending deleteLater() calls now, so that objects released while stopping do not
    // live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds a row in the order a view would: ask for the height at the given width, lay out at that
// height, then paint. Messages must be complete before they come here, since the height is settled
// from what they hold at this point.
TestImageItem::Row TestImageItem::make(const ChatMsgPtr &msg)
{
    Row row;
    row.item = std::make_unique<ChatMessageImageItem>(msg, m_rows.model());
    row.index = m_rows.add(false);
    // Only the width is given; the height of 0 is a blank for the row to fill in by its size hint.
    const int h = row.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), row.index).height();
    row.option = optionFor(QRect(0, 0, Width, h));
    // The box is taken from the final rectangle, because a low bubble is centred in its row and
    // its place depends on the row's height.
    row.box = row.item->getItemSize(row.option.rect, row.index);
    paintRow(row.item.get(), row.index); // the row keeps its index from its paint
    // Whatever building and painting asked of the model is dropped, so actions() later shows only
    // what the test itself set off.
    m_rows.model()->clearRequests();
    return row;
}

// Hands the event straight to the item, as a delegate would, and returns whether the item took it.
// The position is in row coordinates. The option goes along as it stands, so a test may change it
// between two events.
bool TestImageItem::send(Row &row, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                         Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), button, buttons, Qt::NoModifier);
    return row.item->processEvent(&event, m_rows.model(), row.option, row.index);
}

// Paints on a canvas of its own colour, so that a pixel the row leaves untouched can be told from
// the white of the bubble.
QImage TestImageItem::paint(const Row &row) const
{
    QImage image(row.option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(CanvasColour);
    QPainter painter(&image);
    row.item->paint(&painter, row.option, row.index);
    return image;
}

// The roles asked of the model since the last clearRequests(), in their order, without the three
// that only keep track of selection and press. What is left is what the user would notice, so
// clicks() can compare the whole list.
QList<int> TestImageItem::actions() const
{
    QList<int> roles = m_rows.model()->roles();
    for (const int bookkeeping : {ChatItemModelRole::ClearSelectionRole, ChatItemModelRole::PressIndexRole,
                                  ChatItemModelRole::ClearSelectingStateRole})
        roles.removeAll(bookkeeping);
    return roles;
}

// The expected rule: a picture is shrunk to fit 320 x 160, but not so far that its shorter side
// falls below 30 px, and it is never enlarged. The box is cut to 320 x 160 and is at least 30 px
// wide. Rows with a box 100 or 160 px high add 21 px, giving 121 and 181.
void TestImageItem::sizeRule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("picture"); // as kept and painted
    QTest::addColumn<QSize>("box");     // where it is painted, the border not counted
    QTest::addColumn<int>("height");    // of the row, margins included

    QTest::newRow("200 x 100 stays") << pictureBytes(QSize(200, 100)) << QSize(200, 100) << QSize(200, 100) << 121;
    // The height decides: 160 / 480 is a third, and a third of 640 is 213, while fitting the width
    // alone would allow a half.
    QTest::newRow("640 x 480 fits the height")
        << pictureBytes(QSize(640, 480)) << QSize(213, 160) << QSize(213, 160) << 181;
    // A row is as high as an avatar at least; a lower bubble is centred in it, a pixel taller.
    QTest::newRow("1000 x 40 keeps 30 px and is cut")
        << pictureBytes(QSize(1000, 40)) << QSize(750, 30) << QSize(320, 31) << 54;
    // Fitting 160 px of height would leave the width at 6 px, so the width stops at 30: a factor
    // of 0.75, which makes 30 x 750. The box shows 160 px of that height.
    QTest::newRow("40 x 1000 keeps 30 px and is cut")
        << pictureBytes(QSize(40, 1000)) << QSize(30, 750) << QSize(30, 160) << 181;
    // The width is below 30 px already, so the picture is not shrunk at all, although it is far
    // higher than its box.
    QTest::newRow("20 x 500 stays, in the least box")
        << pictureBytes(QSize(20, 500)) << QSize(20, 500) << QSize(30, 160) << 181;
    QTest::newRow("20 x 20 in the least box") << pictureBytes(QSize(20, 20)) << QSize(20, 20) << QSize(30, 31) << 54;
    // A file with content counts as a picture even when it cannot be decoded: the row is no
    // placeholder, its picture has size 0 x 0 and the least box keeps the row usable.
    QTest::newRow("undecodable bytes: an empty least box")
        << QByteArray("\x89PNG\r\n\x1a\n not a picture at all") << QSize(0, 0) << QSize(30, 31) << 54;
}

void TestImageItem::sizeRule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(int, height);

    storeThumbnail(QStringLiteral("pic"), bytes);
    Row row = make(imageMessage(Student, QStringLiteral("pic")));
    QVERIFY(!row.item->isPlaceholder());
    // Picture and box are compared separately because they differ whenever the picture is cut or
    // is smaller than the least box.
    QCOMPARE(row.item->picture().size(), picture);
    QCOMPARE(row.box.size(), box);
    QCOMPARE(row.option.rect.height(), height);
}

// The probes are offsets from two opposite corners of the box, so the right one is negative. The
// strip is kept as 750 x 30 and shown 320 px wide: centred, it loses 215 px on each side, and its
// halves meet at 375 - 215 = 160.
void TestImageItem::pictureSitsInItsBox_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("leftProbe"); // from the box's top-left
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QPoint>("rightProbe"); // from the box's bottom-right
    QTest::addColumn<QColor>("right");

    const QColor bubble(Qt::white);
    // The middle of the 750 px strip: its two halves meet at the box's centre.
    QTest::newRow("long strip: centred and cut")
        << QSize(1000, 40) << QPoint(3, 15) << Left << QPoint(-3, -15) << Right;
    // The 20 px picture sits in a box of 30 x 31. The probe at (2, 2) hits its left half, and the
    // one near the bottom right, at (26, 27), lies past the picture on the bare bubble.
    QTest::newRow("small picture: at the top-left")
        << QSize(20, 20) << QPoint(2, 2) << Left << QPoint(-3, -3) << bubble;
}

void TestImageItem::pictureSitsInItsBox()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, leftProbe);
    QFETCH(QColor, left);
    QFETCH(QPoint, rightProbe);
    QFETCH(QColor, right);

    storeThumbnail(QStringLiteral("pic"), pictureBytes(size));
    const Row row = make(imageMessage(Student, QStringLiteral("pic")));
    const QImage image = paint(row);
    QCOMPARE(image.pixelColor(row.box.topLeft() + leftProbe), left);
    QCOMPARE(image.pixelColor(row.box.bottomRight() + rightProbe), right);
    // Only the strip is wider than 320 px. Three pixels right of the centre its right half must
    // have begun; a strip laid out from its left end would still show the left colour there.
    if (size.width() > 320)
        QCOMPARE(image.pixelColor(row.box.center() + QPoint(3, 0)), Right);
}

// Only an own message that answers another one has a placeholder of its own; a received answer
// uses the common one.
void TestImageItem::placeholders_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("picture");

    QTest::newRow("received") << Student << false << ":/chat/images/chat/image_default.svg";
    QTest::newRow("own") << EngineFixture::MyUid << false << ":/chat/images/chat/image_default.svg";
    QTest::newRow("own answer") << EngineFixture::MyUid << true << ":/chat/images/chat/image_reply_default.svg";
    QTest::newRow("received answer") << Student << true << ":/chat/images/chat/image_default.svg";
}

void TestImageItem::placeholders()
{
    QFETCH(quint64, talker);
    QFETCH(bool, quote);
    QFETCH(QString, picture);

    ChatMsgPtr msg = imageMessage(talker, QStringLiteral("never-fetched"));
    if (quote)
        msg->setQuoteMsgID(storedMessage(Teacher, QStringLiteral("Who has the map?"))->msgID());
    // The quote is set before the row is built, and it points to a message that is really stored,
    // so the row has something to quote.
    Row row = make(msg);
    QVERIFY(row.item->isPlaceholder());
    QCOMPARE(row.item->placeholderPicture(), picture);
    QCOMPARE(row.box.size(), QSize(55, 44));
    // A placeholder is no picture to preview.
    send(row, QEvent::MouseButtonPress, row.box.center());
    // The release is still taken by the row, but it must not ask for a preview. Other roles are
    // not looked at here.
    QVERIFY(send(row, QEvent::MouseButtonRelease, row.box.center()));
    QVERIFY(!actions().contains(ChatItemModelRole::PreviewImageRole));
}

// The total is 360 bytes, so one byte stands for one degree. White, 255, means no pie at that
// point, 128 the pie at half strength and 230 the faint one. A finished upload keeps a sliver left
// of twelve o'clock, hence 128 on the left and 255 on the right.
void TestImageItem::pie_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("progress"); // bytes of 360
    QTest::addColumn<int>("left");        // grey level just left of twelve o'clock
    QTest::addColumn<int>("right");       // grey level just right of it

    const int upload = 0x1 | 0x2;
    QTest::newRow("upload starting: the whole circle at half")
        << int(ChatMsg::Sending) << upload << qint64(0) << 128 << 128;
    QTest::newRow("upload done: a small sector left") << int(ChatMsg::Sending) << upload << qint64(360) << 128 << 255;
    QTest::newRow("failed unsent share: faint")
        << int(ChatMsg::SendFailed) << (0x4000 | 0x10000) << qint64(0) << 230 << 230;
    QTest::newRow("sent share: none") << int(ChatMsg::Sent) << (0x4000 | 0x10000) << qint64(0) << 255 << 255;
    QTest::newRow("download: none") << int(ChatMsg::Sending) << (0x80 | 0x100) << qint64(0) << 255 << 255;
    // Billions of bytes of a total of 360: no more than the whole circle.
    QTest::newRow("a report far beyond the total")
        << int(ChatMsg::Sending) << upload << qint64(3000000000LL) << 128 << 128;
}

void TestImageItem::pie()
{
    QFETCH(int, status);
    QFETCH(int, state);
    QFETCH(qint64, progress);
    QFETCH(int, left);
    QFETCH(int, right);

    // The picture is all white, so any grey found at the probes comes from the pie.
    storeThumbnail(QStringLiteral("pic"), pictureBytes(QSize(200, 100), Qt::white, Qt::white));
    Row row = make(imageMessage(EngineFixture::MyUid, QStringLiteral("pic"), ChatMsg::SentStatus(status), state));
    // Progress is reported to each row, also to those that expect no pie, so it is the status and
    // the state that must keep the pie away.
    row.item->updateFileTransfer(QString(), QString(), progress, 360);
    const QImage image = paint(row);
    // Ten pixels below the top edge and three to either side of the vertical middle: close enough
    // to twelve o'clock to see where the sector begins, yet off the line itself.
    const QPoint top(row.box.center().x(), row.box.top() + 10);
    const int leftGrey = qGray(image.pixel(top - QPoint(3, 0)));
    const int rightGrey = qGray(image.pixel(top + QPoint(3, 0)));
    // Three levels of tolerance leave room for rounding when the half-transparent pie is blended.
    // A failure prints the grey that was found.
    QVERIFY2(qAbs(leftGrey - left) <= 3, qPrintable(QString::number(leftGrey)));
    QVERIFY2(qAbs(rightGrey - right) <= 3, qPrintable(QString::number(rightGrey)));
}

// Two ways lead to the badge: the message's saved flag, or both state bits of the third row
// together. Either bit alone gives none. The flag's text depends on who sent the message.
void TestImageItem::badgeAndFoot_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("savedFlag");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("badge"); // empty: none

    QTest::newRow("own, saved flag") << EngineFixture::MyUid << true << 0 << "ID_ChatMessage_SavedToCloudDiskRoot";
    QTest::newRow("received, saved flag") << Student << true << 0 << "ID_ChatMessage_SavedToCloudDiskFileRecv";
    QTest::newRow("uploaded and saved") << EngineFixture::MyUid << false << (0x10 | 0x2000000)
                                        << "ID_ChatMessage_SavedToCloudDiskRoot";
    QTest::newRow("saved bit alone: none") << EngineFixture::MyUid << false << 0x2000000 << QString();
    QTest::newRow("nothing saved: none") << Student << false << 0x10 << QString();
}

void TestImageItem::badgeAndFoot()
{
    QFETCH(quint64, talker);
    QFETCH(bool, savedFlag);
    QFETCH(int, state);
    QFETCH(QString, badge);

    storeThumbnail(QStringLiteral("pic"), pictureBytes(QSize(200, 100)));
    ChatMsgPtr msg = imageMessage(talker, QStringLiteral("pic"), ChatMsg::Sent, state);
    // Written before make(), because the badge's foot is part of the measured height.
    msg->encodeToExtra(QStringLiteral("isSavedToCloud"), savedFlag);
    const Row row = make(msg);
    // With the badge, its 24 px foot under the picture.
    QCOMPARE(row.option.rect.height(), badge.isEmpty() ? 121 : 146);

    PaintRecorder recorder(row.option.rect.size());
    {
        // The inner block ends the painter before the recorder is read.
        QPainter painter(&recorder);
        row.item->paint(&painter, row.option, row.index);
    }
    const QStringList texts = recorder.textStrings();
    if (badge.isEmpty()) {
        QVERIFY(texts.filter(QStringLiteral("SavedToCloud")).isEmpty());
        return;
    }
    // The list must be equal as a whole, so the badge is painted exactly once and with no other
    // text of its kind.
    QCOMPARE(texts.filter(QStringLiteral("SavedToCloud")), QStringList{badge});
    // Under the picture, on the sender's side.
    const QVector<PaintRecorder::Text> under = recorder.textsIn(QRectF(0, row.box.bottom(), Width, 30));
    // One text in the 30 px strip under the picture; this also makes first() below valid.
    QCOMPARE(under.size(), 1);
    if (talker == Student)
        QVERIFY(under.first().rect.left() < row.box.left() + 40);
    else
        QVERIFY(under.first().rect.right() > row.box.right() - 40);
}

// A click counts only if press and release fall on the same row. The roles listed are those asked
// for by the release.
void TestImageItem::clicks_data()
{
    QTest::addColumn<bool>("pressHere"); // false: pressed on the row above, released here
    QTest::addColumn<QString>("where");  // "picture" or "quote"
    QTest::addColumn<QList<int>>("roles");

    QTest::newRow("picture, same row: preview") << true << "picture" << QList<int>{ChatItemModelRole::PreviewImageRole};
    QTest::newRow("picture, pressed elsewhere: nothing") << false << "picture" << QList<int>{};
    QTest::newRow("quote: the quoted message")
        << true << "quote" << QList<int>{ChatItemModelRole::ViewQuoteMessageRole};
    QTest::newRow("quote, pressed elsewhere: nothing") << false << "quote" << QList<int>{};
}

void TestImageItem::clicks()
{
    QFETCH(bool, pressHere);
    QFETCH(QString, where);
    QFETCH(QList<int>, roles);

    storeThumbnail(QStringLiteral("pic"), pictureBytes(QSize(200, 100)));
    // Built first, so it takes the earlier index. Both rows report to the same model, which lets a
    // press on one be followed by a release on the other.
    Row above = make(imageMessage(Student, QStringLiteral("pic")));
    ChatMsgPtr msg = imageMessage(Student, QStringLiteral("pic"));
    msg->setQuoteMsgID(storedMessage(Teacher, QStringLiteral("Who has the map?"))->msgID());
    Row row = make(msg);
    // Subtracting (-10, 20) moves the point 10 px to the right and 20 px up from the picture's
    // corner, which lands in the quote above it.
    const QPoint at = where == QLatin1String("picture") ? row.box.center() : row.box.topLeft() - QPoint(-10, 20);
    if (pressHere)
        send(row, QEvent::MouseButtonPress, at);
    else
        send(above, QEvent::MouseButtonPress, above.box.center());
    // Forgets what the press asked for, so that only the release is judged.
    m_rows.model()->clearRequests();
    // The release is taken in each case, also where nothing may follow from it.
    QVERIFY(send(row, QEvent::MouseButtonRelease, at));
    QCOMPARE(actions(), roles);
}

void TestImageItem::dragOnlyForMembers()
{
    storeThumbnail(QStringLiteral("pic"), pictureBytes(QSize(200, 100)));
    QWidget view;
    Row row = make(imageMessage(Student, QStringLiteral("pic")));
    // The option now points to the view, which is declared before the row and so outlives it.
    row.option.widget = &view;
    // Each call has its own answerer, so the count covers this one attempt. The move names no
    // button of its own but the left one as held, as Qt does for moves, and its 30 px exceed Qt's
    // default drag distance of 10.
    const auto dragFrom = [&](const QPoint &from) {
        ModalAnswerer answers;
        send(row, QEvent::MouseButtonPress, from);
        send(row, QEvent::MouseMove, from + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        return answers.asked(KivModal::Kind::Drag).size();
    };
    QCOMPARE(dragFrom(row.box.topLeft() + QPoint(20, 20)), 1);
    // Outside the bubble a press starts no drag.
    QCOMPARE(dragFrom(QPoint(2, 2)), 0);

    // The same row is used after the user has left the group, so membership has to be checked when
    // the drag starts and not when the row is built.
    QVERIFY(ContactsEngine::instance()->removeMember(Group, EngineFixture::MyUid));
    QCOMPARE(dragFrom(row.box.topLeft() + QPoint(20, 20)), 0);
}

void TestImageItem::copyNamesAnExistingPrivateFile()
{
    const QByteArray bytes = pictureBytes(QSize(200, 100));
    // Stored as the full-size picture and not as a thumbnail, which the last check of this test
    // depends on.
    QVERIFY(writeFile(ChatEngine::instance()->imagePath(QStringLiteral("full")), bytes));
    const Row row = make(imageMessage(Student, QStringLiteral("full")));
    // The caller owns the returned data. Two copies are made in direct succession so that their
    // file names would clash if they rested on the time alone.
    const std::unique_ptr<QMimeData> first(row.item->createMimeDataFromSelection());
    const std::unique_ptr<QMimeData> second(row.item->createMimeDataFromSelection());

    QCOMPARE(first->urls().size(), 1);
    const QUrl url = first->urls().first();
    QVERIFY(url.isLocalFile());
    QVERIFY2(url.toString().startsWith(QLatin1String("file:///"))
                 && !url.toString().startsWith(QLatin1String("file:////")),
             qPrintable(url.toString()));
    const QFileInfo copy(url.toLocalFile());
    QVERIFY(copy.isFile());
    // path() is the folder itself, so its own absolute path is compared with the folder of the
    // copy; absolutePath() on the right would name the parent.
    QCOMPARE(copy.absolutePath(), QFileInfo(ChatPictureFolder::path()).absoluteFilePath());
    QVERIFY(copy.fileName().startsWith(QLatin1String("Nembrix_")));
    QCOMPARE(copy.suffix(), QStringLiteral("png"));
    // A second copy within the same second gets a name of its own.
    QVERIFY(second->urls().first() != url);
    QVERIFY(QFileInfo(second->urls().first().toLocalFile()).isFile());

    QCOMPARE(qvariant_cast<QImage>(first->imageData()).size(), QSize(200, 100));
    // Rich text editors get the picture as markup. The first step enters the root element, the
    // second its first child, the image whose attributes are read below.
    QXmlStreamReader xml(first->data(QLatin1String(KivUtils::RichEditMimeType)));
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name().toString(), QLatin1String(KivUtils::RichEditRootElement));
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name().toString(), QStringLiteral("image"));
    QCOMPARE(xml.attributes().value(QStringLiteral("shareId")).toString(), QStringLiteral("880017"));
    QCOMPARE(xml.attributes().value(QStringLiteral("shareUid")).toString(), QString::number(Student));
    // The full-size picture is here: no thumbnail only.
    QCOMPARE(xml.attributes().value(QStringLiteral("thumbnail")).toString(), QStringLiteral("0"));
}

// With neither thumbnail nor full picture stored, the copy is still an object, but one without
// formats, so there is nothing to paste.
void TestImageItem::copyOfAMissingPictureIsEmpty()
{
    const Row row = make(imageMessage(Student, QStringLiteral("gone")));
    const std::unique_ptr<QMimeData> data(row.item->createMimeDataFromSelection());
    QVERIFY(data->formats().isEmpty());
}

void TestImageItem::transferErrorsShowNoBox()
{
    storeThumbnail(QStringLiteral("pic"), pictureBytes(QSize(200, 100)));
    const Row row = make(imageMessage(EngineFixture::MyUid, QStringLiteral("pic"), ChatMsg::SendFailed, 0x1 | 0x4));
    // Set up before the error is reported. The check covers every kind of box, not just one.
    ModalAnswerer answers;
    row.item->popupError(nullptr, 20101);
    QVERIFY(answers.asked().isEmpty());
}

// The rows and the drag test need a widget application, which this macro creates. The moc file is
// included because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestImageItem)
#include "tst_imageitem.moc"
