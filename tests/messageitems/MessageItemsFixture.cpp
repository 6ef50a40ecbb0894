/*
 * Gives tests of chat rows what a row needs: contacts and a class in the engines, a small list
 * model, messages, and ways to paint and measure. A test calls Rows::start(), adds rows for their
 * indexes, builds items by hand or from the rowKinds() table, and paints them into an image or a
 * recorder. The model notes what items ask of it through setData(), and the pixel helpers find
 * where something was drawn. Rows::stop() must follow, as part of the state lives in singletons.
 */
#include "MessageItemsFixture.h"

#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChat/carditems/ChatMessageAssistantItem.h>
#include <KivChat/carditems/ChatMessageCardItem.h>
#include <KivChat/carditems/ChatMessageClusterCardItem.h>
#include <KivChat/carditems/ChatMessageClusterHomepageItem.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/carditems/ChatMessageLmsActivityCardItem.h>
#include <KivChat/carditems/ChatMessageMeetingItem.h>
#include <KivChat/carditems/ChatMessageTempClassroomItem.h>
#include <KivChat/carditems/ChatMessageTrialClassroomItem.h>
#include <KivChat/mediaitems/ChatMessageAudioItem.h>
#include <KivChat/mediaitems/ChatMessageEmotionItem.h>
#include <KivChat/mediaitems/ChatMessageExamItem.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/mediaitems/ChatMessageHomeworkItem.h>
#include <KivChat/mediaitems/ChatMessageImageItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/textitems/ChatMessageBlockItem.h>
#include <KivChat/textitems/ChatMessageEventItem.h>
#include <KivChat/textitems/ChatMessageMessageTopItem.h>
#include <KivChat/textitems/ChatMessageMicrolectureInviteItem.h>
#include <KivChat/textitems/ChatMessageMicrolectureShareItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageSensitiveItem.h>
#include <KivChat/textitems/ChatMessageSeparatorItem.h>
#include <KivChat/textitems/ChatMessageShieldingItem.h>
#include <KivChat/textitems/ChatMessageSurveyItem.h>
#include <KivChat/mediaitems/ChatMessageTestPaperItem.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChat/textitems/ChatMessageTimeItem.h>
#include <KivChat/textitems/ChatMessageUndoneItem.h>
#include <KivChat/textitems/ChatMessageUnsupportedItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>

#include <QCoreApplication>
#include <QPainter>
#include <QStringList>

using namespace KivEngine;

namespace MessageItemsFixture {

namespace {

// Registers a student, a teacher and a long-named user, then a class in which they are members and
// the teacher is owner. The test's own uid joins as a student but gets no user entry here.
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
    contacts->addCluster(ClusterBuilder(Group)
                             .named(QStringLiteral("Class 7B"))
                             .owner(Teacher)
                             .school(77)
                             .settings()
                             .members({EngineFixture::MyUid, Student, LongNamed}, ClusterMemberInfo::Student)
                             .member(Teacher, ClusterMemberInfo::Teacher));
}

// Makes the table entry for a row class that is built from a message and a model. The lambda
// captures nothing; the class comes in through the template argument. The last field stays false
// because such a row uses its message.
template<class Row>
RowKind messageRow(const char *name, ChatMessageItem::ItemType kind, bool flat)
{
    return RowKind{name,
                   [](const ChatMsgPtr &msg, QAbstractListModel *m) -> ChatMessageItem * { return new Row(msg, m); },
                   kind, flat, false};
}

} // namespace

// ---- RowsModel ----

void RowsModel::addRow(bool showName)
{
    // First and last are both the current size, which announces one row appended at the end. With
    // two rows present that is row 2. The change has to stay between the two calls, or the
    // attached model tester reports it.
    beginInsertRows(QModelIndex(), m_showName.size(), m_showName.size());
    m_showName << showName;
    endInsertRows();
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so any valid parent has zero rows; otherwise views and the tester
    // would see a tree.
    return parent.isValid() ? 0 : m_showName.size();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_showName.size())
        return QVariant();
    if (role == ChatItemModelRole::ShowSenderNameRole)
        return m_showName.at(index.row());
    // Converted to a plain QModelIndex, so that a reader can take exactly that type out of the
    // variant.
    if (role == ChatItemModelRole::PressedIndexRole)
        return QModelIndex(m_pressed);
    return QVariant();
}

bool RowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Noted before anything else, so requests that are turned down count too. Entry i here belongs
    // to entry i in values, so the two lists must grow and be cleared together.
    requests << qMakePair(index.row(), role);
    values << value;
    // As the message model: the index a left press started at.
    if (role == ChatItemModelRole::PressIndexRole)
        m_pressed = index;
    // The base class stores nothing and returns false, so the item sees its request refused and
    // dataChanged is not emitted. Only the pressed index is kept, written through one role and
    // read back in data() through another.
    return QAbstractListModel::setData(index, value, role);
}

// Gives the roles in the order they were asked for, with repeats, so a test can check sequence and
// number as well.
QList<int> RowsModel::roles() const
{
    QList<int> out;
    for (const auto &request : requests)
        out << request.second;
    return out;
}

// Forgets the requests only; the rows and the pressed index stay as they are.
void RowsModel::clearRequests()
{
    requests.clear();
    values.clear();
}

// ---- Rows ----

void Rows::start()
{
    // The class is added after both resets, so that it is set up anew on the state they leave.
    EngineFixture::reset();
    AvatarManager::instance()->reset();
    addClass();
    m_model = std::make_unique<RowsModel>();
    // Attached while the model is still empty, so every later insertion is checked.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get());
}

void Rows::stop()
{
    // The tester watches the model, so it goes first.
    m_tester.reset();
    m_model.reset();
    // This state sits in a singleton and would otherwise carry over into the next test.
    ImSignalObject::instance()->setMultiSelectingState(false);
}

QModelIndex Rows::add(bool showName)
{
    m_model->addRow(showName);
    // The index of the row just added, which is the last one. It is a plain index, so fetch a new
    // one after the model changes in other ways than appending.
    return m_model->index(m_model->rowCount() - 1);
}

// ---- ProbeItem ----

ProbeItem::ProbeItem(const ChatMsgPtr &msg, QAbstractListModel *model, ItemType kind, const QSize &content)
    : ChatMessageItem(msg, model)
    , m_kind(kind)
    , m_content(content)
{
}

// The form for rows that carry no message; kind and content size are given just as in the other
// constructor.
ProbeItem::ProbeItem(QAbstractListModel *model, ItemType kind, const QSize &content)
    : ChatMessageItem(model)
    , m_kind(kind)
    , m_content(content)
{
}

// ---- ShowArgsTranslator ----

ShowArgsTranslator::ShowArgsTranslator()
{
    // Active for the lifetime of the object, so a test needs only a local variable. Texts
    // translated before or after that are not affected.
    QCoreApplication::installTranslator(this);
}

ShowArgsTranslator::~ShowArgsTranslator()
{
    QCoreApplication::removeTranslator(this);
}

// Adds place holders to every id, so that arguments given to a text become visible: "ID_x" turns
// into "ID_x %1 %2 %3", and arg(5) then gives "ID_x 5 %2 %3". Context and plural count are
// ignored.
QString ShowArgsTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    const QString id = QString::fromLatin1(sourceText);
    // These four come back bare. Used as an argument of another text, an id with its own %1 would
    // have it filled by the next arg() call.
    static const QStringList words = {QStringLiteral("ID_hours"), QStringLiteral("ID_minutes"),
                                      QStringLiteral("ID_yesterday"), QStringLiteral("ID_yours")};
    return words.contains(id) ? id : id + QStringLiteral(" %1 %2 %3");
}

// ---- Helpers ----

QStyleOptionViewItem optionFor(const QRect &rect)
{
    // Only the rectangle is set; the other fields keep their defaults, so the row is neither
    // selected nor hovered.
    QStyleOptionViewItem option;
    option.rect = rect;
    return option;
}

QPixmap solid(const QColor &colour)
{
    QPixmap picture(80, 80);
    // A new pixmap has undefined content until it is filled.
    picture.fill(colour);
    return picture;
}

// Builds a message that the engine does not know. The ids are constants, so two messages made here
// have the same ones; set others where a test must tell them apart.
ChatMsgPtr message(quint64 talker, ChatMsgType type, const QString &content, ChatMsg::SentStatus status)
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

// Unlike message(), this one goes through the engine, and the pointer returned is the engine's.
// Use it where an item has to find the message there; no ids are set here.
ChatMsgPtr storedMessage(quint64 talker, const QString &text)
{
    ChatMsg target;
    target.setClusterID(Group);
    target.setTalkerUID(talker);
    target.setType(ChatMsgType::Text);
    target.setContent(text);
    return ChatEngine::instance()->addMessage(target);
}

// Paints the row at its own height: sizeHint() is asked first with the width and a height of 0,
// and its answer sets both the image and the rectangle to paint in.
Painted paintRow(ChatMessageItem *item, const QModelIndex &index, qreal dpr)
{
    const int h = item->sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height();
    // The image is sized in device pixels and the option in logical ones. A height of 40 at a
    // ratio of 2 gives an image 80 pixels high and a rectangle of 40.
    Painted painted{QImage(QSize(Width, h) * dpr, QImage::Format_ARGB32_Premultiplied),
                    optionFor(QRect(0, 0, Width, h))};
    // Has to be set before the painter starts, so that it scales logical coordinates up to the
    // whole image.
    painted.image.setDevicePixelRatio(dpr);
    // The image starts with undefined pixels; the known canvas colour also lets the ink helpers
    // tell what the row has drawn.
    painted.image.fill(CanvasColour);
    QPainter painter(&painted.image);
    item->paint(&painter, painted.option, index);
    return painted;
}

// Measures and paints like paintRow(), but at a chosen width and into a recorder instead of an
// image.
std::unique_ptr<PaintRecorder> record(ChatMessageItem *item, const QModelIndex &index, int width)
{
    const int h = item->sizeHint(optionFor(QRect(0, 0, width, 0)), index).height();
    auto recorder = std::make_unique<PaintRecorder>(QSize(width, h));
    QPainter painter(recorder.get());
    item->paint(&painter, optionFor(QRect(0, 0, width, h)), index);
    return recorder;
}

// Gives the smallest rectangle around all pixels of exactly this colour, gaps included. Pixels at
// (3,5) and (7,6) give x 3, y 5, width 5, height 2. Without a match it is a null rectangle.
// Coordinates are device pixels, so scale the area for a ratio other than 1.
QRect colourBounds(const QImage &image, const QColor &colour, const QRect &area)
{
    QRect bounds;
    // Clipping keeps pixelColor() inside the image. QRect's right and bottom are the last pixels
    // that belong to it, hence the <= in both loops.
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        for (int x = a.left(); x <= a.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

namespace {

// First and last column (Qt::Horizontal) or row with a pixel other than the background.
QPair<int, int> inkSpan(const QImage &image, const QRect &area, const QColor &background, Qt::Orientation along)
{
    // An area outside the image becomes an empty rectangle, whose last column lies before its
    // first. The loops then do not run and the result is (-1, -1), as for an area without ink.
    const QRect a = area.intersected(image.rect());
    const bool columns = along == Qt::Horizontal;
    const int outerFirst = columns ? a.left() : a.top();
    const int outerLast = columns ? a.right() : a.bottom();
    const int innerFirst = columns ? a.top() : a.left();
    const int innerLast = columns ? a.bottom() : a.right();
    int first = -1;
    int last = -1;
    // The outer loop walks the direction that is reported, the inner one crosses it. Ink in
    // columns 12 and 15 alone gives (12, 15); the gap between them is not visible in the result.
    for (int outer = outerFirst; outer <= outerLast; ++outer) {
        for (int inner = innerFirst; inner <= innerLast; ++inner) {
            const QPoint p = columns ? QPoint(outer, inner) : QPoint(inner, outer);
            if (image.pixelColor(p) != background) {
                if (first < 0)
                    first = outer;
                last = outer;
                // One differing pixel is enough for this column or row, so the rest of it is
                // skipped.
                break;
            }
        }
    }
    return qMakePair(first, last);
}

} // namespace

QPair<int, int> inkColumns(const QImage &image, const QRect &area, const QColor &background)
{
    return inkSpan(image, area, background, Qt::Horizontal);
}

QPair<int, int> inkRows(const QImage &image, const QRect &area, const QColor &background)
{
    return inkSpan(image, area, background, Qt::Vertical);
}

// The table is built on the first call and then shared, so the returned reference stays valid. The
// name is what tells entries apart, not the kind, since two of them answer Event. The last field
// is true for the rows whose maker ignores the message: Time, More, Separator and Block.
const QList<RowKind> &rowKinds()
{
    using T = ChatMessageItem::ItemType;
    static const QList<RowKind> kinds = {
        messageRow<ChatMessageTextItem>("Text", T::Text, false),
        messageRow<ChatMessageImageItem>("Image", T::Image, false),
        messageRow<ChatMessageTempClassroomItem>("TempClassroom", T::TempClassroom, false),
        messageRow<ChatMessageCardItem>("Card", T::Card, false),
        messageRow<ChatMessageAudioItem>("Audio", T::Audio, false),
        messageRow<ChatMessageFileItem>("File", T::File, false),
        messageRow<ChatMessageEventItem>("Event", T::Event, true),
        // The pinned-message notice answers the event kind.
        messageRow<ChatMessageMessageTopItem>("MessageTop", T::Event, true),
        {"Time",
         [](const ChatMsgPtr &, QAbstractListModel *m) -> ChatMessageItem * {
             return new ChatMessageTimeItem(1772438400, m);
         },
         T::Time, true, true},
        {"More",
         [](const ChatMsgPtr &, QAbstractListModel *m) -> ChatMessageItem * { return new ChatMessageMoreItem(m); },
         T::More, true, true},
        {"Separator",
         [](const ChatMsgPtr &, QAbstractListModel *m) -> ChatMessageItem * { return new ChatMessageSeparatorItem(m); },
         T::Separator, true, true},
        messageRow<ChatMessageEmotionItem>("Emotion", T::Emotion, false),
        messageRow<ChatMessageUndoneItem>("Undone", T::Undone, true),
        messageRow<ChatMessageMuteItem>("Mute", T::Mute, true),
        messageRow<ChatMessageTrialClassroomItem>("TrialClassroom", T::TrialClassroom, false),
        messageRow<ChatMessageMeetingItem>("Meeting", T::Meeting, false),
        messageRow<ChatMessageUnsupportedItem>("Unsupported", T::Unsupported, false),
        messageRow<ChatMessageClusterCardItem>("ClusterCard", T::ClusterCard, false),
        messageRow<ChatMessageShieldingItem>("Shielding", T::Shielding, false),
        messageRow<ChatMessageSensitiveItem>("Sensitive", T::Sensitive, false),
        messageRow<ChatMessageHomeworkItem>("Homework", T::Homework, false),
        messageRow<ChatMessageExamItem>("Exam", T::Exam, false),
        messageRow<ChatMessageTestPaperItem>("TestPaper", T::TestPaper, false),
        messageRow<ChatMessageMicrolectureShareItem>("MicrolectureShare", T::MicrolectureShare, false),
        messageRow<ChatMessageMicrolectureInviteItem>("MicrolectureInvite", T::MicrolectureInvite, false),
        messageRow<ChatMessageSurveyItem>("Survey", T::Survey, false),
        {"Block",
         [](const ChatMsgPtr &, QAbstractListModel *m) -> ChatMessageItem * { return new ChatMessageBlockItem(0, m); },
         T::Block, true, true},
        {"ClusterNotice",
         [](const ChatMsgPtr &msg, QAbstractListModel *m) -> ChatMessageItem * {
             // Written out because this constructor takes an argument between message and model,
             // which messageRow() cannot supply. The row does use its message, so the last field
             // is false.
             return new ChatMessageClusterNoticeItem(msg, nullptr, m);
         },
         T::ClusterNotice, false, false},
        messageRow<ChatMessageAssistantItem>("Assistant", T::Assistant, false),
        messageRow<ChatMessageLmsActivityCardItem>("LmsActivityCard", T::LmsActivityCard, false),
        messageRow<ChatMessageClusterHomepageItem>("ClusterHomepage", T::ClusterHomepage, false),
    };
    return kinds;
}

} // namespace MessageItemsFixture
