/*
 * Builds chat message rows, paints them into an image and checks what comes back: kinds, heights,
 * rectangles, single pixels, generated texts, saved flags and tracked events. A typical test makes
 * a message with message(), appends a model row with row() and passes item and index to
 * paintRow(), which asks for the size hint, paints at that height and returns the image with the
 * option used. ProbeItem serves where only the frame matters, since it fixes the content size and
 * draws no content. The data-driven tests over row classes share the table in rowKinds(). Engines,
 * avatars and the multi-selecting flag are reached through shared instances, so init() resets and
 * refills them before a test and cleanup() switches multi-selecting off.
 */
#include "EngineFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/carditems/ChatMessageAssistantItem.h>
#include <KivChat/mediaitems/ChatMessageAudioItem.h>
#include <KivChat/textitems/ChatMessageBlockItem.h>
#include <KivChat/carditems/ChatMessageCardItem.h>
#include <KivChat/carditems/ChatMessageClusterCardItem.h>
#include <KivChat/carditems/ChatMessageClusterHomepageItem.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/mediaitems/ChatMessageEmotionItem.h>
#include <KivChat/textitems/ChatMessageEventItem.h>
#include <KivChat/mediaitems/ChatMessageExamItem.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/mediaitems/ChatMessageHomeworkItem.h>
#include <KivChat/mediaitems/ChatMessageImageItem.h>
#include <KivChat/carditems/ChatMessageLmsActivityCardItem.h>
#include <KivChat/carditems/ChatMessageMeetingItem.h>
#include <KivChat/textitems/ChatMessageMessageTopItem.h>
#include <KivChat/textitems/ChatMessageMicrolectureInviteItem.h>
#include <KivChat/textitems/ChatMessageMicrolectureShareItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageSensitiveItem.h>
#include <KivChat/textitems/ChatMessageSeparatorItem.h>
#include <KivChat/textitems/ChatMessageShieldingItem.h>
#include <KivChat/textitems/ChatMessageSurveyItem.h>
#include <KivChat/carditems/ChatMessageTempClassroomItem.h>
#include <KivChat/textitems/ChatMessageTestPaperItem.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChat/textitems/ChatMessageTimeItem.h>
#include <KivChat/carditems/ChatMessageTrialClassroomItem.h>
#include <KivChat/textitems/ChatMessageUndoneItem.h>
#include <KivChat/textitems/ChatMessageUnsupportedItem.h>
#include <KivChat/messagelist/MessageQuote.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivUtils/ImageOp.h>
#include <KivUtils/KivTrack.h>

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QCoreApplication>
#include <QImage>
#include <QMovie>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

using namespace KivEngine;

namespace {

// The class that addClass() registers and that message() puts on a message. Its number returns as
// text in the notice test, which expects a class_id of "501".
const ClusterID Group(501, ClusterType::Group);
// The signed-in user. The JSON contents in the mute and shielding tests write this id as 1000, so
// their "by me" rows hold only while the fixture's value agrees with it.
constexpr quint64 Me = EngineFixture::MyUid;
constexpr quint64 Student = 2001;   // lesson identity 1: no badge
constexpr quint64 Teacher = 2002;   // lesson identity 3: badge
constexpr quint64 LongNamed = 2003; // a student with a very long name
const QString StudentName = QStringLiteral("Amara Diallo");
const QString TeacherName = QStringLiteral("Mr. Okafor");
const QString LongName = QStringLiteral("Maximiliana Theodora Alexandrina Wilhelmina von Hohenzollern-Sigmaringen");
// Compared exactly, pixel by pixel. A transparent bubble shows this colour at its centre, and the
// tests pass it to inkColumns() as the blank colour.
const QColor RowBackground(QStringLiteral("#F5F5F5"));
const QColor OwnBubble(QStringLiteral("#D2F0E7"));
// Fills the image before the row is painted. A pixel that no paint call covers stays magenta, so a
// comparison with RowBackground fails there.
const QColor CanvasColour(Qt::magenta);
// The horizontal places in framePlaces_data() derive from this width: with margins of 22 the last
// available column is 600 - 22 - 1 = 577.
constexpr int Width = 600;

// Rows for the items to address, with the sender-name flag each row answers.
class RowsModel : public QAbstractListModel
{
public:
    // Appends one row. The begin and end calls must bracket the change of m_showName, because the
    // attached QAbstractItemModelTester follows their signals. With 2 rows present, the new one is
    // announced as row 2 while the list still holds 2 entries.
    void addRow(bool showName)
    {
        beginInsertRows(QModelIndex(), m_showName.size(), m_showName.size());
        m_showName << showName;
        endInsertRows();
    }
    // A valid parent has no children, as a flat list requires. Answering the list size there would
    // present each row as the parent of further rows.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_showName.size();
    }
    // Answers the sender-name flag and leaves other roles invalid, so a row item under test gets
    // nothing else from its model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_showName.size())
            return QVariant();
        if (role == ChatItemModelRole::ShowSenderNameRole)
            return m_showName.at(index.row());
        return QVariant();
    }
    // Logs the request and passes it to the base class, whose implementation stores nothing and
    // returns false. A repaint request thus leaves a trace in requests without changing the model.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        requests << qMakePair(index.row(), role);
        return QAbstractListModel::setData(index, value, role);
    }

    QList<QPair<int, int>> requests; // (row, role) of every setData
private:
    QList<bool> m_showName;
};

// A row with a content size of the test's choosing, and its frame rectangles in sight.
class ProbeItem : public ChatMessageItem
{
public:
    // Kind and content size are given apart from the message, so a message of type Text can sit in
    // a File, Image or Card frame, as in bubbleFill().
    ProbeItem(const ChatMsgPtr &msg, QAbstractListModel *model, ItemType kind, const QSize &content)
        : ChatMessageItem(msg, model)
        , m_kind(kind)
        , m_content(content)
    {
    }
    ProbeItem(QAbstractListModel *model, ItemType kind, const QSize &content)
        : ChatMessageItem(model)
        , m_kind(kind)
        , m_content(content)
    {
    }
    ItemType type() const override { return m_kind; }
    // This and the next three methods hand out the item's own frame rectangles unchanged. Called
    // with the option a row was painted with, they tell a test where to look in the image.
    QRect bubble(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        return shapeRect(option, index);
    }
    QRect available(const QStyleOptionViewItem &option) const { return availableRect(option); }
    QRect nameStrip(const QStyleOptionViewItem &option) const { return senderNameRect(option); }
    QRect checkBox(const QStyleOptionViewItem &option) const { return checkBoxRect(option); }
    // The space the item keeps for its quote. It is expected to be the invalid QSize(-1, -1) when
    // the quoted message could not be found.
    QSize quoteSize() const { return m_quoteSize; }

protected:
    // Draws nothing, so the centre of the bubble shows the bubble's fill and not a glyph or a
    // picture.
    void drawContent(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
    // The same size whatever the message contains, which makes row heights and bubble sizes
    // predictable from the numbers in the test.
    QSize contentSize() const override { return m_content; }

private:
    ItemType m_kind;
    QSize m_content;
};

// Translations that show their arguments: "<id> %1 %2 %3"; the words that take none stay bare.
class ShowArgsTranslator : public QTranslator
{
public:
    // A QTranslator without a loaded catalogue counts as empty, and installTranslator() returns
    // false for an empty one. Answering false here makes the installation count.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // The appended markers make the arguments visible. "ID_x" becomes "ID_x %1 %2 %3"; one
        // arg("Mr. Okafor") turns that into "ID_x Mr. Okafor %2 %3", so the markers left over show
        // how many arguments were filled in.
        const QString id = QString::fromLatin1(sourceText);
        static const QStringList words = {QStringLiteral("ID_hours"), QStringLiteral("ID_minutes"),
                                          QStringLiteral("ID_yesterday"), QStringLiteral("ID_yours")};
        // The listed words end up inside another text, such as "1 ID_hours". With markers of their
        // own they would bring extra %1 to %3 into the sentence, and later arg() calls would fill
        // those.
        return words.contains(id) ? id : id + QStringLiteral(" %1 %2 %3");
    }
};

// Only the rectangle is set; font, palette and state keep the defaults of a fresh option.
// paintRow() uses it twice, with height 0 for the size hint and with the final height for
// painting.
QStyleOptionViewItem optionFor(const QRect &rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    return option;
}

// A single colour survives the scaling to the 34 x 34 avatar square, so the avatar's centre pixel
// can be compared exactly.
QPixmap solid(const QColor &colour)
{
    QPixmap picture(80, 80);
    picture.fill(colour);
    return picture;
}

// Makes a message without handing it to the engine; a test that needs the engine to hold one calls
// ChatEngine::addMessage(). Each result carries msgID 20001 and localID 501, so two of them cannot
// be told apart by id.
ChatMsgPtr message(quint64 talker, ChatMsgType type, const QString &content, ChatMsg::SentStatus status = ChatMsg::Sent)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Group);
    msg->setMsgID(20001);
    msg->setLocalID(501);
    msg->setTalkerUID(talker);
    msg->setType(type);
    msg->setOriginnalType(type);
    msg->setContent(content);
    msg->setSentStatus(status);
    return msg;
}

// Keeps the image together with the option it was painted with. The frame rectangles depend on the
// option, so asking the item with another one could point at the wrong pixels.
struct Painted
{
    QImage image;
    QStyleOptionViewItem option;
};

// The row painted at its size hint into an image that starts out magenta.
Painted paintRow(ChatMessageItem *item, const QModelIndex &index, qreal dpr = 1.0)
{
    // The height goes in as 0 and comes back from the item. It then sizes both the image and the
    // paint rectangle, so a row is painted at exactly the height it asked for.
    const int h = item->sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height();
    Painted painted{QImage(QSize(Width, h) * dpr, QImage::Format_ARGB32_Premultiplied),
                    optionFor(QRect(0, 0, Width, h))};
    // Must be set before the painter is opened. At a ratio of 2 a 600 x 54 row has 1200 x 108
    // pixels while the item still paints in 600 x 54 coordinates. The helpers below read raw
    // pixels, which match row coordinates at the default ratio of 1.
    painted.image.setDevicePixelRatio(dpr);
    painted.image.fill(CanvasColour);
    QPainter painter(&painted.image);
    item->paint(&painter, painted.option, index);
    return painted;
}

// Bounds of the pixels of exactly that colour inside the area.
QRect colourBounds(const QImage &image, const QColor &colour, const QRect &area)
{
    // Starts null. Uniting a null rectangle with a pixel gives that pixel, so the first hit sets
    // the bounds, and without a hit the result stays null.
    QRect bounds;
    // Clipped because pixelColor() needs coordinates inside the image. An area that misses the
    // image gives an empty rectangle, whose bottom lies above its top, and the loops do not run.
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        for (int x = a.left(); x <= a.right(); ++x) {
            // Only exact matches count. Blended pixels along an antialiased edge are left out, so
            // the bounds can be a little tighter than the drawn shape.
            if (image.pixelColor(x, y) == colour)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// First and last column in the area with a pixel other than the background; -1 when none.
QPair<int, int> inkColumns(const QImage &image, const QRect &area, const QColor &background)
{
    int first = -1;
    int last = -1;
    const QRect a = area.intersected(image.rect());
    // Goes column by column from left to right. The first inked column sets first once, while last
    // moves on with each inked column. The inner loop stops at the first inked pixel, as one is
    // enough to settle the column.
    for (int x = a.left(); x <= a.right(); ++x) {
        for (int y = a.top(); y <= a.bottom(); ++y) {
            if (image.pixelColor(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return qMakePair(first, last);
}

// The size expected for the role badge: the height of the 10 px text, and its width plus one more
// height. Text of 20 x 12 gives a badge of 32 x 12. classRoleBadge() uses the width as the
// distance by which the name moves, so the formula has to agree with the one the row paints by.
QSize badgeSize(const QString &text)
{
    QFont font;
    font.setPixelSize(10);
    const QSize s = QFontMetrics(font).size(Qt::TextSingleLine, text);
    return QSize(s.width() + s.height(), s.height());
}

// Fills the contacts with what the rows look up: three named users, then cluster 501 with four
// members. Me is added here as a member only. The names given here are the ones the mute and
// shielding texts are expected to show.
void addClass()
{
    auto *contacts = ContactsEngine::instance();
    for (const auto &user :
         {qMakePair(Student, StudentName), qMakePair(Teacher, TeacherName), qMakePair(LongNamed, LongName)}) {
        UserInfo info;
        info.uid = user.first;
        info.nickname = user.second;
        info.displayName = user.second;
        contacts->addUser(info);
    }
    ClusterInfo info;
    info.id = Group;
    info.name = QStringLiteral("Class 7B");
    info.ownerUID = Teacher;
    info.schoolId = 77;
    info.userConfig = std::make_shared<ClusterUserConfig>();
    for (const auto &member :
         {qMakePair(Me, int(ClusterMemberInfo::Student)), qMakePair(Student, int(ClusterMemberInfo::Student)),
          qMakePair(Teacher, int(ClusterMemberInfo::Teacher)), qMakePair(LongNamed, int(ClusterMemberInfo::Student))}) {
        auto record = std::make_shared<ClusterMemberInfo>();
        record->id = member.first;
        // Decides the badge beside the sender's name: Teacher gets one, Student does not. Me is a
        // Student, which noticeIsMarkedReadOnce() expects to see in the tracked class_role.
        record->lessonIdentity = member.second;
        info.members[member.first] = record;
    }
    contacts->addCluster(info);
}

using Factory = std::function<ChatMessageItem *(const ChatMsgPtr &, QAbstractListModel *)>;

// One row class and the answers expected from it. The factory returns a bare new item that belongs
// to the caller; the tests put it into a unique_ptr at once.
struct RowKind
{
    // Serves as the tag of the data rows. Event and MessageTop share one item type, so the name is
    // what tells their results apart.
    const char *name;
    Factory make;
    ChatMessageItem::ItemType kind;
    // The expected isFlat(). The effect on layout is in rowHeight_data(): a flat row has neither
    // the avatar's minimum height nor a name line.
    bool flat;
    // The expected isMinor(), and at the same time whether the row has no message. The factories
    // of these kinds drop the message they are given, so the tests with bad or missing messages
    // leave them out.
    bool minor;
};

// A row class built from a message; name, class and kind agree except for the pinned notice.
#define MESSAGE_ROW(Name, Kind, flat)                                                                                  \
    RowKind                                                                                                            \
    {                                                                                                                  \
#Name,                                                                                                         \
            [](const ChatMsgPtr &msg, QAbstractListModel *m)                                                           \
                 -> ChatMessageItem * { return new ChatMessage##Name##Item(msg, m); },                                 \
                                                                                    ChatMessageItem::ItemType::Kind,   \
                                                                                    flat, false                        \
    }

// The table is built on the first call and kept, so a data function and its test see the same
// order. Data columns carry an index into it as a plain int, which needs no metatype registration
// as a Factory would. A new row class needs an entry here to be covered by the kind test and,
// unless it is minor, by the bad-input and missing-message tests.
const QList<RowKind> &rowKinds()
{
    using T = ChatMessageItem::ItemType;
    static const QList<RowKind> kinds = {
        MESSAGE_ROW(Text, Text, false),
        MESSAGE_ROW(Image, Image, false),
        MESSAGE_ROW(TempClassroom, TempClassroom, false),
        MESSAGE_ROW(Card, Card, false),
        MESSAGE_ROW(Audio, Audio, false),
        MESSAGE_ROW(File, File, false),
        MESSAGE_ROW(Event, Event, true),
        MESSAGE_ROW(MessageTop, Event, true),
        {"Time",
         [](const ChatMsgPtr &, QAbstractListModel *m) -> ChatMessageItem * {
             // Built from a number and the model alone. The macro passes a message and the model,
             // so this and the other minor kinds are written out with the message parameter left
             // unnamed.
             return new ChatMessageTimeItem(1772438400, m);
         },
         T::Time, true, true},
        {"More",
         [](const ChatMsgPtr &, QAbstractListModel *m) -> ChatMessageItem * { return new ChatMessageMoreItem(m); },
         T::More, true, true},
        {"Separator",
         [](const ChatMsgPtr &, QAbstractListModel *m) -> ChatMessageItem * { return new ChatMessageSeparatorItem(m); },
         T::Separator, true, true},
        MESSAGE_ROW(Emotion, Emotion, false),
        MESSAGE_ROW(Undone, Undone, true),
        MESSAGE_ROW(Mute, Mute, true),
        MESSAGE_ROW(TrialClassroom, TrialClassroom, false),
        MESSAGE_ROW(Meeting, Meeting, false),
        MESSAGE_ROW(Unsupported, Unsupported, false),
        MESSAGE_ROW(ClusterCard, ClusterCard, false),
        MESSAGE_ROW(Shielding, Shielding, false),
        MESSAGE_ROW(Sensitive, Sensitive, false),
        MESSAGE_ROW(Homework, Homework, false),
        MESSAGE_ROW(Exam, Exam, false),
        MESSAGE_ROW(TestPaper, TestPaper, false),
        MESSAGE_ROW(MicrolectureShare, MicrolectureShare, false),
        MESSAGE_ROW(MicrolectureInvite, MicrolectureInvite, false),
        MESSAGE_ROW(Survey, Survey, false),
        {"Block",
         [](const ChatMsgPtr &, QAbstractListModel *m) -> ChatMessageItem * { return new ChatMessageBlockItem(0, m); },
         T::Block, true, true},
        {"ClusterNotice",
         [](const ChatMsgPtr &msg, QAbstractListModel *m) -> ChatMessageItem * {
             // This constructor takes another pointer between message and model. The macro's
             // two-argument call cannot supply it, so the entry is written out.
             return new ChatMessageClusterNoticeItem(msg, nullptr, m);
         },
         T::ClusterNotice, false, false},
        MESSAGE_ROW(Assistant, Assistant, false),
        MESSAGE_ROW(LmsActivityCard, LmsActivityCard, false),
        MESSAGE_ROW(ClusterHomepage, ClusterHomepage, false),
    };
    return kinds;
}

#undef MESSAGE_ROW

} // namespace

// Holds the tests and their shared model. QTest runs a _data function before init() is called for
// its first row, so the data functions keep to constants, literals and the kind table and do not
// touch m_model or the contacts.
class TestMessageItems : public QObject
{
    Q_OBJECT

private:
    // Row items are given this pointer and do not own it. Tests create their items as locals, so
    // these are gone before cleanup() drops the model.
    std::unique_ptr<RowsModel> m_model;
    // Watches the model and reports a breach of the model rules as a test failure. It is declared
    // after the model and reset before it, so it does not outlive what it watches.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Adds a row and returns its index, which is the last one: after two calls the model has 2
    // rows and the second index has row 1. Each call grows the model, so a test that paints the
    // same row twice keeps the index.
    QModelIndex row(bool showName)
    {
        m_model->addRow(showName);
        return m_model->index(m_model->rowCount() - 1);
    }

private slots:
    void init()
    {
        // The resets come first, so that nothing addClass() enters is cleared again before the
        // test reads it.
        EngineFixture::reset();
        AvatarManager::instance()->reset();
        addClass();
        m_model = std::make_unique<RowsModel>();
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get());
    }

    void cleanup()
    {
        m_tester.reset();
        m_model.reset();
        // The flag sits in a shared object and would outlast the test. cleanup() also runs after a
        // failed check has left the test early, so the next test does not start with shifted rows
        // and check boxes.
        ImSignalObject::instance()->setMultiSelectingState(false);
    }

    void everyRowClassAnswersItsKind_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < rowKinds().size(); ++i)
            QTest::newRow(rowKinds().at(i).name) << i;
    }

    void everyRowClassAnswersItsKind()
    {
        QFETCH(int, entry);
        const RowKind &kind = rowKinds().at(entry);
        // The message has type Text for each class in the table, so the kind compared below has to
        // come from the row class and not from the message.
        std::unique_ptr<ChatMessageItem> item(
            kind.make(message(Student, ChatMsgType::Text, QStringLiteral("hello")), m_model.get()));
        QCOMPARE(item->type(), kind.kind);
        QCOMPARE(item->isFlat(), kind.flat);
        QCOMPARE(item->isMinor(), kind.minor);
        // Demands no message for a minor row, although its factory was offered one, and a message
        // for the others.
        QCOMPARE(item->constChatMessage() == nullptr, kind.minor);
        QCOMPARE(item->itemModel(), m_model.get());
        // Every kind paints, at its own height, without a model answer for the name line.
        const Painted painted = paintRow(item.get(), row(false));
        QVERIFY(painted.image.height() > 0);
        // The item was built before its row was added, so the index it now answers is expected to
        // be the one that paintRow() passed in.
        QCOMPARE(item->itemIndex().row(), m_model->rowCount() - 1);
    }

    // The rows work out as follows. 10 - 1 = 9 is raised to the avatar's 34, and 34 + 20 = 54.
    // With the 19 px name line, 9 + 19 = 28 is still below 34, so 54 again. 60 - 1 + 20 = 79, and
    // 79 + 19 = 98. The flat row is not raised and ignores the name flag: 10 - 1 + 20 = 29.
    void rowHeight_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<bool>("showName");
        QTest::addColumn<int>("height");
        const int text = int(ChatMessageItem::ItemType::Text);
        const int event = int(ChatMessageItem::ItemType::Event);
        // Content + foot (-1), the name line, at least the avatar, then the margins (10 + 10).
        QTest::newRow("short, no name: the avatar's height") << text << 10 << false << 54;
        QTest::newRow("short with name") << text << 10 << true << 54;
        QTest::newRow("tall, no name") << text << 60 << false << 79;
        QTest::newRow("tall with name") << text << 60 << true << 98;
        QTest::newRow("flat: no minimum, no name line") << event << 10 << true << 29;
    }

    void rowHeight()
    {
        QFETCH(int, kind);
        QFETCH(int, contentHeight);
        QFETCH(bool, showName);
        QFETCH(int, height);
        ProbeItem item(message(Student, ChatMsgType::Text, QString()), m_model.get(), ChatMessageItem::ItemType(kind),
                       QSize(80, contentHeight));
        // The width is expected back from the option, 600, while the height has to come from the
        // content and the row's name flag. The option's own height is 0 and must not matter.
        const QSize hint = item.sizeHint(optionFor(QRect(0, 0, Width, 0)), row(showName));
        QCOMPARE(hint, QSize(Width, height));
    }

    void bubbleIsCentredOnTheAvatar()
    {
        ProbeItem item(message(Student, ChatMsgType::Text, QString()), m_model.get(), ChatMessageItem::ItemType::Text,
                       QSize(80, 10));
        const QModelIndex index = row(false);
        // 54 is the height that a 10 px content without a name gets in rowHeight_data(), so the
        // rectangle is the one a view would use.
        const QStyleOptionViewItem option = optionFor(QRect(0, 0, Width, 54));
        const QRect a = item.available(option);
        const QRect bubble = item.bubble(option, index);
        // The bubble is 10 px high beside a 34 px avatar: (34 - 10) / 2 = 12 px remain above it.
        QCOMPARE(bubble.top(), a.top() + 12);
        // 34 px of avatar and a gap of 10.
        QCOMPARE(bubble.left(), a.left() + 44);
        QCOMPARE(bubble.width(), 80);
    }

    // Rectangle edges are inclusive. For another user's row the avatar starts at the area's left
    // edge, 22, and the bubble and the name at 22 + 34 + 10 = 66.
    void framePlaces_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("multiSelecting");
        QTest::addColumn<bool>("showName");
        QTest::addColumn<int>("avatarLeft");
        QTest::addColumn<int>("bubbleLeft");  // -1: not tested
        QTest::addColumn<int>("bubbleRight"); // -1: not tested
        QTest::addColumn<int>("nameLeft");
        QTest::addColumn<int>("nameRight");
        // Row 600 wide; margins 22: the available area runs from 22 to 577 (0 to 577 while
        // multi-selecting).
        QTest::newRow("other") << false << false << true << 22 << 66 << -1 << 66 << 577;
        // Counted from the right edge: the avatar starts at 577 - 34 + 1 = 544, and the bubble and
        // the name end before a gap of 10, at 544 - 10 - 1 = 533.
        QTest::newRow("own") << true << false << false << 544 << -1 << 533 << 22 << 533;
        // The area now begins at 0 and the check box takes columns 12 to 27. The other user's
        // avatar moves to 40 and the bubble to 40 + 34 + 10 = 84.
        QTest::newRow("other, multi-selecting") << false << true << true << 40 << 84 << -1 << 84 << 577;
        // The right edge stays where it was, so the own avatar and bubble do not move. Only the
        // left end of the name strip follows the area to 0.
        QTest::newRow("own, multi-selecting") << true << true << false << 544 << -1 << 533 << 0 << 533;
    }

    void framePlaces()
    {
        QFETCH(bool, own);
        QFETCH(bool, multiSelecting);
        QFETCH(bool, showName);
        QFETCH(int, avatarLeft);
        QFETCH(int, bubbleLeft);
        QFETCH(int, bubbleRight);
        QFETCH(int, nameLeft);
        QFETCH(int, nameRight);
        ImSignalObject::instance()->setMultiSelectingState(multiSelecting);
        const quint64 talker = own ? Me : Student;
        AvatarManager::instance()->setUserAvatar(talker, solid(Qt::red));
        ProbeItem item(message(talker, ChatMsgType::Text, QString()), m_model.get(), ChatMessageItem::ItemType::Text,
                       QSize(120, 40));
        const QModelIndex index = row(showName);
        const Painted painted = paintRow(&item, index);

        const QRect avatar = item.avatarRect(painted.option);
        QCOMPARE(avatar, QRect(avatarLeft, 10, 34, 34));
        QCOMPARE(painted.image.pixelColor(avatar.center()), QColor(Qt::red));
        // No red may lie outside the avatar's rectangle. An image without any red would fail as
        // well, because a null rectangle is not contained in another.
        QVERIFY(avatar.contains(colourBounds(painted.image, Qt::red, painted.image.rect())));

        const QRect bubble = item.bubble(painted.option, index);
        if (bubbleLeft >= 0)
            QCOMPARE(bubble.left(), bubbleLeft);
        if (bubbleRight >= 0)
            QCOMPARE(bubble.right(), bubbleRight);
        // The content size is the bubble size; the frame adds no padding of its own for a row
        // without a quote.
        QCOMPARE(bubble.size(), QSize(120, 40));
        // 40 px of content is more than the avatar's 34, so nothing is centred here. The bubble
        // starts at the top margin, 10, or below the name line at 10 + 19 = 29.
        QCOMPARE(bubble.top(), 10 + (showName ? 19 : 0));
        // What is painted: the own colour on the user's messages, white on the others'.
        QCOMPARE(painted.image.pixelColor(bubble.center()), own ? OwnBubble : QColor(Qt::white));

        const QRect name = item.nameStrip(painted.option);
        QCOMPARE(name.left(), nameLeft);
        QCOMPARE(name.right(), nameRight);
        QCOMPARE(name.height(), 19);
        // The top puts the box level with the avatar's middle: 10 + (34 - 16) / 2 = 19. The
        // rectangle is answered with multi-selecting off too, which says nothing about whether a
        // box is painted.
        QCOMPARE(item.checkBox(painted.option), QRect(item.available(painted.option).left() + 12, 19, 16, 16));
    }

    // Box and tint follow different conditions. A sent row gets a box whenever multi-selecting is
    // on, but a tint only when it is checked too. The row still being sent is checked and yet gets
    // neither.
    void checkBoxWhileMultiSelecting_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("checkState");
        QTest::addColumn<bool>("multiSelecting");
        QTest::addColumn<QColor>("boxColour"); // invalid: no box
        QTest::addColumn<bool>("tinted");
        const QColor on(QStringLiteral("#21B383"));
        const QColor off(Qt::white);
        QTest::newRow("sent, unchecked") << int(ChatMsg::Sent) << int(Qt::Unchecked) << true << off << false;
        QTest::newRow("sent, checked") << int(ChatMsg::Sent) << int(Qt::Checked) << true << on << true;
        QTest::newRow("being sent: no box") << int(ChatMsg::Sending) << int(Qt::Checked) << true << QColor() << false;
        QTest::newRow("failed: no box") << int(ChatMsg::SendFailed) << int(Qt::Unchecked) << true << QColor() << false;
        QTest::newRow("not multi-selecting") << int(ChatMsg::Sent) << int(Qt::Checked) << false << QColor() << false;
    }

    void checkBoxWhileMultiSelecting()
    {
        QFETCH(int, status);
        QFETCH(int, checkState);
        QFETCH(bool, multiSelecting);
        QFETCH(QColor, boxColour);
        QFETCH(bool, tinted);
        ImSignalObject::instance()->setMultiSelectingState(multiSelecting);
        ChatMessageTextItem item(message(Student, ChatMsgType::Text, QStringLiteral("hi"), ChatMsg::SentStatus(status)),
                                 m_model.get());
        // Set on the item itself before painting. With multi-selecting off, a row that is still
        // checked must look like an ordinary one.
        item.setItemCheckState(Qt::CheckState(checkState));
        const Painted painted = paintRow(&item, row(true));
        // Inside the box, clear of its border and of the tick.
        const QPoint inBox(12 + 3, 10 + 9 + 3);
        if (boxColour.isValid())
            QCOMPARE(painted.image.pixelColor(inBox), boxColour);
        else
            QVERIFY(painted.image.pixelColor(inBox) != QColor(QStringLiteral("#21B383")));

        // The expected colour is blended by QPainter in the same image format, so its rounding
        // matches and an exact comparison works. The tint goes over magenta, which means that a
        // checked row is expected to lay it straight on the canvas, without RowBackground beneath.
        QImage tint(1, 1, QImage::Format_ARGB32_Premultiplied);
        tint.fill(CanvasColour);
        // The temporary painter ends with this statement, so the pixel can be read afterwards.
        QPainter(&tint).fillRect(tint.rect(), QColor(218, 222, 228, 76));
        QCOMPARE(painted.image.pixelColor(Width - 2, 1), tinted ? tint.pixelColor(0, 0) : RowBackground);
    }

    void classRoleBadge_data()
    {
        QTest::addColumn<quint64>("talker");
        QTest::addColumn<bool>("badge");
        QTest::newRow("student: no badge") << Student << false;
        QTest::newRow("teacher: badge") << Teacher << true;
    }

    void classRoleBadge()
    {
        QFETCH(quint64, talker);
        QFETCH(bool, badge);
        // The same name for both, so that only the badge moves it.
        ContactsEngine::instance()->setMemberNickname(Group, talker, QStringLiteral("Sam"));
        // Needed when the talker is the teacher. The reference row is painted for Student and
        // would otherwise show the name from addClass(), so the two rows could not be compared.
        ContactsEngine::instance()->setMemberNickname(Group, Student, QStringLiteral("Sam"));
        ProbeItem reference(message(Student, ChatMsgType::Text, QString()), m_model.get(),
                            ChatMessageItem::ItemType::Text, QSize(80, 40));
        ProbeItem item(message(talker, ChatMsgType::Text, QString()), m_model.get(), ChatMessageItem::ItemType::Text,
                       QSize(80, 40));
        const QModelIndex index = row(true);
        const Painted painted = paintRow(&item, index);
        const Painted plain = paintRow(&reference, index);
        const QRect strip = item.nameStrip(painted.option);

        // Only the identity is filled in, which is enough to ask for the badge's text. Its width
        // is then measured with the font at hand and not written as a fixed number.
        ClusterMemberInfo teacher;
        teacher.lessonIdentity = ClusterMemberInfo::Teacher;
        const int bw = badgeSize(teacher.lessonIdentityString()).width();
        const QPair<int, int> ink = inkColumns(painted.image, strip, RowBackground);
        const QPair<int, int> plainInk = inkColumns(plain.image, strip, RowBackground);
        // The name begins 5 px inside the strip. The 2 px taken off leave room for differences in
        // where the first glyph's ink starts.
        QVERIFY(plainInk.first > strip.left() + 5 - 2);
        // Without a badge the row must match the reference column for column, and the checks on
        // the shift below do not apply.
        if (!badge) {
            QCOMPARE(ink, plainInk);
            return;
        }
        // The badge sits at the strip's corner and the name moves right by its width.
        QVERIFY(ink.first <= strip.left() + 1);
        // Leaves out the badge's columns, so the first ink found belongs to the name. With a badge
        // 32 px wide, a name whose ink starts at 72 in the plain row must start at 104 here. The
        // last column is compared too, so a cut or squeezed name would fail.
        const QPair<int, int> nameInk = inkColumns(painted.image, strip.adjusted(bw, 0, 0, 0), RowBackground);
        QCOMPARE(nameInk.first - bw, plainInk.first);
        QCOMPARE(nameInk.second - bw, plainInk.second);
    }

    void longSenderNameIsElided()
    {
        ProbeItem item(message(LongNamed, ChatMsgType::Text, QString()), m_model.get(), ChatMessageItem::ItemType::Text,
                       QSize(80, 40));
        const QModelIndex index = row(true);
        const Painted painted = paintRow(&item, index);
        const QRect strip = item.nameStrip(painted.option);
        QFont font;
        font.setPixelSize(12);
        const QFontMetrics fm(font);
        // Makes sure that the font at hand gives a name long enough to be cut. The text starts at
        // 66 + 5 = 71, so the cut name must stay left of 71 + 240 = 311, while the full name would
        // run to about 371 or further in a strip that reaches 577.
        QVERIFY(fm.horizontalAdvance(LongName) > 300);
        const QString shown = fm.elidedText(LongName, Qt::ElideRight, 240);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        const QPair<int, int> ink = inkColumns(painted.image, strip, RowBackground);
        const int textLeft = strip.left() + 5;
        QVERIFY(ink.second < textLeft + 240);
        // Checks the other side: the name must use the room it has and not stop early. The 4 px
        // allow for the blank after the ellipsis.
        QVERIFY(ink.second >= textLeft + fm.horizontalAdvance(shown) - 4);
    }

    void sendStateIcon_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("side"); // 0: nothing shown
        QTest::addColumn<bool>("loadingFrame");
        QTest::newRow("own, being sent: the loading frame") << true << int(ChatMsg::Sending) << 16 << true;
        QTest::newRow("own, failed: the resend icon") << true << int(ChatMsg::SendFailed) << 20 << false;
        QTest::newRow("own, sent: nothing") << true << int(ChatMsg::Sent) << 0 << false;
        QTest::newRow("other, failed: nothing") << false << int(ChatMsg::SendFailed) << 0 << false;
    }

    void sendStateIcon()
    {
        QFETCH(bool, own);
        QFETCH(int, status);
        QFETCH(int, side);
        QFETCH(bool, loadingFrame);
        ProbeItem item(message(own ? Me : Student, ChatMsgType::Text, QString(), ChatMsg::SentStatus(status)),
                       m_model.get(), ChatMessageItem::ItemType::Text, QSize(100, 41));
        const QModelIndex index = row(false);
        const Painted painted = paintRow(&item, index);
        const QRect bubble = item.bubble(painted.option, index);
        const QRect icon = item.resendIconRect(painted.option, index);
        // The item answers this rectangle whether or not an icon is painted, so its size and place
        // are checked for the sent and the other user's rows too, before the early return below.
        const int expectedSide = status == ChatMsg::Sending ? 16 : 20;
        QCOMPARE(icon.width(), expectedSide);
        // The own bubble is 100 px wide and ends at 533, so it starts at 434 and the icon's last
        // column is 418.
        QCOMPARE(icon.right(), bubble.left() - 16);
        QCOMPARE(icon.top() - bubble.top(), bubble.bottom() - icon.bottom());

        // Left of the bubble nothing but the avatar and the icon is painted.
        QRect beside;
        // Gathers the bounds of everything that is not background left of the bubble. In an own
        // row the avatar is at the right and outside these columns; in the other user's row it is
        // at the left and has to be skipped.
        for (int y = 0; y < painted.image.height(); ++y) {
            for (int x = 0; x < bubble.left(); ++x) {
                if (painted.image.pixelColor(x, y) != RowBackground && !item.avatarRect(painted.option).contains(x, y))
                    beside |= QRect(x, y, 1, 1);
            }
        }
        if (side == 0) {
            QVERIFY(beside.isNull());
            return;
        }
        QCOMPARE(icon.width(), side);
        QVERIFY(icon.contains(beside));
        if (loadingFrame) {
            // The current frame of the animation, scaled into the 16 x 16 square.
            QMovie movie(QStringLiteral(":/chat/images/chat/loading.gif"));
            QVERIFY(movie.isValid());
            // A single frame would make this a still picture, and the comparison with frame 0
            // would then say nothing about an animation.
            QVERIFY(movie.frameCount() > 1);
            // The row was painted right after it was built, so it is expected to show the first
            // frame.
            QVERIFY(movie.jumpToFrame(0));
            QImage expected(icon.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(RowBackground);
            QPainter p(&expected);
            // The pictures are compared pixel by pixel, so the frame has to be scaled with the
            // same smooth filter as in the row. Without the hint the pixels would come from a
            // different scaling method.
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawPixmap(expected.rect(), movie.currentPixmap());
            // Painting has to be finished before the image is compared.
            p.end();
            QCOMPARE(painted.image.copy(icon), expected);
        } else {
            // The red disc of the resend icon, clear of its white mark.
            QCOMPARE(painted.image.pixelColor(icon.topLeft() + QPoint(4, icon.height() / 2)).name(),
                     QStringLiteral("#f5484a"));
        }
    }

    void quoteIsReservedInTheBubble()
    {
        ChatMsg target;
        target.setClusterID(Group);
        target.setTalkerUID(Teacher);
        target.setType(ChatMsgType::Text);
        target.setContent(QStringLiteral("Field trip forms are due Friday, please bring them signed."));
        // The target is added first, because the quoting message refers to it by the id of the
        // returned record and the item looks it up when it is built.
        const ChatMsgPtr quoted = ChatEngine::instance()->addMessage(target);

        // A plain red avatar keeps white out of the area beside the bubble. White in an avatar
        // would widen the bounds measured further down.
        AvatarManager::instance()->setUserAvatar(Student, solid(Qt::red));
        const QString text = QStringLiteral("Thanks!");
        ChatMsgPtr quoting = message(Student, ChatMsgType::Text, text);
        quoting->setQuoteMsgID(quoted->msgID());
        ChatMessageTextItem withQuote(quoting, m_model.get());
        ChatMessageTextItem plain(message(Student, ChatMsgType::Text, text), m_model.get());
        QVERIFY(withQuote.quoteMessage());
        QCOMPARE(withQuote.quoteMessage()->msgID(), quoted->msgID());
        QCOMPARE(withQuote.quoteMessage()->content(), quoted->content());
        QVERIFY(!plain.quoteMessage());

        // 336 is the width limit that the items are expected to use as well. With another limit
        // the text could wrap differently and the sizes would not match.
        const QSize quoteSize = MessageQuote::calcSize(quoted, 336);
        QVERIFY(quoteSize.isValid());
        const QModelIndex index = row(false);
        const Painted a = paintRow(&withQuote, index);
        const Painted b = paintRow(&plain, index);
        // The sender is another user, so the bubble is white and its extent can be read from the
        // image. The glyphs inside do not change the outer bounds.
        const QRect quotingBubble = colourBounds(a.image, Qt::white, a.image.rect());
        const QRect plainBubble = colourBounds(b.image, Qt::white, b.image.rect());
        QVERIFY(quotingBubble.width() >= quoteSize.width());
        // A lower bound and not an equality, which leaves room for spacing between the quote and
        // the text.
        QVERIFY(quotingBubble.height() >= plainBubble.height() + quoteSize.height());
        QVERIFY(a.image.height() >= b.image.height() + quoteSize.height());
    }

    void quotedMessageFetchedAtConstruction()
    {
        ChatMsg target;
        target.setClusterID(Group);
        target.setTalkerUID(Teacher);
        target.setType(ChatMsgType::Text);
        target.setContent(QStringLiteral("the quoted text"));
        const ChatMsgPtr quoted = ChatEngine::instance()->addMessage(target);

        ChatMsgPtr msg = message(Student, ChatMsgType::Text, QString());
        msg->setQuoteMsgID(quoted->msgID());
        ProbeItem found(msg, m_model.get(), ChatMessageItem::ItemType::Text, QSize(10, 10));
        QCOMPARE(found.quoteSize(), MessageQuote::calcSize(quoted, 336));

        // The id lies 50 beyond the only message added so far, so the lookup finds nothing. The
        // item then has no quote and reserves no space for one.
        ChatMsgPtr missing = message(Student, ChatMsgType::Text, QString());
        missing->setQuoteMsgID(quoted->msgID() + 50);
        ProbeItem lost(missing, m_model.get(), ChatMessageItem::ItemType::Text, QSize(10, 10));
        QVERIFY(!lost.quoteMessage());
        QCOMPARE(lost.quoteSize(), QSize(-1, -1));

        // A recall of the quoted message is taken into the item's copy; another id changes nothing.
        const ChatMsgPtr other = ChatEngine::instance()->addMessage(target);
        QVERIFY(ChatEngine::instance()->recallMessage(Group, other->msgID()));
        QVERIFY(!found.quoteMessage()->isUndone());
        QVERIFY(ChatEngine::instance()->recallMessage(Group, quoted->msgID()));
        QVERIFY(found.quoteMessage()->isUndone());
        // A recall changes what the quote shows, so its size must be measured again from the
        // item's updated copy; the size taken at construction would be stale.
        QCOMPARE(found.quoteSize(), MessageQuote::calcSize(found.quoteMessage(), 336));
    }

    // Each kind with a message gets two rows. The first has text that a JSON parser rejects, in
    // both content and extra. The second parses but yields an array, so code that looks up keys
    // finds no object.
    void badInputStillPaints_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("extra");
        for (int i = 0; i < rowKinds().size(); ++i) {
            if (rowKinds().at(i).minor)
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1, not JSON").arg(QLatin1String(rowKinds().at(i).name))))
                << i << QStringLiteral("{\"fileName\": oops") << QStringLiteral("}{");
            QTest::newRow(qPrintable(QStringLiteral("%1, JSON array").arg(QLatin1String(rowKinds().at(i).name))))
                << i << QStringLiteral("[1, 2]") << QStringLiteral("[]");
        }
    }

    void badInputStillPaints()
    {
        QFETCH(int, entry);
        QFETCH(QString, content);
        QFETCH(QString, extra);
        ChatMsgPtr msg = message(Student, ChatMsgType::Text, content);
        msg->setExtra(extra);
        msg->setQuoteMsgID(99999); // not held by the engine
        std::unique_ptr<ChatMessageItem> item(rowKinds().at(entry).make(msg, m_model.get()));
        QVERIFY(!item->quoteMessage());
        const Painted painted = paintRow(item.get(), row(true));
        QVERIFY(painted.image.height() >= 10);
        // The row's background is painted whatever the content says.
        QCOMPARE(painted.image.pixelColor(Width - 1, 0), RowBackground);
    }

    void unsupportedTextIsBuiltAtLoadTime()
    {
        const QString expected = QStringLiteral("[ID_ChatMessageUnsupported_MessageNoSupported]");
        // Asked before the translator is installed, so the text holds the bare id.
        QCOMPARE(ChatMessageUnsupportedItem::unsupportedText(), expected);
        ShowArgsTranslator translator;
        // From here on a fresh translation would carry " %1 %2 %3" after the id. The same text as
        // before shows that it is not translated again on a later call.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QCOMPARE(ChatMessageUnsupportedItem::unsupportedText(), expected);
        // If the check above fails, the test returns before this line. The translator still goes,
        // because the destructor of QTranslator removes it from the application.
        QCoreApplication::removeTranslator(&translator);
    }

    // No translator is installed in this test, so the texts are the bare ids. Two different codes
    // share one text, and a code outside the three is expected to give an empty string and not a
    // general message.
    void blockText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("own account banned") << 0x3060016 << QStringLiteral("ID_AccountBanned");
        QTest::newRow("other part banned") << 0x3060017 << QStringLiteral("ID_ChatMessageBlock_OtherPartHasBeenBanned");
        QTest::newRow("other part banned, second code")
            << 0x3060018 << QStringLiteral("ID_ChatMessageBlock_OtherPartHasBeenBanned");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("unknown") << 0x3060019 << QString();
        QTest::newRow("negative") << -1 << QString();
    }

    void blockText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        ChatMessageBlockItem item(code, m_model.get());
        QCOMPARE(item.text(), text);
        // The same height is expected for codes without a text, so it has to come from the font
        // and not from the text's size. A font height of 17 gives 17 - 1 + 20 = 36.
        QFont font;
        font.setPixelSize(12);
        // A flat row: the 12 px line, the foot's -1 and the margins, with no minimum.
        QCOMPARE(item.sizeHint(optionFor(QRect(0, 0, Width, 0)), row(false)).height(),
                 QFontMetrics(font).height() - 1 + 20);
    }

    void moreItemLoadingState()
    {
        ChatMessageMoreItem item(m_model.get());
        const QModelIndex index = row(false);
        // Painting gives the item its index. The repaint request checked below must name this row,
        // and before the first paint the item has not been told which row it is.
        paintRow(&item, index);
        QVERIFY(!item.isLoading());
        item.startLoading();
        QVERIFY(item.isLoading());
        // Starting again while loading must keep the state and not toggle it. The second
        // stopLoading() at the end checks the same for the idle state.
        item.startLoading();
        QVERIFY(item.isLoading());
        // Each change of state asks the model for a repaint of the row.
        QVERIFY(m_model->requests.contains(qMakePair(index.row(), int(ChatItemModelRole::UpdateRole))));
        // Both pictures are taken of the same row at the same width, so a difference between them
        // comes from the loading state.
        const Painted loading = paintRow(&item, index);
        item.stopLoading();
        QVERIFY(!item.isLoading());
        const Painted idle = paintRow(&item, index);
        QVERIFY(loading.image != idle.image);
        item.stopLoading();
        QVERIFY(!item.isLoading());
    }

    // 1000 is the signed-in user, 2001 the student and 2002 the teacher. Type 0 speaks of all
    // students and Type 1 of the one in TargetUID. Text that is not JSON and an unknown Type both
    // give an empty line.
    void muteNotice_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << QStringLiteral("mute!") << QString();
        QTest::newRow("unknown kind") << QStringLiteral("{\"Type\":7,\"OperatorUID\":1000}") << QString();
        QTest::newRow("I muted the students") << QStringLiteral("{\"Type\":0,\"OperatorUID\":1000,\"IsMute\":true}")
                                              << QStringLiteral("ID_ChatMessageMute_MutedStudentMSG %1 %2 %3");
        QTest::newRow("a teacher unmuted the students")
            << QStringLiteral("{\"Type\":0,\"OperatorUID\":2002,\"IsMute\":false}")
            << QStringLiteral("ID_ChatMessageMute_SomeOneUnMutedStudentMSG Mr. Okafor %2 %3");
        // The duration is in minutes and is shown in whole hours from some point on: 90 becomes "1
        // ID_hours" and the remaining 30 minutes are dropped, while 5 below stays "5 ID_minutes".
        // The %3 left over shows that this text takes two arguments.
        QTest::newRow("I muted a student for 90 minutes")
            << QStringLiteral("{\"Type\":1,\"OperatorUID\":1000,\"IsMute\":true,\"TargetUID\":2001,\"Duration\":90}")
            << QStringLiteral("ID_ChatMessageMute_MutedByYou Amara Diallo 1 ID_hours %3");
        // A Duration of 0 means no end, so the text gets the operator's name alone and no time.
        QTest::newRow("a teacher muted me for good")
            << QStringLiteral("{\"Type\":1,\"OperatorUID\":2002,\"IsMute\":true,\"TargetUID\":1000,\"Duration\":0}")
            << QStringLiteral("ID_ChatMessageMute_YouMutedBySomeOne Mr. Okafor %2 %3");
        // Neither side is the signed-in user, so the text takes three arguments, in the order
        // target, duration, operator.
        QTest::newRow("a teacher muted a student for 5 minutes")
            << QStringLiteral("{\"Type\":1,\"OperatorUID\":2002,\"IsMute\":true,\"TargetUID\":2001,\"Duration\":5}")
            << QStringLiteral("ID_ChatMessageMute_SomeOneMutedSomeOne Amara Diallo 5 ID_minutes Mr. Okafor");
    }

    void muteNotice()
    {
        QFETCH(QString, content);
        QFETCH(QString, text);
        ShowArgsTranslator translator;
        QCoreApplication::installTranslator(&translator);
        const QString shown = ChatMessageMuteItem::generateDisplay(Group, content);
        // Removed before the comparison, because a failed QCOMPARE leaves the function at once.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown, text);
    }

    void shieldingLine_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("text");
        // The clock stands at 2026-03-02 09:00.
        const qint64 today = QDateTime(QDate(2026, 3, 2), QTime(8, 30)).toSecsSinceEpoch();
        // The day before the fixture's clock. The expected text therefore puts ID_yesterday before
        // the time, while a time of the same day stands alone as 08:30. The times are built and
        // shown in local time, so the rows do not depend on the time zone.
        const qint64 yesterday = QDateTime(QDate(2026, 3, 1), QTime(17, 5)).toSecsSinceEpoch();
        QTest::newRow("not JSON") << QStringLiteral("{oops") << QString();
        QTest::newRow("no operator") << QStringLiteral("{\"opTime\":1}") << QString();
        QTest::newRow("blocked by me today") << QStringLiteral("{\"opUID\":1000,\"opTime\":%1}").arg(today)
                                             << QStringLiteral("ID_ChatMessageShielding_BlockedMessage 08:30 %2 %3");
        QTest::newRow("blocked by a teacher yesterday")
            << QStringLiteral("{\"opUID\":2002,\"opTime\":%1}").arg(yesterday)
            << QStringLiteral("ID_ChatMessageShielding_SomeBodyBlockedMessage Mr. Okafor ID_yesterday 17:05 %3");
    }

    // Runs the shielding text through the translator that shows its arguments. The row written by
    // the signed-in user is expected to fill in the time only, the teacher's row the name and then
    // the time.
    void shieldingLine()
    {
        QFETCH(QString, extra);
        QFETCH(QString, text);
        ShowArgsTranslator translator;
        QCoreApplication::installTranslator(&translator);
        const QString shown = ChatMessageShieldingItem::generateDisplay(extra, Group);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown, text);
    }

    void eventContentThatIsNotJsonLeavesTheOutParameters()
    {
        // 42 and "kept" are marks: if they are still there after the failed call, the function
        // returned without writing to those parameters. The second call, with valid JSON, shows
        // that kind is written when there is something to read.
        ChatMsg::EventMsgType kind = ChatMsg::EventMsgType(42);
        bool hasLink = false, linkDisabled = false, ownerCard = false;
        QString plain = QStringLiteral("kept"), link;
        QCOMPARE(ChatMessageEventItem::generateDisplay(Group, 10001, QStringLiteral("nope"), kind, hasLink,
                                                       linkDisabled, ownerCard, plain, link),
                 QString());
        QCOMPARE(int(kind), 42);
        QCOMPARE(plain, QStringLiteral("kept"));
        ChatMessageEventItem::generateDisplay(Group, 10001, QStringLiteral("{\"type\":3}"), kind, hasLink, linkDisabled,
                                              ownerCard, plain, link);
        QCOMPARE(int(kind), 3);
    }

    // The state is a set of bits. 0x81 joins 0x01 and 0x80, and although 0x80 also appears in the
    // download row, 0x01 takes precedence and the kind is Upload. Only the last row counts as
    // saved to the cloud.
    void fileTransferKind_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("savedToCloud");
        QTest::newRow("nothing") << 0 << 0 << false;
        QTest::newRow("upload and download: upload") << 0x81 << int(FileTransferStatus::Upload) << false;
        QTest::newRow("download done") << (0x80 | 0x800) << int(FileTransferStatus::Download) << false;
        QTest::newRow("saved to cloud") << (0x200000 | 0x2000000) << int(FileTransferStatus::SaveToCloud) << true;
    }

    void fileTransferKind()
    {
        QFETCH(int, state);
        QFETCH(int, kind);
        QFETCH(bool, savedToCloud);
        // The item shares this message, so a change to its extra below is within the item's reach.
        // The checks show at which call the item takes it over.
        ChatMsgPtr msg = message(Student, ChatMsgType::File, QStringLiteral("{\"fileName\":\"a.pdf\"}"));
        ChatMessageFileItem item(msg, m_model.get());
        QCOMPARE(item.fileTransferStatus(), 0);
        // The row keeps the state it read until the model hands it the finished transfer.
        msg->encodeToExtra(QStringLiteral("transferState"), state);
        // A progress report of 10 out of 100 must not make the item read the new state. Only
        // finishFileTransfer() does, and the kind and the cloud flag then follow from it.
        item.updateFileTransfer(QString(), QString(), 10, 100);
        QCOMPARE(item.fileTransferStatus(), 0);
        item.finishFileTransfer();
        QCOMPARE(item.fileTransferStatus(), state);
        QCOMPARE(int(item.fileTransferType()), kind);
        QCOMPARE(item.fileIsSavedToCloud(), savedToCloud);
    }

    // The second call has to find the mark left by the first. Otherwise the extra would be saved
    // twice and the event tracked twice.
    void noticeIsMarkedReadOnce()
    {
        ChatMsg notice;
        notice.setClusterID(Group);
        notice.setTalkerUID(Teacher);
        notice.setType(ChatMsgType::ClusterNotice);
        notice.setContent(QStringLiteral("{\"noticeContent\":\"Trip on Friday\",\"isConfirm\":0}"));
        const ChatMsgPtr stored = ChatEngine::instance()->addMessage(notice);
        ChatMessageClusterNoticeItem item(stored, nullptr, m_model.get());
        item.setNoticeReaded();
        item.setNoticeReaded();
        // Read from the record that the engine returned, so the mark is on the message itself and
        // not just inside the row.
        QVERIFY(stored->decodeFromExtra(QStringLiteral("hasRead"), false).toBool());
        QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("saveChatMsgExtra")), 1);
        const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().properties.value(QStringLiteral("class_id")).toString(), QStringLiteral("501"));
        QCOMPARE(events.first().properties.value(QStringLiteral("class_role")).toString(), QStringLiteral("学生"));
        // The content has isConfirm 0 and the event is expected to say true, so the two flags run
        // in opposite directions.
        QCOMPARE(events.first().properties.value(QStringLiteral("is_needconfirm")).toBool(), true);

        // The user's own notice is never marked.
        ChatMsgPtr own = message(Me, ChatMsgType::ClusterNotice, QStringLiteral("{}"));
        ChatMessageClusterNoticeItem ownItem(own, nullptr, m_model.get());
        ownItem.setNoticeReaded();
        QVERIFY(!own->decodeFromExtra(QStringLiteral("hasRead"), false).toBool());
        // The count is still 1, the event of the first notice; the own notice added none.
        QCOMPARE(KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement")).size(), 1);
    }

    // Each of the two reports is called twice and must be tracked once. The content_id comes from
    // the extra, where 314 is a number, and is expected as text.
    void assistantShownEventsOnce()
    {
        ChatMsgPtr msg = message(9000, ChatMsgType::Assistant,
                                 QStringLiteral("{\"title\":\"Welcome\",\"userGuidanceInfo\":{\"step\":2}}"));
        msg->setExtra(QStringLiteral("{\"contentID\":314}"));
        ChatMessageAssistantItem item(msg, m_model.get());
        item.trackShowOfficialMessage();
        item.trackShowOfficialMessage();
        item.trackShowNPCGuide();
        item.trackShowNPCGuide();
        const QList<TrackEvent> shown = KivTrack::instance()->events(QStringLiteral("ShowOfficialMessage"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().properties.value(QStringLiteral("content_id")).toString(), QStringLiteral("314"));
        QCOMPARE(shown.first().properties.value(QStringLiteral("message_type")).toString(), QStringLiteral("文字"));
        const QList<TrackEvent> guide = KivTrack::instance()->events(QStringLiteral("NPCguide"));
        QCOMPARE(guide.size(), 1);
        QCOMPARE(guide.first().properties.value(QStringLiteral("trigger_nodes")).toString(),
                 QStringLiteral("通知引导"));
        QVERIFY(msg->decodeFromExtra(QStringLiteral("hasTrackShowOfficialMsg"), false).toBool());
        // One save for each of the two events, not one for each of the four calls.
        QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("saveChatMsg")), 2);
    }

    // Only the cluster type and the talker vary, and together they decide whose picture is shown.
    // Talker 0 in a course stands for no member, so the official account's picture takes its
    // place.
    void avatarPicture_data()
    {
        QTest::addColumn<int>("clusterType");
        QTest::addColumn<quint64>("talker");
        QTest::addColumn<QString>("expected"); // "user", "official", "own official", "questionnaire"
        const int group = int(ClusterType::Group);
        const int assistant = int(ClusterType::Assistant);
        const int course = int(ClusterType::Course);
        QTest::newRow("group: the talker's avatar") << group << Student << "user";
        QTest::newRow("questionnaire: its own picture")
            << int(ClusterType::Questionnaire) << Student << "questionnaire";
        QTest::newRow("assistant, other talker: the account's picture") << assistant << Student << "official";
        QTest::newRow("assistant, own message: the user's avatar") << assistant << Me << "user";
        QTest::newRow("course, talker 0: the official account") << course << quint64(0) << "own official";
        QTest::newRow("course, a member: the member's avatar") << course << Student << "user";
    }

    void avatarPicture()
    {
        QFETCH(int, clusterType);
        QFETCH(quint64, talker);
        QFETCH(QString, expected);
        const ClusterID cid(501, ClusterType(clusterType));
        // Each possible source gets its own colour: red for the talker, green for the message's
        // cluster, blue for the signed-in user's assistant cluster. The colour at the avatar's
        // centre then names the source that was used.
        AvatarManager::instance()->setUserAvatar(talker, solid(Qt::red));
        AvatarManager::instance()->setClusterAvatar(cid, solid(Qt::green));
        AvatarManager::instance()->setClusterAvatar(ClusterID(Me, ClusterType::Assistant), solid(Qt::blue));
        ChatMsgPtr msg = message(talker, ChatMsgType::Text, QString());
        msg->setClusterID(cid);
        ProbeItem item(msg, m_model.get(), ChatMessageItem::ItemType::Text, QSize(80, 20));
        const Painted painted = paintRow(&item, row(false));
        const QPoint centre = item.avatarRect(painted.option).center();

        QColor colour = Qt::red;
        if (expected == QLatin1String("official"))
            colour = Qt::green;
        else if (expected == QLatin1String("own official"))
            colour = Qt::blue;
        if (expected == QLatin1String("questionnaire")) {
            // This picture comes from a resource and has no single colour, so the expected value
            // is taken from the middle of the same file, rendered at the avatar's size of 34 x 34.
            const QPixmap picture = ImageOp::magicAvatarSvg(
                QPixmap(QStringLiteral(":/chat/images/chat/questionnaires_avatar.png")), QSize(34, 34), 1.0);
            QVERIFY(!picture.isNull());
            colour = picture.toImage().pixelColor(17, 17);
        }
        QCOMPARE(painted.image.pixelColor(centre), colour);
    }

    // The fill depends on more than the sender: kind, file name, extra and quote all play a part.
    // A transparent bubble is recognised by the row background showing at its centre.
    // "field-trip.MP4" counts as a video although its ending is in capitals.
    void bubbleFill_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("withQuote");
        QTest::addColumn<QColor>("fill"); // what shows at the bubble's centre
        using T = ChatMessageItem::ItemType;
        QImage tinted(1, 1, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(RowBackground);
        // The grey fill is partly transparent, so the expected colour is what it gives over the
        // row background, blended by QPainter to get the same rounding.
        QPainter(&tinted).fillRect(tinted.rect(), QColor(28, 31, 37, 13));
        const QColor blocked = tinted.pixelColor(0, 0);
        const QColor white(Qt::white);
        const QString video = QStringLiteral("{\"fileName\":\"field-trip.MP4\"}");
        const QString pdf = QStringLiteral("{\"fileName\":\"form.pdf\"}");
        const QString sensitive = QStringLiteral("{\"IsSensitiveMsg\":true}");
        QTest::newRow("other's video file: transparent")
            << int(T::File) << false << video << "" << false << RowBackground;
        QTest::newRow("own video file: transparent") << int(T::File) << true << video << "" << false << RowBackground;
        QTest::newRow("file with a quote: transparent") << int(T::File) << true << pdf << "" << true << RowBackground;
        QTest::newRow("plain file: white") << int(T::File) << true << pdf << "" << false << white;
        QTest::newRow("other's sensitive text: transparent")
            << int(T::Text) << false << "" << sensitive << false << RowBackground;
        QTest::newRow("own sensitive text: own colour")
            << int(T::Text) << true << "" << sensitive << false << OwnBubble;
        QTest::newRow("own assistant message: own colour") << int(T::Assistant) << true << "{}"
                                                           << "" << false << OwnBubble;
        QTest::newRow("own assistant link card: white")
            << int(T::Assistant) << true << "{\"linkUrl\":\"https://example.org/a\"}"
            << "" << false << white;
        QTest::newRow("own unsupported: own colour") << int(T::Unsupported) << true << ""
                                                     << "" << false << OwnBubble;
        QTest::newRow("own image with a quote: own colour") << int(T::Image) << true << "{}"
                                                            << "" << true << OwnBubble;
        QTest::newRow("other's image with a quote: white") << int(T::Image) << false << "{}"
                                                           << "" << true << white;
        QTest::newRow("own card: white") << int(T::Card) << true << "{}"
                                         << "" << false << white;
        QTest::newRow("shielded: grey tint") << int(T::Shielding) << false << ""
                                             << "" << false << blocked;
        QTest::newRow("own sensitive row: grey tint") << int(T::Sensitive) << true << ""
                                                      << "" << false << blocked;
    }

    void bubbleFill()
    {
        QFETCH(int, kind);
        QFETCH(bool, own);
        QFETCH(QString, content);
        QFETCH(QString, extra);
        QFETCH(bool, withQuote);
        QFETCH(QColor, fill);
        ChatMsgPtr msg = message(own ? Me : Student, ChatMsgType::Text, content);
        msg->setExtra(extra);
        if (withQuote)
            msg->setQuoteMsgID(99999); // the bubble follows the id, held or not
        // The message keeps type Text throughout. The kind under test is the one the probe
        // answers.
        ProbeItem item(msg, m_model.get(), ChatMessageItem::ItemType(kind), QSize(120, 40));
        const QModelIndex index = row(false);
        const Painted painted = paintRow(&item, index);
        const QRect bubble = item.bubble(painted.option, index);
        QCOMPARE(painted.image.pixelColor(bubble.center()), fill);
        // Only image rows are outlined: the left edge of the bubble shows the grey line there.
        const QColor edge = painted.image.pixelColor(bubble.left(), bubble.center().y());
        // A bare edge != fill would accept any other colour, so the grey limit adds that the line
        // must be visible on white, which has a grey value of 255. The own fill #D2F0E7 already
        // has a grey value of 228, so for it the inequality is what decides.
        if (kind == int(ChatMessageItem::ItemType::Image))
            QVERIFY2(edge != fill && qGray(edge.rgb()) < 250, qPrintable(edge.name()));
        else
            QCOMPARE(edge, fill);
    }

    void quotedMessageShielded()
    {
        ChatMsg target;
        target.setClusterID(Group);
        target.setTalkerUID(Teacher);
        target.setType(ChatMsgType::Text);
        // 80 letters without a space, enough to need more than one line within 336 px. This gives
        // the quote a height that can shrink later.
        target.setContent(QString(80, QLatin1Char('w')));
        const ChatMsgPtr quoted = ChatEngine::instance()->addMessage(target);
        ChatMsgPtr msg = message(Student, ChatMsgType::Text, QString());
        msg->setQuoteMsgID(quoted->msgID());
        ProbeItem item(msg, m_model.get(), ChatMessageItem::ItemType::Text, QSize(10, 10));
        const QSize before = item.quoteSize();

        QVERIFY(ChatEngine::instance()->shieldMessage(Group, quoted->msgID()));
        QCOMPARE(item.quoteMessage()->type(), ChatMsgType::Shielded);
        // The row changed a copy of its own, never a record another reader holds.
        QCOMPARE(quoted->type(), ChatMsgType::Text);
        // Fetched again from the engine. The pointer kept from before still says Text while this
        // one says Shielded, so the engine is expected to replace its record and not to change the
        // one already given out.
        ChatMsgPtr stored;
        QVERIFY(ChatEngine::instance()->getChatMsg(Group, quoted->msgID(), stored));
        QCOMPARE(stored->type(), ChatMsgType::Shielded);
        QCOMPARE(item.quoteSize(), MessageQuote::calcSize(item.quoteMessage(), 336));
        // The two-line text gave way to the one-line blocked label.
        QVERIFY(item.quoteSize().height() < before.height());
    }

    // Takes the kinds that the bad-input test takes, those that are built around a message. The
    // minor ones have none to lose.
    void rowWithoutItsMessageStillPaints_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < rowKinds().size(); ++i) {
            if (!rowKinds().at(i).minor)
                QTest::newRow(rowKinds().at(i).name) << i;
        }
    }

    void rowWithoutItsMessageStillPaints()
    {
        QFETCH(int, entry);
        // Has to be announced before the item is built, as the warning comes from the
        // construction. QTest also fails the test if the announced message does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("message row built without a message")));
        std::unique_ptr<ChatMessageItem> item(rowKinds().at(entry).make(ChatMsgPtr(), m_model.get()));
        QVERIFY(!item->constChatMessage());
        // Without a message there is no talker to compare with the signed-in user; the row is
        // expected to answer that it is not left-aligned.
        QVERIFY(!item->isAlignLeft());
        const Painted painted = paintRow(item.get(), row(true));
        QCOMPARE(painted.image.pixelColor(Width - 1, 0), RowBackground);
        // From here on the calls only have to return without a message to work on. The casts give
        // null for the classes that lack the method, so each kind runs just the calls it has.
        item->changeSendState(ChatMsg::SendFailed);
        item->analyzeMessage();
        if (auto *notice = qobject_cast<ChatMessageClusterNoticeItem *>(item.get()))
            notice->setNoticeReaded();
        if (auto *assistant = qobject_cast<ChatMessageAssistantItem *>(item.get())) {
            assistant->trackShowOfficialMessage();
            assistant->trackShowNPCGuide();
        }
        if (auto *file = qobject_cast<ChatMessageFileTransferItem *>(item.get())) {
            file->updateFileTransfer(QString(), QString(), 5, 10);
            file->finishFileTransfer();
            QVERIFY(!file->fileIsSavedToCloud());
        }
        // Marking a notice without a message as read must not report anything either.
        QVERIFY(KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement")).isEmpty());
    }
};

// Creates the application object that pixmaps, fonts and translators rely on, then runs the
// private slots as tests. The moc output is included below because a class with Q_OBJECT is
// defined in a source file here and not in a header.
QTEST_MAIN(TestMessageItems)
#include "tst_messageitems.moc"
