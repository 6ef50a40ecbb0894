/*
 * Turns one JSON description of a sample school into the state of the chat, contacts, course and
 * task engines, and supplies the pictures, voices and stickers that go with it. Loading keeps the
 * parsed object in m_data, which the filling functions read, so it has to succeed first. Times in
 * the sample are minutes relative to the present, which keeps the school current whenever the demo
 * runs. Pictures are drawn in code or copied from files, then put in the chat engine's cache or
 * served by the loopback service. Drafts and live messages are separate steps that work through
 * the same conversation ids.
 */
#include "DemoSchool.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivChat/chatlist/ChatListModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommonEngine/MediaManager.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVector>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QtDebug>

#include <memory>
#include <vector>

using namespace KivEngine;

namespace {

// A conversation is identified by its number and its type together. The number is read as a
// double, which is exact up to 2^53; a missing key gives 0.
ClusterID clusterOf(const QJsonObject &object, const QString &idKey, const QString &typeKey)
{
    return ClusterID(quint64(object.value(idKey).toDouble()), ClusterType(object.value(typeKey).toInt()));
}

// A menu entry; the sample's addresses are paths on the service's web pages, which the server
// sends whole.
AssistantMenuEntry entryOf(const QJsonObject &object)
{
    // An address of "/help" becomes the web base address followed by "/help", while a full address
    // is left alone. The base address must therefore be set before a menu is built, as fillEngines
    // does.
    QString address = object.value(QStringLiteral("address")).toString();
    if (address.startsWith(QLatin1Char('/')))
        address = CoreEngine::instance()->webBaseUrl() + address;
    return {object.value(QStringLiteral("title")).toString(), address};
}

// An official account's menu: entries of a title and an address, or of a title and items.
AssistantMenuInfo menuOf(const QJsonArray &entries)
{
    AssistantMenuInfo menu;
    for (const QJsonValue &value : entries) {
        std::vector<AssistantMenuEntry> items;
        // An entry without "items" yields an empty array here, so it is stored as a plain entry
        // with an empty list beneath it.
        for (const QJsonValue &item : value.toObject().value(QStringLiteral("items")).toArray())
            items.push_back(entryOf(item.toObject()));
        menu.emplace_back(entryOf(value.toObject()), std::move(items));
    }
    return menu;
}

} // namespace

// On failure m_data keeps what it held before, since it is assigned only once the text has parsed
// as an object. A valid JSON array is refused too.
bool DemoSchool::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot open the sample school" << path;
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qWarning() << "the sample school is not a JSON object:" << error.errorString();
        return false;
    }
    m_data = doc.object();
    return true;
}

// The order matters: users come first because messages look up their talkers' names, clusters come
// before lessons because a course takes its name from its cluster, and the base addresses are set
// before the clusters' menus use them. The initialisation is completed last, when the data is in
// place.
void DemoSchool::fillEngines(const QString &apiBaseUrl) const
{
    auto *core = CoreEngine::instance();
    auto *contacts = ContactsEngine::instance();
    auto *chat = ChatEngine::instance();

    const quint64 me = quint64(m_data.value(QStringLiteral("me")).toDouble());
    QString myName;
    for (const QJsonValue &value : m_data.value(QStringLiteral("users")).toArray()) {
        const QJsonObject object = value.toObject();
        UserInfo user;
        user.uid = quint64(object.value(QStringLiteral("uid")).toDouble());
        user.nickname = object.value(QStringLiteral("nickname")).toString();
        user.displayName = user.nickname;
        contacts->addUser(user);
        if (user.uid == me)
            myName = user.nickname;
    }
    // Set after the loop because the name is found there. If no user has the uid of "me", the name
    // stays empty.
    core->setMe(me, myName);
    core->setBaseUrls(apiBaseUrl + QStringLiteral("/web"), apiBaseUrl);

    // Mutes are counted from this moment: a member with mutedForMinutes 5 may speak again at
    // started + 300 seconds. Zero or a missing value leaves the member unmuted.
    const uint started = core->serverTime();
    for (const QJsonValue &value : m_data.value(QStringLiteral("clusters")).toArray()) {
        const QJsonObject object = value.toObject();
        ClusterInfo info;
        info.id = clusterOf(object, QStringLiteral("id"), QStringLiteral("type"));
        info.name = object.value(QStringLiteral("name")).toString();
        info.ownerUID = quint64(object.value(QStringLiteral("owner")).toDouble());
        info.schoolId = 1;
        // A one-to-one conversation with someone who is not a friend yet is a temporary one.
        info.isFriendly = object.value(QStringLiteral("friendly")).toBool(true);
        // The configuration is a shared pointer that starts out null, so it is created before its
        // fields are set.
        info.userConfig = std::make_shared<ClusterUserConfig>();
        info.userConfig->isMsgTop = object.value(QStringLiteral("top")).toBool();
        info.userConfig->isMsgFree = object.value(QStringLiteral("free")).toBool();
        for (const QJsonValue &m : object.value(QStringLiteral("members")).toArray()) {
            auto member = std::make_shared<ClusterMemberInfo>();
            member->id = quint64(m.toObject().value(QStringLiteral("uid")).toDouble());
            member->lessonIdentity = m.toObject().value(QStringLiteral("lessonIdentity")).toInt();
            if (const int minutes = m.toObject().value(QStringLiteral("mutedForMinutes")).toInt(); minutes > 0) {
                member->isMute = true;
                member->allowSpeakTime = started + uint(minutes) * 60;
            }
            // Members are keyed by uid, so a uid listed twice keeps only the later entry.
            info.members[member->id] = member;
        }
        contacts->addCluster(info);
        if (object.contains(QStringLiteral("menu")))
            contacts->setAssistantMenu(info.id, menuOf(object.value(QStringLiteral("menu")).toArray()));

        // The session repeats the pinned state of the cluster's configuration, so the two agree.
        // Its unread count comes straight from the sample; fillUnreadHistory later adds messages
        // to match it.
        Session session(info.id);
        session.setIsTop(info.userConfig->isMsgTop);
        session.setUnreadCount(uint(object.value(QStringLiteral("unread")).toInt()));
        session.setIsMentionMe(object.value(QStringLiteral("mention")).toBool());
        chat->addSession(session);
    }

    // Read once and passed on, so that messages, lessons and tasks are placed against the same
    // instant and keep their distances from one another.
    const uint now = core->serverTime();
    // The older chatter goes in before the sample messages, so messages are added with the filler
    // ahead of the conversation it leads up to.
    fillUnreadHistory(now);
    // Holds the id of the message added just before, whichever conversation it belongs to. A
    // quoting message must therefore directly follow the one it quotes in the sample's list.
    quint64 previousQuote = 0;
    for (const QJsonValue &value : m_data.value(QStringLiteral("messages")).toArray()) {
        const QJsonObject object = value.toObject();
        ChatMsg msg;
        msg.setClusterID(clusterOf(object, QStringLiteral("cluster"), QStringLiteral("type")));
        msg.setTalkerUID(quint64(object.value(QStringLiteral("talker")).toDouble()));
        if (const UserInfoPtr user = contacts->userInfo(msg.talkerUID()))
            msg.setStrTalker(user->nickname);
        // The unsigned product is in seconds: minutesAgo 5 gives now - 300.
        msg.setTime(now - uint(object.value(QStringLiteral("minutesAgo")).toInt()) * 60);
        msg.setType(ChatMsgType(object.value(QStringLiteral("msgType")).toInt()));
        // Both type fields are set alike, so the message starts with no difference between its
        // present and original type.
        msg.setOriginnalType(msg.type());
        msg.setContent(object.value(QStringLiteral("content")).toString());
        // Invitations start some minutes before now: their "StartTime" follows the clock.
        if (object.contains(QStringLiteral("startMinutesAgo"))) {
            // The content is itself JSON held in a string, so it is parsed, given the new time and
            // written back as text. With startMinutesAgo 10, StartTime becomes now - 600. Text
            // that is not a JSON object would be replaced by one holding StartTime alone.
            QJsonObject content = QJsonDocument::fromJson(msg.content().toUtf8()).object();
            content.insert(QStringLiteral("StartTime"),
                           qint64(now) - qint64(object.value(QStringLiteral("startMinutesAgo")).toInt()) * 60);
            msg.setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
        }
        if (object.contains(QStringLiteral("extra")))
            msg.setExtra(QString::fromUtf8(
                QJsonDocument(object.value(QStringLiteral("extra")).toObject()).toJson(QJsonDocument::Compact)));
        // Times in the extra (when a member blocked the message), as minutes before now.
        const QJsonObject extraTimes = object.value(QStringLiteral("extraMinutesAgo")).toObject();
        // These times are added one by one after the extra has been set as a whole, so that they
        // join its other fields.
        for (auto it = extraTimes.begin(); it != extraTimes.end(); ++it)
            msg.encodeToExtra(it.key(), qint64(now) - qint64(it.value().toInt()) * 60);
        // An empty translation still counts as translated, because the key's presence decides and
        // not its text.
        if (object.contains(QStringLiteral("translated"))) {
            msg.setTranslated(object.value(QStringLiteral("translated")).toString());
            msg.setIsTranslated(true);
        }
        msg.setIsUndone(object.value(QStringLiteral("undone")).toBool());
        // A message of the user's that has not reached the server yet.
        if (object.contains(QStringLiteral("sentStatus")))
            msg.setSentStatus(ChatMsg::SentStatus(object.value(QStringLiteral("sentStatus")).toInt()));
        if (object.value(QStringLiteral("quote")).toBool())
            msg.setQuoteMsgID(previousQuote);
        // The id is read from the stored message that addMessage returns, not from the local msg.
        const ChatMsgPtr stored = chat->addMessage(msg);
        previousQuote = stored->msgID();
    }

    // Coming lessons of the courses, in the course engine's snapshot.
    auto *courses = CourseEngine::instance();
    for (const QJsonValue &value : m_data.value(QStringLiteral("lessons")).toArray()) {
        const QJsonObject object = value.toObject();
        const quint64 courseId = quint64(object.value(QStringLiteral("course")).toDouble());
        // 3: a course made of one lesson.
        const quint16 courseType = quint16(object.value(QStringLiteral("courseType")).toInt(1));
        // Several lessons may share a course, and only the first of them adds it. The course type
        // written on a later lesson still goes into that lesson, but no longer changes the course.
        if (!courses->snapshotCourse(courseId)) {
            SnapshotCourse course;
            course.schoolId = 1;
            course.courseId = courseId;
            course.courseType = courseType;
            course.identity = ClusterMemberInfo::Teacher;
            course.name = object.value(QStringLiteral("courseName")).toString();
            // The name of the matching course conversation takes precedence; the lesson's own
            // "courseName" serves when there is no such conversation.
            if (const ClusterInfoPtr info = contacts->clusterInfo(ClusterID(courseId, ClusterType::Course)))
                course.name = info->name;
            courses->addCourse(course, true);
        }
        SnapshotLesson lesson;
        lesson.schoolId = 1;
        lesson.courseId = courseId;
        lesson.classId = quint64(object.value(QStringLiteral("lesson")).toDouble());
        lesson.courseType = courseType;
        lesson.state = 1;
        // A lesson with startsInMinutes 30 and lengthMinutes 45 runs from now + 1800 to now + 4500
        // seconds. A negative start places it in the past.
        lesson.startTime = qint64(now) + object.value(QStringLiteral("startsInMinutes")).toInt() * 60;
        lesson.endTime = lesson.startTime + object.value(QStringLiteral("lengthMinutes")).toInt() * 60;
        lesson.identity = ClusterMemberInfo::Teacher;
        lesson.name = object.value(QStringLiteral("name")).toString();
        courses->addLesson(lesson);
        // A second record of the same lesson, tied to the first by classId. It carries what the
        // snapshot lesson is not given here: the teacher, who is the demo's user, and the length
        // in minutes.
        LessonInfo details;
        details.classId = lesson.classId;
        details.name = lesson.name;
        details.teacherUid = me;
        details.teacherName = myName;
        details.lengthMinutes = object.value(QStringLiteral("lengthMinutes")).toInt();
        courses->setLessonInfo(details);
    }
    // Tasks share the same now, so their due times line up with the lessons and messages above.
    fillTasks(now);
    // The server takes every message a moment after it is sent.
    chat->setSendAnswer(ChatEngine::SendAnswer::Succeed, 0, 600);
    // The host's start-up has loaded its local data.
    contacts->load(false);
    chat->completeInit();
}

// Works in two passes: the first counts the sample's messages for each conversation, the second
// adds as many older ones as its unread count still lacks. The users must be in the contacts
// engine already, or the added lines have no talker name.
void DemoSchool::fillUnreadHistory(uint now) const
{
    // A conversation that counts more unread messages than the sample writes out holds that many:
    // earlier lines of everyday chatter from its members, before its first sample message.
    const QJsonArray chatter = m_data.value(QStringLiteral("chatter")).toArray();
    const QJsonArray messages = m_data.value(QStringLiteral("messages")).toArray();
    const quint64 me = quint64(m_data.value(QStringLiteral("me")).toDouble());
    auto *contacts = ContactsEngine::instance();
    // Each conversation's sample messages: how many, and how many minutes ago the first was sent.
    struct Written
    {
        int count = 0;
        int earliest = 0;
    };
    QHash<ClusterID, Written> writtenOf;
    for (const QJsonValue &m : messages) {
        const QJsonObject message = m.toObject();
        // operator[] creates a zeroed entry the first time a conversation is met, and later
        // messages add to it.
        Written &written = writtenOf[clusterOf(message, QStringLiteral("cluster"), QStringLiteral("type"))];
        ++written.count;
        // The largest minutesAgo is the oldest message, so the sample's messages need not be in
        // order of time.
        written.earliest = qMax(written.earliest, message.value(QStringLiteral("minutesAgo")).toInt());
    }
    for (const QJsonValue &value : m_data.value(QStringLiteral("clusters")).toArray()) {
        const QJsonObject object = value.toObject();
        const ClusterID id = clusterOf(object, QStringLiteral("id"), QStringLiteral("type"));
        // A conversation without sample messages gets zeros here, and its chatter then ends one
        // minute before now.
        const Written sample = writtenOf.value(id);
        const int written = sample.count;
        const int earliest = sample.earliest;
        QVector<quint64> talkers;
        for (const QJsonValue &m : object.value(QStringLiteral("members")).toArray()) {
            const quint64 uid = quint64(m.toObject().value(QStringLiteral("uid")).toDouble());
            // The user is left out of the talkers, since one's own lines would not be unread.
            if (uid != me)
                talkers << uid;
        }
        // With 5 unread, 2 messages written and the oldest of them 30 minutes ago, 3 are missing,
        // and they are placed 33, 32 and 31 minutes ago.
        const int missing = object.value(QStringLiteral("unread")).toInt() - written;
        // The two empty checks also protect the remainders below from dividing by zero.
        if (missing <= 0 || chatter.isEmpty() || talkers.isEmpty())
            continue;
        for (int i = 0; i < missing; ++i) {
            ChatMsg msg;
            msg.setClusterID(id);
            // Talkers and lines each wrap around at their own length: 2 talkers and 3 lines give
            // six different pairs before the pattern repeats.
            msg.setTalkerUID(talkers.at(i % talkers.size()));
            if (const UserInfoPtr user = contacts->userInfo(msg.talkerUID()))
                msg.setStrTalker(user->nickname);
            // Oldest first, a minute apart, ending a minute before the first sample message.
            msg.setTime(now - uint(earliest + missing - i) * 60);
            msg.setType(ChatMsgType::Text);
            msg.setOriginnalType(ChatMsgType::Text);
            msg.setContent(chatter.at(i % chatter.size()).toString());
            ChatEngine::instance()->addMessage(msg);
        }
    }
}

// Draws one tall and one wide cover and stores them in the image cache under fixed names, which a
// sample message has to use to show them. No sample data is needed, so this works before load.
void DemoSchool::cacheFileCovers()
{
    // A sky over a table with a model on it, in the picture's own proportions.
    const auto cover = [](const QSize &size, const QColor &sky, const QColor &model) {
        // A new QImage has undefined pixels; the gradient fills the whole rectangle, so none of
        // them remain.
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, size.height());
        gradient.setColorAt(0, sky.lighter(150));
        gradient.setColorAt(1, sky);
        painter.fillRect(image.rect(), gradient);
        // For the 360 by 640 cover the table begins at 640 * 2 / 3 = 426, rounded down, and covers
        // the rest of the height.
        const int table = size.height() * 2 / 3;
        painter.fillRect(0, table, size.width(), size.height() - table, QColor(QStringLiteral("#8B6B4A")));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(model);
        // The triangle is half the picture wide and half as high as it is wide. At 360 by 640, w
        // is 180: the base runs from x 90 to x 270 on the table's edge, and the tip is at y 426 -
        // 90 = 336.
        const int w = size.width() / 2;
        painter.drawPolygon(QPolygon({QPoint(size.width() / 2 - w / 2, table), QPoint(size.width() / 2, table - w / 2),
                                      QPoint(size.width() / 2 + w / 2, table)}));
        return image;
    };
    auto *chat = ChatEngine::instance();
    chat->cacheImage(QStringLiteral("demo-cover-tall"), cover(QSize(360, 640), QColor(QStringLiteral("#4A7FB5")),
                                                              QColor(QStringLiteral("#C0504D"))));
    chat->cacheImage(QStringLiteral("demo-cover-wide"), cover(QSize(640, 360), QColor(QStringLiteral("#E3A33B")),
                                                              QColor(QStringLiteral("#3A3A3A"))));
}

void DemoSchool::cachePictures() const
{
    cacheFileCovers();
    cachePhotos();
}

void DemoSchool::fillMedia() const
{
    fillVoicesAndStickers();
    cacheMessagePictures();
}

// Copies the file named by a message's "picture" into the chat engine's cache, so that the message
// finds its image without a download. Messages without that key are passed over.
void DemoSchool::cacheMessagePictures() const
{
    auto *chat = ChatEngine::instance();
    for (const QJsonValue &value : m_data.value(QStringLiteral("messages")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString picture = object.value(QStringLiteral("picture")).toString();
        if (picture.isEmpty())
            continue;
        // A temporary message, used only to read the fileId out of the content; it is not added to
        // a conversation.
        ChatMsg msg;
        msg.setContent(object.value(QStringLiteral("content")).toString());
        const QString fileId = msg.decodeFromContent(QStringLiteral("fileId"), QString()).toString();
        // The same file serves as full image and as thumbnail, without scaling.
        for (const QString &path : {chat->imagePath(fileId), chat->thumbnailPath(fileId)}) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            // QFile::copy refuses to overwrite, so a file left by an earlier run is removed first.
            QFile::remove(path);
            if (!QFile::copy(picture, path))
                qWarning() << "the demo cannot cache the picture of" << fileId;
        }
    }
}

// Generates voice recordings to match the audio messages, then writes the stickers as GIF files
// and registers them. Both are made from values in the sample, so no media files have to come with
// it.
void DemoSchool::fillVoicesAndStickers() const
{
    for (const QJsonValue &value : m_data.value(QStringLiteral("messages")).toArray()) {
        const QJsonObject object = value.toObject();
        if (ChatMsgType(object.value(QStringLiteral("msgType")).toInt()) != ChatMsgType::Audio)
            continue;
        const QJsonObject content =
            QJsonDocument::fromJson(object.value(QStringLiteral("content")).toString().toUtf8()).object();
        // The stream is stored under the audioID in the message's own content, which ties the two
        // together. Its duration is the content's length times 1000, so length 7 asks for 7000;
        // the widening to qint64 comes before the multiplication.
        MediaManager::instance().addChatVoice(
            content.value(QStringLiteral("audioID")).toString(),
            KivAVPlayer::makeAacStream(qint64(content.value(QStringLiteral("length")).toInt()) * 1000));
    }
    const QString folder = QDir(ChatEngine::instance()->dataDir()).filePath(QStringLiteral("stickers"));
    QDir().mkpath(folder);
    for (const QJsonValue &value : m_data.value(QStringLiteral("stickers")).toArray()) {
        const QJsonObject object = value.toObject();
        auto sticker = std::make_shared<EmotionItem>();
        sticker->setPkgId(object.value(QStringLiteral("pkgId")).toInt());
        sticker->setId(object.value(QStringLiteral("id")).toInt());
        QList<QColor> colours;
        for (const QJsonValue &colour : object.value(QStringLiteral("colours")).toArray())
            colours << QColor(colour.toString());
        // Package and sticker id together form the name, so sticker 12 of package 3 is "3-12.gif"
        // and equal ids in different packages stay apart.
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.gif").arg(sticker->pkgId()).arg(sticker->id()));
        QFile file(path);
        // A sticker whose file cannot be opened or written is skipped and not registered; the
        // remaining ones are still tried.
        if (!file.open(QIODevice::WriteOnly) || file.write(EmotionManager::makeGif(QSize(120, 120), colours)) < 0) {
            qWarning() << "the demo cannot write the sticker" << path;
            continue;
        }
        // Closing flushes the data, so the file is complete on disk before its path is handed on.
        file.close();
        sticker->setFilePath(path);
        EmotionManager::instance()->addEmotionItem(sticker, true);
    }
}

namespace {

// A garden: a sky, a lawn, a sun and a few flowers, in the picture's own proportions.
QImage gardenPhoto(const QSize &size, const QColor &sky, const QColor &flowers)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky.lighter(140));
    gradient.setColorAt(1, sky);
    painter.fillRect(image.rect(), gradient);
    // The lawn takes the lower two fifths: in a picture 360 high it starts at y 216.
    const int lawn = size.height() * 3 / 5;
    painter.fillRect(0, lawn, size.width(), size.height() - lawn, QColor(QStringLiteral("#5E9E4A")));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The sun and the flowers scale with the shorter side, so that they stay round and in
    // proportion in a long strip as well.
    const int side = qMin(size.width(), size.height());
    painter.setBrush(QColor(QStringLiteral("#F6D35B")));
    // The added 1 keeps the radius above zero in very small pictures. In a 20 by 20 picture the
    // sun's radius is 20 / 8 + 1 = 3 and a flower's is 20 / 14 + 1 = 2.
    painter.drawEllipse(QPoint(size.width() * 4 / 5, size.height() / 5), side / 8 + 1, side / 8 + 1);
    painter.setBrush(flowers);
    // Five flowers stand at sixths of the width, halfway down the lawn: 640 wide puts them at x
    // 106, 213, 320, 426 and 533.
    for (int i = 1; i <= 5; ++i)
        painter.drawEllipse(QPoint(size.width() * i / 6, lawn + (size.height() - lawn) / 2), side / 14 + 1,
                            side / 14 + 1);
    return image;
}

const QString PondThumbnail = QStringLiteral("/web/thumbs/photo-club-pond.png");

} // namespace

// Needs no loaded sample, but the file ids in the table have to match those the sample's messages
// name. A picture of another shape is added by a new row alone.
void DemoSchool::cachePhotos()
{
    // The photo club's pictures, in shapes the rows fit differently: wide, tall, tiny and a
    // long panorama strip.
    struct Photo
    {
        const char *fileId;
        QSize size;
        QColor sky;
        QColor flowers;
    };
    const Photo photos[] = {
        {"demo-photo-wide", QSize(640, 360), QColor(QStringLiteral("#6FA8DC")), QColor(QStringLiteral("#E06666"))},
        {"demo-photo-tall", QSize(360, 640), QColor(QStringLiteral("#8E7CC3")), QColor(QStringLiteral("#FFD966"))},
        {"demo-photo-tiny", QSize(20, 20), QColor(QStringLiteral("#76A5AF")), QColor(QStringLiteral("#F6B26B"))},
        {"demo-photo-strip", QSize(1000, 40), QColor(QStringLiteral("#E69138")), QColor(QStringLiteral("#A64D79"))},
        {"demo-photo-poster", QSize(480, 320), QColor(QStringLiteral("#3D85C6")), QColor(QStringLiteral("#CC0000"))},
        {"demo-photo-saved", QSize(400, 300), QColor(QStringLiteral("#93C47D")), QColor(QStringLiteral("#674EA7"))},
        {"demo-photo-upload", QSize(300, 400), QColor(QStringLiteral("#F1C232")), QColor(QStringLiteral("#3C78D8"))},
    };
    // The ids are plain ASCII, so fromLatin1 converts them unchanged.
    for (const Photo &photo : photos)
        ChatEngine::instance()->cacheImage(QString::fromLatin1(photo.fileId),
                                           gardenPhoto(photo.size, photo.sky, photo.flowers));
}

void DemoSchool::servePhotos(LoopbackHttpServer &service)
{
    // The cloud disk's thumbnail of the pond, behind one redirection, as a server's store does.
    QByteArray bytes;
    // The buffer writes straight into bytes, which holds the finished PNG once save() returns. It
    // must be open for writing before that.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    gardenPhoto(QSize(320, 240), QColor(QStringLiteral("#45818E")), QColor(QStringLiteral("#FFFFFF"))).save(&buffer, "PNG");
    const QString stored = QStringLiteral("/cdn/thumbs/photo-club-pond.png");
    // The request for the thumbnail is answered with a redirection, and the picture itself is
    // registered under the second path only. A client has to follow the redirection to get it.
    service.redirectPath(PondThumbnail, stored);
    service.setReply(stored, bytes, 200, "image/png");
}

void DemoSchool::serveCards(LoopbackHttpServer &service)
{
    // Encodes a garden picture in memory. The first colour becomes the sky and the second the
    // flowers; the lawn and the sun keep their fixed colours.
    const auto png = [](const QSize &size, const char *ground, const char *figure) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        gardenPhoto(size, QColor(QString::fromLatin1(ground)), QColor(QString::fromLatin1(figure))).save(&buffer, "PNG");
        return bytes;
    };
    service.setReply(QStringLiteral("/web/img/assistant-class-files.png"), png(QSize(640, 320), "#2E7D5B", "#FFFFFF"),
                     200, "image/png");
    service.setReply(QStringLiteral("/web/img/lms-quiz.png"), png(QSize(72, 72), "#3D5A98", "#F2C14E"), 200,
                     "image/png");
    // A fixed JSON answer that gives the long address under data.lUrl, whatever short address the
    // request asked about.
    service.setReply(QStringLiteral("/infra/short-url/api/get"),
                     QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}},
                                               {"data", QJsonObject{{"lUrl", "https://lms.example.org/quiz/3"}}}}));
}

// An entry names a course and may hold a homework, an exam or both. Each is stored with its own
// manager under the course's id.
void DemoSchool::fillTasks(uint now) const
{
    std::vector<quint64> courseIds;
    for (const QJsonValue &value : m_data.value(QStringLiteral("tasks")).toArray()) {
        const QJsonObject object = value.toObject();
        const quint64 courseId = quint64(object.value(QStringLiteral("course")).toDouble());
        // Due times are seconds: dueInMinutes 1440 gives now + 86400, and a negative value a
        // deadline already past.
        const auto dueAt = [now](const QJsonObject &task) {
            return qint64(now) + task.value(QStringLiteral("dueInMinutes")).toInt() * 60;
        };
        // A count that the sample leaves out is read as 0.
        const auto count = [](const QJsonObject &task, const char *key) {
            return task.value(QLatin1String(key)).toInt();
        };
        if (object.contains(QStringLiteral("homework"))) {
            // One homework, seen from the teacher's side.
            const QJsonObject task = object.value(QStringLiteral("homework")).toObject();
            auto homework = std::make_shared<HomeworkEntity>();
            homework->role = HomeworkInfo::TeacherRole;
            homework->title = task.value(QStringLiteral("title")).toString();
            homework->deadline = dueAt(task);
            homework->studentCount = count(task, "studentCount");
            homework->submittedCount = count(task, "submittedCount");
            homework->unreviewedCount = count(task, "unreviewedCount");
            HomeworkManager::instance()->setHomework(courseId, homework);
        }
        if (object.contains(QStringLiteral("exam"))) {
            const QJsonObject task = object.value(QStringLiteral("exam")).toObject();
            auto exam = std::make_shared<ExamInfo>();
            exam->role = count(task, "role");
            exam->title = task.value(QStringLiteral("title")).toString();
            exam->deadline = dueAt(task);
            exam->teacherExamCount = count(task, "teacherExamCount");
            exam->studentExamCount = count(task, "studentExamCount");
            exam->studentCount = count(task, "studentCount");
            exam->submittedCount = count(task, "submittedCount");
            exam->unreviewedCount = count(task, "unreviewedCount");
            ExamManager::instance()->setExam(courseId, exam);
        }
        // The course is recorded even if its entry held neither task, so the sync reports it as
        // done too.
        courseIds.push_back(courseId);
    }
    // Called after the loop, when the homework and exams are already in their managers for whoever
    // reacts to the finished sync.
    TaskSyncManager::instance()->completeSync(courseIds);
}

// Separate from fillEngines because drafts go to the chat list's model and not to an engine. It
// reads the cluster list from m_data again, so it depends on load but not on the contacts engine.
void DemoSchool::applyDrafts() const
{
    // A draft names its conversation by id; the kind comes from the cluster list.
    QHash<quint64, ClusterType> kinds;
    for (const QJsonValue &value : m_data.value(QStringLiteral("clusters")).toArray()) {
        const QJsonObject object = value.toObject();
        // The key is the number alone. If two conversations share a number but differ in type, the
        // later one in the list decides the type.
        kinds.insert(quint64(object.value(QStringLiteral("id")).toDouble()),
                     ClusterType(object.value(QStringLiteral("type")).toInt()));
    }
    for (const QJsonValue &value : m_data.value(QStringLiteral("drafts")).toArray()) {
        const QJsonObject object = value.toObject();
        const quint64 id = quint64(object.value(QStringLiteral("cluster")).toDouble());
        // Checked first because value() would return a default type for an unknown id, and the
        // draft would go to a conversation that does not exist.
        if (!kinds.contains(id)) {
            qWarning() << "a sample draft names no known conversation:" << id;
            continue;
        }
        ChatListModel::instance()->setDraft(
            ClusterID(id, kinds.value(id)),
            QTextDocumentFragment::fromPlainText(object.value(QStringLiteral("text")).toString()));
    }
}

// Unlike the sample's messages, which are added as history, this one goes through receiveMessage,
// as an arrival at the present server time. The talker may be unknown to the contacts engine; the
// message is then delivered without a talker name.
void DemoSchool::receive(const ClusterID &id, quint64 talker, const QString &text)
{
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setTalkerUID(talker);
    if (const UserInfoPtr user = ContactsEngine::instance()->userInfo(talker))
        msg.setStrTalker(user->nickname);
    msg.setTime(CoreEngine::instance()->serverTime());
    msg.setContent(text);
    ChatEngine::instance()->receiveMessage(msg);
}
