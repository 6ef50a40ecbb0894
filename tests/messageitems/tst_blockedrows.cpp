/*
 * Checks the rows that show one paragraph in place of a message: blocked by the system, blocked by
 * a member, or of an unsupported type. Each test builds a message, makes a row for it, takes an
 * index from m_rows and then paints, records or clicks the row. The model behind the index keeps
 * flags and logs requests but holds no row objects, so two rows can share an index. Expected sizes
 * are worked out from the row's own text document, while ShortTexts or the untranslated ids settle
 * how long the lines are.
 */
#include "MessageItemsFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messageview/ChatMessageItemFactory.h>
#include <KivChat/textitems/ChatMessageSensitiveItem.h>
#include <KivChat/textitems/ChatMessageShieldingItem.h>
#include <KivChat/textitems/ChatMessageUnsupportedItem.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

constexpr quint64 Me = 1000;
const QColor Blocked(28, 31, 37, 13); // the bubble of both blocked rows
// Read as HTML this would be a bold x and an image; shown as typed it is 23 characters of text.
const QString Markup = QStringLiteral("<b>x</b><img src=x.png>");

// Short English sentences for the rows' ids, so that a line is as long as the names in it make it.
class ShortTexts : public QTranslator
{
public:
    // Installed for as long as the object lives, so a test declares it before making the rows
    // whose text it must shape.
    ShortTexts() { QCoreApplication::installTranslator(this); }
    ~ShortTexts() override { QCoreApplication::removeTranslator(this); }
    // No translation file is loaded, which the base class would report as empty.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        static const QHash<QString, QString> texts = {
            {QStringLiteral("ID_ChatMessageShielding_SomeBodyBlockedMessage"), QStringLiteral("%1 blocked it (%2)")},
            {QStringLiteral("ID_ChatMessageShielding_BlockedMessage"), QStringLiteral("You blocked it (%1)")},
            {QStringLiteral("ID_ChatMessageSensitive_SystemBlockedMessage"), QStringLiteral("Blocked")},
        };
        // An id outside the table comes back as itself, so a missing entry shows up as the bare id
        // in the row.
        return texts.value(QString::fromLatin1(sourceText), QString::fromLatin1(sourceText));
    }
};

// The extra of a message that a member blocked at 08:30 on the fixture's day.
QString blockedBy(quint64 uid)
{
    // Built in local time, so a row that formats it locally reads 08:30 in whatever time zone the
    // tests run.
    const qint64 at = QDateTime(QDate(2026, 3, 2), QTime(8, 30)).toSecsSinceEpoch();
    return QStringLiteral("{\"opUID\":%1,\"opTime\":%2}").arg(uid).arg(at);
}

ChatMsgPtr shielded(quint64 talker, quint64 blocker)
{
    ChatMsgPtr msg = message(talker, ChatMsgType::Shielded, QStringLiteral("the words no one sees"));
    msg->setExtra(blockedBy(blocker));
    return msg;
}

// Picks the row class by name alone; the message's type is not looked at, so a caller that needs
// the two to agree sets the type itself. Any name other than the first two gives the unsupported
// row.
std::unique_ptr<ChatMessageItem> makeRow(const QString &kind, const ChatMsgPtr &msg, QAbstractListModel *model)
{
    if (kind == QLatin1String("sensitive"))
        return std::make_unique<ChatMessageSensitiveItem>(msg, model);
    if (kind == QLatin1String("shielded"))
        return std::make_unique<ChatMessageShieldingItem>(msg, model);
    return std::make_unique<ChatMessageUnsupportedItem>(msg, model);
}

QStyleOptionViewItem rowOption(ChatMessageItem *item, const QModelIndex &index)
{
    return optionFor(QRect(0, 0, Width, item->sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height()));
}

// The fill of that colour; an empty rectangle when none was painted.
QRectF fillOf(const PaintRecorder &recorder, const QColor &colour)
{
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        if (fill.colour == colour)
            return fill.rect;
    }
    return QRectF();
}

int lineCount(const QTextDocument *document)
{
    int lines = 0;
    // Counts laid-out lines, so a single paragraph that wraps once gives 2.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

// Whether any character of the document is an image, an anchor or set in bold.
bool holdsMarkup(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of characters with one format, so one look covers the run. An
            // image sits in the text as a character with an image format.
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() || format.isAnchor() || format.fontWeight() > QFont::Normal)
                return true;
        }
    }
    return false;
}

bool click(ChatMessageItem *item, QAbstractItemModel *model, const QStyleOptionViewItem &option,
           const QModelIndex &index, const QPoint &at, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, button, button, Qt::NoModifier);
    item->processEvent(&press, model, option, index);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button, Qt::NoButton, Qt::NoModifier);
    // Only the release's answer is returned; what the row says to the press is dropped.
    return item->processEvent(&release, model, option, index);
}

} // namespace

// The rows of messages the reader is not shown (blocked by the system or by a member) and of
// kinds this version cannot show: one paragraph in a bubble of the frame.
class TestBlockedRows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each data row, so every data row starts with
    // a new model.
    void init();
    void cleanup();

    // A slot ending in _data fills the table; the slot of the same name then runs once for each
    // table row and reads its columns with QFETCH.
    void shieldedNameIsShownAsTyped_data();
    void shieldedNameIsShownAsTyped();
    void paragraphWrapsAndTheRowGrows_data();
    void paragraphWrapsAndTheRowGrows();
    void noQuoteBlock_data();
    void noQuoteBlock();
    void multiSelectingShowsNoTint_data();
    void multiSelectingShowsNoTint();
    void highlightRunsOnTheRowsOwnBackground();

    void unsupportedKinds_data();
    void unsupportedKinds();
    void unsupportedRowOffersNothing_data();
    void unsupportedRowOffersNothing();

private:
    Rows m_rows;
};

void TestBlockedRows::init()
{
    m_rows.start();
}

void TestBlockedRows::cleanup()
{
    m_rows.stop();
}

void TestBlockedRows::shieldedNameIsShownAsTyped_data()
{
    QTest::addColumn<QString>("nickname");
    QTest::newRow("bold and a picture") << Markup;
    QTest::newRow("a link") << QStringLiteral("<a href=\"https://example.org\">Ms. Okafor</a>");
    // Decoded, "&amp;" would shrink to "&", and the unclosed tag could swallow the end of the
    // line.
    QTest::newRow("entities and an open tag") << QStringLiteral("Tom &amp; Jerry <i");
    // Guards against filling the place holders one after the other: with the name in, "%1 %2
    // blocked it (%2)", a second arg() would replace the lowest marker and give "08:30 %2 blocked
    // it (%2)".
    QTest::newRow("place holders") << QStringLiteral("%1 %2");
}

void TestBlockedRows::shieldedNameIsShownAsTyped()
{
    QFETCH(QString, nickname);
    ContactsEngine::instance()->setMemberNickname(Group, Teacher, nickname);
    const ShortTexts texts;
    const ChatMsgPtr msg = shielded(Student, Teacher);
    ChatMessageShieldingItem row(msg, m_rows.model());

    // The list and the pinned bar take the line as it stands; the row shows the same characters.
    const QString line = ChatMessageShieldingItem::generateDisplay(msg->extra(), Group);
    // The extra holds just the blocker's id and the time, so the group is passed to find the
    // nickname. For the last data row the line is "%1 %2 blocked it (08:30)".
    QCOMPARE(line, QStringLiteral("%1 blocked it (08:30)").arg(nickname));
    QCOMPARE(row.text(), line);
    QVERIFY(!holdsMarkup(row.document()));
    // Painting asks the document for no resource: nothing but text is drawn in the bubble.
    const auto painted = record(&row, m_rows.add(false));
    QVERIFY(painted->pictures().size() <= 1); // the avatar alone
    // Joined pieces need not keep a space where the line wraps, so spaces are taken out of both
    // sides; the other characters and their order must match.
    const auto unspaced = [](QString text) { return text.remove(QLatin1Char(' ')); };
    QCOMPARE(unspaced(painted->textStrings().join(QString())), unspaced(line));
}

void TestBlockedRows::paragraphWrapsAndTheRowGrows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint64>("blocker");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("blocked by the system") << "sensitive" << quint64(0) << false;
    QTest::newRow("blocked by a teacher") << "shielded" << Teacher << false;
    QTest::newRow("blocked by a student with a long name") << "shielded" << LongNamed << true;
}

void TestBlockedRows::paragraphWrapsAndTheRowGrows()
{
    QFETCH(QString, kind);
    QFETCH(quint64, blocker);
    QFETCH(bool, wraps);
    const ShortTexts texts;
    ChatMsgPtr msg = shielded(Student, blocker);
    // shielded() sets the member-blocked type; the system row needs its own, with the extra left
    // in place.
    if (kind == QLatin1String("sensitive"))
        msg->setType(ChatMsgType::Sensitive);
    const std::unique_ptr<ChatMessageItem> row = makeRow(kind, msg, m_rows.model());
    // Both row classes must share BlockedMessageItem, which gives access to the text and its
    // document.
    auto *blocked = qobject_cast<BlockedMessageItem *>(row.get());
    QVERIFY(blocked);
    const QModelIndex index = m_rows.add(false);

    const QTextDocument *document = blocked->document();
    const int lines = lineCount(document);
    QCOMPARE(lines > 1, wraps);
    QVERIFY(document->textWidth() <= 330);
    QFont font;
    font.setPixelSize(14);
    // The sentence's width on one line, measured at the row's font size. At 200 the document must
    // be narrower than 330; at 500 it must be exactly 330 and wrap.
    const int natural = QFontMetrics(font).horizontalAdvance(blocked->text());
    QCOMPARE(int(document->textWidth()) == 330, natural > 330);

    // The bubble: the paragraph's width and 15 pixels on each side, never wider than 360.
    const auto painted = record(row.get(), index);
    const QRectF bubble = fillOf(*painted, Blocked);
    QVERIFY(!bubble.isEmpty());
    QCOMPARE(qRound(bubble.width()), int(document->textWidth()) + 30);
    QVERIFY(bubble.width() <= 360);
    // The row grows by the paragraph's lines: 6 above, 4 and 2 below, and the row's margins.
    const int height = int(std::ceil(document->size().height()));
    QVERIFY(qAbs(qRound(bubble.height()) - (height + 12)) <= 1);
    // Three lines must be taller than two ascents, which shows that the height follows the line
    // count.
    QVERIFY(height > (lines - 1) * QFontMetrics(font).ascent());
    // A document 17 high gives 28, so the floor of 34 holds and the row is 54; at 34 high it gives
    // 45 and the row is 65.
    QCOMPARE(rowOption(row.get(), index).rect.height(), 20 + qMax(34, height + 12 - 1));
    // Every line is painted inside the bubble.
    for (const PaintRecorder::Text &text : painted->texts())
        QVERIFY2(bubble.adjusted(14, 5, -14, -3).contains(text.rect), qPrintable(text.text));
}

void TestBlockedRows::noQuoteBlock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("blocked by the system") << "sensitive";
    QTest::newRow("blocked by a member") << "shielded";
    QTest::newRow("unsupported") << "unsupported";
}

void TestBlockedRows::noQuoteBlock()
{
    QFETCH(QString, kind);
    const ShortTexts texts;
    // The quoted message has to exist in the engine; otherwise a missing quote would prove
    // nothing.
    const ChatMsgPtr quoted = storedMessage(Teacher, QStringLiteral("Field trip forms are due Friday"));
    ChatMsgPtr plain = shielded(Student, Teacher);
    ChatMsgPtr quoting = shielded(Student, Teacher);
    quoting->setQuoteMsgID(quoted->msgID());
    const std::unique_ptr<ChatMessageItem> alone = makeRow(kind, plain, m_rows.model());
    const std::unique_ptr<ChatMessageItem> withQuote = makeRow(kind, quoting, m_rows.model());
    const QModelIndex index = m_rows.add(true);

    // The bubble holds the paragraph alone: the same size, the same texts, no quoted words.
    QCOMPARE(rowOption(withQuote.get(), index).rect, rowOption(alone.get(), index).rect);
    const auto painted = record(withQuote.get(), index);
    QCOMPARE(painted->textStrings(), record(alone.get(), index)->textStrings());
    QVERIFY(!painted->textStrings().join(QString()).contains(QStringLiteral("Field trip")));
}

void TestBlockedRows::multiSelectingShowsNoTint_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("toggles");
    // The frame leaves a message a member blocked out of the choice.
    QTest::newRow("blocked by the system: ticks") << "sensitive" << true;
    QTest::newRow("blocked by a member: left out") << "shielded" << false;
}

void TestBlockedRows::multiSelectingShowsNoTint()
{
    QFETCH(QString, kind);
    QFETCH(bool, toggles);
    // The tint belongs to ticked rows in this state, so both the state and the tick below are
    // needed for the colour check to mean anything.
    ImSignalObject::instance()->setMultiSelectingState(true);
    ChatMsgPtr msg = shielded(Student, Teacher);
    msg->setType(kind == QLatin1String("sensitive") ? ChatMsgType::Sensitive : ChatMsgType::Shielded);
    const std::unique_ptr<ChatMessageItem> row = makeRow(kind, msg, m_rows.model());
    row->setItemCheckState(Qt::Checked);
    const QModelIndex index = m_rows.add(false);
    const Painted painted = paintRow(row.get(), index);
    // The row's own background, not the tint of ticked rows, at both ends of the row.
    QCOMPARE(painted.image.pixelColor(1, 1), RowBackground);
    QCOMPARE(painted.image.pixelColor(Width - 2, 1), RowBackground);

    // Drops what painting and ticking may have logged, so that roles() holds the click alone.
    m_rows.model()->clearRequests();
    click(row.get(), m_rows.model(), painted.option, index, QPoint(Width / 2, 20), Qt::LeftButton);
    QCOMPARE(m_rows.model()->roles().contains(ChatItemModelRole::ItemCheckStateChangeRole), toggles);
}

void TestBlockedRows::highlightRunsOnTheRowsOwnBackground()
{
    ChatMessageSensitiveItem row(message(Student, ChatMsgType::Sensitive, QString()), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    paintRow(&row, index); // the row learns its index
    m_rows.model()->clearRequests();
    QCOMPARE(row.property("_bgColor").value<QColor>(), RowBackground);

    row.playAnimation();
    // The animation advances in the event loop, which this macro keeps running until the colour
    // has moved or the time is up.
    QTRY_VERIFY(row.getBgColor() != RowBackground);
    // Read once, so that the property and the painted pixel are compared with the same step.
    const QColor now = row.getBgColor();
    QCOMPARE(row.property("_bgColor").value<QColor>(), now);
    QCOMPARE(paintRow(&row, index).image.pixelColor(1, 1), now);
    // Each step repaints the row.
    QVERIFY(m_rows.model()->roles().contains(ChatItemModelRole::UpdateRole));
}

void TestBlockedRows::unsupportedKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("own");
    QTest::newRow("104") << 104 << false;
    QTest::newRow("106") << 106 << false;
    QTest::newRow("202") << 202 << false;
    QTest::newRow("202, the user's own") << 202 << true;
    QTest::newRow("999") << 999 << false;
}

void TestBlockedRows::unsupportedKinds()
{
    QFETCH(int, type);
    QFETCH(bool, own);
    const quint64 talker = own ? Me : Student;
    AvatarManager::instance()->setUserAvatar(talker, solid(Qt::red));
    const std::unique_ptr<ChatMessageItem> row(ChatMessageItemFactory::messageRow(
        message(talker, ChatMsgType(type), QStringLiteral("{}")), m_rows.model(), nullptr));
    QCOMPARE(row->type(), ChatMessageItem::ItemType::Unsupported);
    auto *unsupported = qobject_cast<ChatMessageUnsupportedItem *>(row.get());
    QVERIFY(unsupported);
    QCOMPARE(unsupported->text(), ChatMessageUnsupportedItem::unsupportedText());
    QVERIFY(unsupported->text().startsWith(QLatin1Char('[')) && unsupported->text().endsWith(QLatin1Char(']')));

    // A bubble on the sender's side, with the avatar and the sender's name.
    const QModelIndex index = m_rows.add(true);
    const Painted painted = paintRow(row.get(), index);
    const QRect avatar = colourBounds(painted.image, Qt::red, painted.image.rect());
    QVERIFY(row->avatarRect(painted.option).contains(avatar));
    // Left half of the 600 pixels for others, right half for the user's own.
    QCOMPARE(avatar.left() < Width / 2, !own);
    // Untranslated, the text is wider than 336 pixels: it wraps, and the bubble grows in height.
    const auto recorded = record(row.get(), index);
    QStringList lines = recorded->textStrings();
    // The index asks for the sender's name, yet an own row paints none, so there is nothing to
    // take off the list.
    if (!own)
        QCOMPARE(lines.takeFirst(), StudentName);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.join(QString()), unsupported->text());
    const QTextDocument *document = row->findChild<QTextDocument *>();
    QVERIFY(document);
    QCOMPARE(int(document->textWidth()), 336);
    for (const PaintRecorder::Text &line : recorded->texts().mid(own ? 0 : 1)) {
        // 15 pixels into the bubble, which stands 44 pixels from the avatar's edge of the row.
        const int bubbleLeft = own ? Width - 22 - 44 - (336 + 30) : 22 + 44;
        QVERIFY2(qAbs(line.rect.left() - (bubbleLeft + 15)) <= 1, qPrintable(QString::number(line.rect.left())));
        // At least 36; the 19 pixels of the name line count for own rows too, although they paint
        // no name.
        QVERIFY(line.rect.top() >= 10 + 19 + 8 - 1); // under the name line, 8 pixels into the bubble
        QVERIFY(line.rect.width() <= 336);
        QCOMPARE(line.font.pixelSize(), 14);
        QCOMPARE(line.pen, QColor(QStringLiteral("#232323")));
    }
    // Adds up to the document's height plus 54, so a document 34 high gives a row of 88.
    QCOMPARE(rowOption(row.get(), index).rect.height(),
             20 + 19 + int(std::ceil(document->size().height())) + 2 + 8 + 6 - 1);
}

void TestBlockedRows::unsupportedRowOffersNothing_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::newRow("right click on the bubble") << "bubble" << int(Qt::RightButton);
    QTest::newRow("left click on the avatar") << "avatar" << int(Qt::LeftButton);
    QTest::newRow("right click on the avatar") << "avatar" << int(Qt::RightButton);
}

void TestBlockedRows::unsupportedRowOffersNothing()
{
    QFETCH(QString, where);
    QFETCH(int, button);
    ChatMessageUnsupportedItem row(message(Student, ChatMsgType(202), QStringLiteral("{}")), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    const Painted painted = paintRow(&row, index);
    const QRect avatar = row.avatarRect(painted.option);
    // Both points are level with the avatar's centre; the bubble point lies 60 pixels to the right
    // of the avatar.
    const QPoint at =
        where == QLatin1String("avatar") ? avatar.center() : QPoint(avatar.right() + 60, avatar.center().y());

    m_rows.model()->clearRequests();
    // A false answer is not enough, as a row could still send a request; the roles are checked one
    // by one below.
    QVERIFY(!click(&row, m_rows.model(), painted.option, index, at, Qt::MouseButton(button)));
    for (int role : {int(ChatItemModelRole::ShowMenuRole), int(ChatItemModelRole::HeadMenuRole),
                     int(ChatItemModelRole::LookInfoRole), int(ChatItemModelRole::ResendRole)})
        QVERIFY2(!m_rows.model()->roles().contains(role), qPrintable(QString::number(role)));
}

// Creates the application object that fonts and painting need, then runs the test slots.
QTEST_MAIN(TestBlockedRows)
#include "tst_blockedrows.moc"
