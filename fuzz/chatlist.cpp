// The conversation list as peers and the server drive it: conversation records added, changed
// (one or several at once) and deleted, messages arriving (the input's message among them, so its
// last-message line is drawn), drafts written and cleared, pins, do-not-disturb and mutes,
// homework tasks, lessons added, moved and removed, the clock, unread counts, conversations
// opened, the list rebuilt; members', classes' and lessons' names are the input's. Every row is
// sized and painted by the row delegate when an operation asks for it (at the one width it
// names), and at the end (at every width). Also: all messages cleared, a friend deleted, a
// message recalled or blocked, avatars changed, chats shown and closed from the host bus, the
// course removed and added again, lessons changed together, classroom counts; the user's clicks
// on a row (on a lesson's enter button when the input aims there) with the host marking the
// classroom it starts, the classroom's answers, the next unread conversation asked for, a first
// conversation with a teacher of the school opened and hidden, a second course that has no
// conversation of its own listed by its lesson, opened and removed, the questionnaire listed
// and its unread count changed, the recent conversations asked for on the host bus. One
// delegate paints an input's rows, as a list's does, so rows that did not change are copied.
//
// After every step, beyond "no crash": the model passes QAbstractItemModelTester, every
// conversation is listed once, and each row goes before the next by the list's order (its kind,
// pin, lesson, task, then the later of its last message and its draft).
//
// Sections: "msg", "content", "extra" (the message that arrivals and records carry when their
// operation asks for it), "names" (members' names in the class: "<uid> <name>" lines), "titles"
// (the names of the classes 502 .. 504 and of the lessons, one a line), "draft" (the text of
// drafts), "ops" (the operations: bytes; missing bytes read as 0).
#include "ClusterBuilder.h"
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListSortKey.h>
#include <KivChat/chatlist/ChatListViewItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryClassRoomMgr.h>
#include <KivPluginPool/MemoryCoursewareMgr.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QColor>
#include <QDateTime>
#include <QMouseEvent>
#include <QPixmap>
#include <QSet>
#include <QTextDocumentFragment>

#include <map>
#include <memory>

using namespace KivEngine;
using FuzzInput::Bytes;

namespace {

constexpr quint64 School = 77;
constexpr quint64 Course = 601;
constexpr quint64 OtherCourse = 602; // listed by its lessons alone: the chat engine has no record of it

uint now()
{
    return CoreEngine::instance()->serverTime();
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The rows are the model's conversations, each once, in the list's order.
void checkOrder(const ChatListModel *model, const std::map<ClusterID, uint> &draftTimes)
{
    const Sessions &rows = model->sessions();
    KIV_FUZZ_CHECK(int(rows.size()) == model->rowCount());
    QSet<ClusterID> seen;
    for (const SessionPtr &row : rows) {
        KIV_FUZZ_CHECK(row);
        KIV_FUZZ_CHECK(!seen.contains(row->clusterID()));
        seen.insert(row->clusterID());
    }
    const auto keyAt = [&](size_t i) {
        const auto draft = draftTimes.find(rows[i]->clusterID());
        return ChatListSortKey(*rows[i], draft == draftTimes.end() ? 0 : draft->second);
    };
    for (size_t i = 1; i < rows.size(); ++i)
        KIV_FUZZ_CHECK(keyAt(i - 1) < keyAt(i));
}

void paintRows(const ChatListViewItem &delegate, ChatListModel *model, int pass = FuzzHost::AllWidths)
{
    FuzzHost::paintRows(delegate, *model, pass);
}

// The time a conversation's draft sorts it by, as the list keeps it: a draft taken out into the
// composer (cleared) keeps its time, and so does the same text put back; any other change takes
// the time it was made, and clearing what was already clear takes none.
void noteDraft(std::map<ClusterID, uint> &draftTimes, std::map<ClusterID, QString> &takenOut, const ClusterID &id,
               const QString &before, const QString &after, uint time)
{
    const auto out = takenOut.find(id);
    if (!before.isEmpty() && after.isEmpty()) {
        takenOut[id] = before;
        return;
    }
    const bool back = before.isEmpty() && !after.isEmpty() && out != takenOut.end() && out->second == after;
    if (out != takenOut.end())
        takenOut.erase(out);
    if (!back)
        draftTimes[id] = before.isEmpty() && after.isEmpty() ? 0 : time;
}

// A conversation with a teacher of the school that becomes their one-to-one chat takes its draft
// along, unless the chat has one: the draft's time goes with it.
void followCarriedDrafts(ChatListModel *model, std::map<ClusterID, uint> &draftTimes)
{
    for (const quint64 uid : {FuzzHost::Teacher, FuzzHost::Student}) {
        const ClusterID teacher(uid, ClusterType::SchoolTeacher);
        const auto held = draftTimes.find(teacher);
        if (held == draftTimes.end() || held->second == 0 || model->hasDraft(teacher))
            continue;
        // Only the one-to-one chat with that peer takes it.
        if (uid == FuzzHost::Student)
            draftTimes[FuzzHost::PeerChat] = held->second;
        held->second = 0;
    }
}

// A point of a lesson's enter button in a row of the given rectangle, or the null point. The
// buttons stand at the right end of their bands, each far taller than the steps.
QPoint lessonButtonOf(const QModelIndex &index, const QRect &rect)
{
    for (int y = rect.top(); y <= rect.bottom(); y += 6) {
        for (int x = rect.right() - 16; x >= rect.right() - 48; x -= 16) {
            if (ChatListViewItem::lessonButtonAt(index, QPoint(x, y), rect) >= 0)
                return QPoint(x, y);
        }
    }
    return QPoint();
}

// The user presses and releases the left button at a point of a row 330 pixels wide.
void clickRow(ChatListViewItem &delegate, ChatListModel *model, const QModelIndex &index, Bytes &bytes)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 330, 0);
    option.state = QStyle::State_Enabled;
    option.rect.setHeight(qBound(1, delegate.sizeHint(option, index).height(), 2000));
    QPoint point(bytes.next() * option.rect.width() / 256, bytes.next() * option.rect.height() / 256);
    if (bytes.next() & 1) {
        const QPoint button = lessonButtonOf(index, option.rect);
        if (!button.isNull())
            point = button;
    }
    // What the list reads of a row before it hands it the click.
    index.data(ChatListRole::HasLessonRole);
    index.data(ChatListRole::EnteringLessonIdsRole);
    index.data(ChatListRole::DetachedRole);
    QAbstractItemDelegate &events = delegate;
    QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    events.editorEvent(&press, model, option, index);
    QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    events.editorEvent(&release, model, option, index);
}

QString lineOf(const QByteArray &body, int which)
{
    const QList<QByteArray> lines = body.split('\n');
    return QString::fromUtf8(lines.value(which % std::max(1, lines.size())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size,
                                 FuzzInput::messageSections() + QList<QByteArray>{"names", "titles", "draft", "ops"});
    FuzzInput::applyNames(input);
    const ChatMsgPtr shape = FuzzInput::message(input);
    const QByteArray titles = input.section("titles").body;
    const QString draftText = input.section("draft").text();
    Bytes bytes(input.section("ops").present ? input.section("ops").body : input.unnamed().body);

    auto *chat = ChatEngine::instance();
    auto *contacts = ContactsEngine::instance();
    auto *lessons = CourseEngine::instance();
    QVector<ClusterID> conversations{FuzzHost::Class, FuzzHost::PeerChat};
    SnapshotCourse course;
    for (quint64 id = 502; id <= 504; ++id) {
        const ClusterID group(id, ClusterType::Group);
        contacts->addCluster(ClusterBuilder(group)
                                 .named(lineOf(titles, int(id - 502)))
                                 .school(School)
                                 .settings()
                                 .members({FuzzHost::Me, FuzzHost::Student}));
        conversations << group;
    }
    {
        course.schoolId = School;
        course.courseId = Course;
        course.courseType = 1;
        course.identity = 1;
        course.name = lineOf(titles, 3);
        lessons->addCourse(course, true);
        conversations << ClusterID(Course, ClusterType::Course);
    }
    for (const ClusterID &id : conversations) {
        Session session(id);
        session.setMsgTime(now() - uint(bytes.next() * 7));
        chat->addSession(session);
    }

    // The host's classroom manager, which answers the starts of classrooms, and its courseware
    // previews, which a recalled or blocked file closes.
    MemoryClassRoomMgr classrooms;
    MemoryCoursewareMgr courseware;
    Extension::instance()->addObject(&classrooms);
    Extension::instance()->addObject(&courseware);
    ChatListModel *model = ChatListModel::instance();
    {
        const QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ChatListViewItem delegate(nullptr);
        // The host starts the classroom of a lesson whose enter button was clicked and marks its
        // course's row as entering it.
        QObject::connect(&delegate, &ChatListViewItem::enterClassRoom, model,
                         [model](qulonglong, qulonglong classId, qulonglong courseId) {
                             for (int row = 0; row < model->rowCount(); ++row) {
                                 const QModelIndex index = model->index(row, 0);
                                 if (index.data(ChatListRole::ClusterIdRole).value<ClusterID>().id() == courseId)
                                     model->setData(index, QVariant::fromValue(quint64(classId)),
                                                    ChatListRole::EnterLessonRole);
                             }
                         });
        // The list makes its engine connections one turn later.
        settle();
        std::map<ClusterID, uint> draftTimes;
        std::map<ClusterID, QString> takenOut;
        quint64 nextLesson = 90001;
        const auto someConversation = [&]() { return conversations.at(bytes.next() % conversations.size()); };
        const auto someLesson = [&]() -> SnapshotLessonPtr {
            const SnapshotLessons all = lessons->snapshotLessons(School, Course, false);
            return all.isEmpty() ? nullptr : all.at(bytes.next() % all.size());
        };
        checkOrder(model, draftTimes);

        for (int step = 0; step < 64 && !bytes.atEnd(); ++step) {
            switch (bytes.next() % 16) {
            case 0: { // a record added or changed, its last message the input's
                const ClusterID id = someConversation();
                const SessionPtr record = chat->session(id);
                Session session = record ? *record : Session(id);
                ChatMsg last = *shape;
                last.setClusterID(id);
                session.setLastMsg(last);
                session.setMsgTime(now() - uint(bytes.next() * 3));
                session.setUnreadCount(uint(bytes.next() % 5));
                session.setIsMentionMe(bytes.next() % 4 == 0);
                chat->addSession(session);
                break;
            }
            case 1: { // a message arrives: the input's, or a short text
                const int how = bytes.next();
                ChatMsg msg = how & 1 ? *shape : ChatMsg();
                if (!(how & 1)) {
                    msg.setType(ChatMsgType::Text);
                    msg.setContent(QStringLiteral("See you at nine"));
                }
                msg.setMsgID(0);
                msg.setLocalID(0);
                msg.setSentStatus(ChatMsg::Sent);
                msg.setClusterID(someConversation());
                msg.setTalkerUID(how & 2 ? FuzzHost::Me : (how & 4 ? FuzzHost::Teacher : FuzzHost::Student));
                msg.setTime(now());
                chat->receiveMessage(msg);
                break;
            }
            case 2: { // several records change at once
                std::vector<Session> changes;
                for (int n = bytes.next() % 4; n >= 0; --n) {
                    if (const SessionPtr record = chat->session(someConversation())) {
                        Session session = *record;
                        session.setMsgTime(now() - uint(bytes.next() * 5));
                        changes.push_back(session);
                    }
                }
                chat->changeSessions(changes);
                break;
            }
            case 3:
                chat->removeSession(someConversation());
                break;
            case 4: { // a draft written, or cleared
                const ClusterID id = someConversation();
                const QString plain = bytes.next() & 1 ? draftText : QString();
                const QString before = model->draft(id).toPlainText();
                model->setDraft(id, plain.isEmpty() ? QTextDocumentFragment() : QTextDocumentFragment::fromPlainText(plain));
                noteDraft(draftTimes, takenOut, id, before, model->draft(id).toPlainText(), now());
                break;
            }
            case 5: {
                const ClusterID id = someConversation();
                const ClusterInfoPtr info = contacts->clusterInfo(id);
                if (info && info->userConfig) {
                    if (bytes.next() & 1)
                        contacts->switchMsgTop(id, info->userConfig->isMsgTop);
                    else
                        contacts->switchMsgFree(id, info->userConfig->isMsgFree);
                }
                break;
            }
            case 6: {
                const ClusterID id = someConversation();
                const int how = bytes.next();
                if (how & 1)
                    contacts->setClusterMute(id, how & 2);
                else
                    contacts->setMemberMute(id, FuzzHost::Me, how & 2, how & 4 ? now() + 600 : 0);
                break;
            }
            case 7:
                HomeworkManager::instance()->setHasHomework(Course, bytes.next() & 1);
                settle();
                break;
            case 8: {
                SnapshotLesson lesson;
                lesson.schoolId = School;
                lesson.courseId = Course;
                lesson.classId = nextLesson++;
                lesson.courseType = 1;
                lesson.state = quint8(1 + bytes.next() % 2);
                lesson.startTime = qint64(now()) - 600 + bytes.next() * 40;
                lesson.endTime = lesson.startTime + 45 * 60;
                lesson.identity = 1;
                lesson.name = lineOf(titles, bytes.next());
                lessons->addLesson(lesson);
                break;
            }
            case 9:
                if (const SnapshotLessonPtr lesson = someLesson()) {
                    if (bytes.next() & 1) {
                        SnapshotLesson moved = *lesson;
                        moved.startTime = qint64(now()) - 300 + bytes.next() * 30;
                        lessons->updateLesson(moved);
                    } else {
                        lessons->removeLesson(lesson->classId);
                    }
                }
                break;
            case 10:
                CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(now() + uint(bytes.next() + 1)));
                break;
            case 11:
                if (const SessionPtr record = chat->session(someConversation()))
                    chat->setUnreadCount(record->clusterID(), uint(bytes.next() % 120));
                break;
            case 12: { // a member renames themselves
                const QList<QByteArray> lines = input.section("names").body.split('\n');
                const QByteArray line = lines.value(bytes.next() % std::max(1, int(lines.size())));
                const quint64 who = bytes.next() & 1 ? FuzzHost::Teacher : FuzzHost::Student;
                contacts->setMemberNickname(FuzzHost::Class, who, QString::fromUtf8(line));
                break;
            }
            case 13: // at one width; at all of them at the end
                paintRows(delegate, model, bytes.next());
                break;
            case 14:
                model->onChatWith(someConversation(), bytes.next() & 1);
                break;
            default:
                switch (bytes.next() % 16) {
                case 0:
                    chat->completeInit();
                    break;
                case 1:
                    lessons->completeSnapshot();
                    break;
                case 2:
                    chat->clearAllMessages();
                    break;
                case 3:
                    contacts->deleteFriend(FuzzHost::PeerChat);
                    break;
                case 4: { // the newest message of a conversation recalled or blocked
                    const ClusterID id = someConversation();
                    const SessionPtr record = chat->session(id);
                    const quint64 msgID = record ? record->lastMsgID() : 0;
                    if (bytes.next() & 1)
                        chat->recallMessage(id, msgID);
                    else
                        chat->shieldMessage(id, msgID);
                    break;
                }
                case 5: {
                    QPixmap avatar(8, 8);
                    avatar.fill(QColor::fromRgb(QRgb(0xff000000u | uint(bytes.next()) << 8)));
                    if (bytes.next() & 1)
                        AvatarManager::instance()->setUserAvatar(FuzzHost::Student, avatar);
                    else
                        AvatarManager::instance()->setClusterAvatar(someConversation(), avatar);
                    break;
                }
                case 6: {
                    auto *bus = ImSignalObject::instance();
                    if (bytes.next() & 1)
                        emit bus->showSingleChat(someConversation());
                    else
                        emit bus->closeSingleChat(someConversation());
                    break;
                }
                case 7:
                    if (bytes.next() & 1)
                        lessons->removeCourse(Course);
                    else
                        lessons->addCourse(course, bytes.next() & 1);
                    break;
                case 8: { // every lesson moved at once
                    QVector<SnapshotLesson> moved;
                    for (const SnapshotLessonPtr &lesson : lessons->snapshotLessons(School, Course, false)) {
                        SnapshotLesson changed = *lesson;
                        changed.startTime += bytes.next() * 20 - 2560;
                        changed.endTime = changed.startTime + 45 * 60;
                        moved << changed;
                    }
                    lessons->updateLessons(moved);
                    break;
                }
                case 9:
                    if (const SnapshotLessonPtr lesson = someLesson())
                        lessons->setInClassroomCount(lesson->classId, bytes.next() % 40, 40);
                    break;
                case 10:
                    if (model->rowCount() > 0)
                        clickRow(delegate, model, model->index(bytes.next() % model->rowCount(), 0), bytes);
                    break;
                case 11: // the classroom's answer to a start: 2 while it starts, another code when it failed
                    if (const SnapshotLessonPtr lesson = someLesson())
                        classrooms.respondStartup(Course, lesson->classId, bytes.next() & 1 ? 2 : int(bytes.next() % 8));
                    break;
                case 12:
                    model->onPollUnread();
                    break;
                case 13: { // a first conversation with a teacher of the school: opened, written to, hidden
                    const ClusterID teacher(bytes.next() & 1 ? FuzzHost::Teacher : FuzzHost::Student,
                                            ClusterType::SchoolTeacher);
                    switch (bytes.next() % 3) {
                    case 0:
                        model->onChatWith(teacher, bytes.next() & 1);
                        break;
                    case 1: {
                        const QString before = model->draft(teacher).toPlainText();
                        model->setDraft(teacher, QTextDocumentFragment::fromPlainText(draftText + QLatin1Char('.')));
                        noteDraft(draftTimes, takenOut, teacher, before, model->draft(teacher).toPlainText(), now());
                        break;
                    }
                    default:
                        model->hideSchoolTeacherSession(teacher);
                        break;
                    }
                    break;
                }
                case 14:
                    switch (bytes.next() % 4) {
                    case 0: { // a lesson of it soon, a one-lesson course or not, added before or after it
                        const int how = bytes.next();
                        // Whether the chat engine makes a record of a course conversation it is asked for.
                        chat->setLoadSessionAvailable(how & 4);
                        SnapshotCourse other = course;
                        other.courseId = OtherCourse;
                        other.courseType = how & 1 ? 3 : 1;
                        other.name = lineOf(titles, 4);
                        if (!(how & 2))
                            lessons->addCourse(other, how & 8);
                        SnapshotLesson lesson;
                        lesson.schoolId = School;
                        lesson.courseId = OtherCourse;
                        lesson.classId = nextLesson++;
                        lesson.courseType = other.courseType;
                        lesson.state = 1;
                        lesson.startTime = qint64(now()) + bytes.next() * 60;
                        lesson.endTime = lesson.startTime + 45 * 60;
                        lesson.identity = 1;
                        lesson.name = lineOf(titles, bytes.next());
                        lessons->addLesson(lesson);
                        if (how & 2)
                            lessons->addCourse(other, how & 8);
                        break;
                    }
                    case 1:
                        lessons->removeCourse(OtherCourse);
                        break;
                    case 2:
                        for (const SnapshotLessonPtr &lesson : lessons->snapshotLessons(School, OtherCourse, false))
                            lessons->removeLesson(lesson->classId);
                        break;
                    default:
                        model->onChatWith(ClusterID(OtherCourse, ClusterType::Course), bytes.next() & 1);
                        break;
                    }
                    break;
                default:
                    switch (bytes.next() % 3) {
                    case 0:
                        SurveyManager::instance()->setSurvey(lineOf(titles, bytes.next()), draftText,
                                                             now() - uint(bytes.next()), uint(bytes.next() % 3));
                        break;
                    case 1:
                        SurveyManager::instance()->setUnreadCount(uint(bytes.next() % 5));
                        break;
                    default: {
                        auto *bus = ImSignalObject::instance();
                        emit bus->signalGetRecentChatList();
                        break;
                    }
                    }
                    break;
                }
                break;
            }
            settle();
            followCarriedDrafts(model, draftTimes);
            checkOrder(model, draftTimes);
        }
        paintRows(delegate, model);
    }
    ChatListModel::release();
    Extension::instance()->removeObject(&courseware);
    Extension::instance()->removeObject(&classrooms);
    FuzzHost::finishInput();
    return 0;
}
