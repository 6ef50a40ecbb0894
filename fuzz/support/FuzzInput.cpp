/*
 * Cuts a fuzz target's bytes into named sections and turns them into chat messages, together with
 * the files, stickers, voice data, member names and quoted message that those refer to. Parsing
 * comes first and touches no engine; the later steps only look sections up, and a section the
 * input lacks reads as empty with default fields. For targets that build rows, the world is reset,
 * the input parsed and the names applied before the message is made. Media and quotes go into the
 * shared engine singletons, so they stay there until the next reset.
 */
#include "FuzzInput.h"

#include "FuzzHost.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCommonEngine/MediaManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStringList>
#include <QUrl>

using namespace KivEngine;

namespace FuzzInput {

namespace {

// The name of the section a line starts with, when it is one of names.
bool sectionName(const QByteArray &line, const QList<QByteArray> &names, QByteArray *name)
{
    if (!line.startsWith('@'))
        return false;
    // The name ends at a blank, a tab or a carriage return, so "@msg type=21" gives "msg" and
    // lines ending in CR LF work too.
    int end = 1;
    while (end < line.size() && line.at(end) != ' ' && line.at(end) != '\t' && line.at(end) != '\r')
        ++end;
    const QByteArray word = line.mid(1, end - 1);
    if (!names.contains(word))
        return false;
    *name = word;
    return true;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates no folders, so the parents have to exist before the open. When the open fails,
    // nothing is written and the caller isn't told.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The thumbnail of a cloud picture as the server keeps it: under the extra's "thumbnail" path of
// a web base that is a folder here, which the row reads through file: addresses. A path that
// leaves the folder is not served, and the row's request fails.
void serveThumbnail(const KivEngine::ChatMsg &msg, const QByteArray &bytes)
{
    const QString root = QDir(KivEngine::ChatEngine::instance()->dataDir()).filePath(QStringLiteral("served"));
    const QString base = QUrl::fromLocalFile(root).toString();
    const QString path = msg.decodeFromExtra(QStringLiteral("thumbnail"), QString()).toString();
    // The file the row's address names, as the row makes it: escapes and dots decoded.
    const QUrl asked(KivUtils::urlSplicing(base, path), QUrl::TolerantMode);
    // Dots are folded before the prefix test, so a path that climbs out with ".." is compared by
    // where it ends up. The slash added to root keeps a sibling folder such as "served2" from
    // matching.
    const QString file = QDir::cleanPath(asked.toLocalFile());
    if (path.isEmpty() || !asked.isLocalFile() || !file.startsWith(root + QLatin1Char('/')))
        return;
    writeFile(file, bytes);
    auto *core = KivEngine::CoreEngine::instance();
    core->setBaseUrls(base, core->apiBaseUrl());
}

void readFields(const QByteArray &header, Section &section)
{
    // Simplifying turns each run of white space into one blank, so a value can't hold a blank. The
    // first "=" splits a token ("a=b=c" gives "a" the value "b=c"), tokens without a key are
    // dropped, and the last of repeated keys wins.
    for (const QByteArray &token : header.simplified().split(' ')) {
        const int equals = token.indexOf('=');
        if (equals > 0)
            section.fields.insert(token.left(equals), token.mid(equals + 1));
    }
}

} // namespace

qint64 Section::number(const char *key, qint64 defaultValue) const
{
    const auto it = fields.constFind(key);
    if (it == fields.constEnd())
        return defaultValue;
    bool ok = false;
    // Base 0 takes the base from the prefix, so "0x10" reads as 16 and "010" as octal 8.
    const qint64 value = it->toLongLong(&ok, 0);
    if (ok)
        return value;
    // Past the signed range: the unsigned reading, wrapped as the engine's fields would be.
    const quint64 wide = it->toULongLong(&ok, 0);
    // 18446744073709551615 comes out as -1 here, and unsignedNumber turns it back into the full
    // value. Text that is no number gives the default.
    return ok ? qint64(wide) : defaultValue;
}

quint64 Section::unsignedNumber(const char *key, quint64 defaultValue) const
{
    return quint64(number(key, qint64(defaultValue)));
}

QString Section::text() const
{
    // An odd last byte is dropped: five bytes give two code units.
    if (number("utf16", 0) != 0)
        return QString(reinterpret_cast<const QChar *>(body.constData()), body.size() / 2);
    return QString::fromUtf8(body);
}

Input::Input(const uint8_t *data, size_t size, const QList<QByteArray> &names)
{
    // The array borrows data instead of copying it, and a body that spans the whole input still
    // shares it, so data must outlive the Input.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    Section *current = &m_sections[QByteArray()];
    current->present = true;
    int lineStart = 0;
    int bodyStart = 0;
    // The length can come out as -1, when a section starts at the first byte or follows another
    // section's line directly; the clamp makes that an empty body.
    auto close = [&](int end) { current->body = bytes.mid(bodyStart, std::max(0, end - bodyStart)); };
    while (lineStart <= bytes.size()) {
        int lineEnd = bytes.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = bytes.size();
        QByteArray name;
        if (sectionName(bytes.mid(lineStart, lineEnd - lineStart), names, &name)) {
            // The line feed before a section belongs to neither body.
            close(lineStart - 1);
            // Inserting may move the hash's entries, so the previous section must have its body
            // before this and its pointer isn't used afterwards. A repeated name starts over, and
            // the last one counts.
            current = &m_sections[name];
            *current = Section();
            current->present = true;
            readFields(bytes.mid(lineStart + 1 + name.size(), lineEnd - lineStart - 1 - name.size()), *current);
            bodyStart = lineEnd + 1;
        }
        lineStart = lineEnd + 1;
    }
    // The last body runs to the end and keeps its final line feed, unlike a body that another
    // section follows.
    close(bytes.size());
}

const Section &Input::section(const QByteArray &name) const
{
    const auto it = m_sections.constFind(name);
    return it == m_sections.constEnd() ? m_missing : *it;
}

QList<QByteArray> messageSections(const QByteArray &prefix)
{
    // The order matters, as message() takes header, content and extra by position.
    const QByteArray part = prefix == "msg" ? QByteArray() : prefix + '.';
    return {prefix, part + "content", part + "extra"};
}

ChatMsgPtr message(const Input &input, const QByteArray &prefix)
{
    const QList<QByteArray> names = messageSections(prefix);
    const Section &header = input.section(names.at(0));
    const Section &content = input.section(names.at(1));
    const Section &extra = input.section(names.at(2));

    auto msg = std::make_shared<ChatMsg>();
    const int type = int(header.number("type", 0));
    msg->setType(ChatMsgType(type));
    msg->setOriginnalType(ChatMsgType(int(header.number("orig", type))));
    msg->setMsgID(header.unsignedNumber("id", 20001));
    msg->setLocalID(header.unsignedNumber("local", 501));
    msg->setTalkerUID(header.unsignedNumber("talker", FuzzHost::Student));
    msg->setStrTalker(QString::fromUtf8(header.fields.value("name")));
    const int cluster = int(header.number("cluster", int(ClusterType::Group)));
    msg->setClusterID(cluster == int(ClusterType::Private) ? FuzzHost::PeerChat
                                                           : ClusterID(FuzzHost::Class.id(), ClusterType(cluster)));
    msg->setTime(uint(header.number("time", 1772438400)));
    msg->setSentStatus(ChatMsg::SentStatus(int(header.number("status", ChatMsg::Sent))));
    msg->setIsUndone(header.number("undone", 0) != 0);
    msg->setIsDeleted(header.number("deleted", 0) != 0);
    msg->setIsMentionMe(header.number("mentionme", 0) != 0);
    msg->setIsTranslated(header.number("translated", 0) != 0);
    msg->setQuoteMsgID(header.unsignedNumber("quote", 0));
    std::vector<quint64> mentions;
    // Empty parts are skipped, so "5,,7" gives 5 and 7, and a missing field gives no mentions.
    for (const QByteArray &uid : header.fields.value("mentions").split(',')) {
        if (!uid.isEmpty())
            mentions.push_back(uid.toULongLong());
    }
    msg->setMentions(mentions);

    // Only the main message falls back to the unnamed body; a quote without content stays empty.
    const bool bare = prefix == "msg" && !header.present && !content.present;
    msg->setContent(bare ? input.unnamed().text() : content.text());
    msg->setExtra(extra.text());
    return msg;
}

QList<QByteArray> quotingSections()
{
    return messageSections("msg") + messageSections("quote") + mediaSections() + QList<QByteArray>{"names"};
}

void applyNames(const Input &input)
{
    const Section &names = input.section("names");
    if (!names.present)
        return;
    auto *contacts = ContactsEngine::instance();
    for (const QByteArray &line : names.body.split('\n')) {
        const int blank = line.indexOf(' ');
        // The first blank ends the id, so "2001 Ana B" names 2001 "Ana B". Lines without a blank,
        // or starting with one, are skipped.
        if (blank <= 0)
            continue;
        bool ok = false;
        const quint64 uid = line.left(blank).toULongLong(&ok);
        if (ok)
            contacts->setMemberNickname(FuzzHost::Class, uid, QString::fromUtf8(line.mid(blank + 1)));
    }
}

ChatMsgPtr messageWithQuote(const Input &input)
{
    const ChatMsgPtr msg = message(input);
    storeMedia(input, *msg);
    if (!input.section("quote").present)
        return msg;
    ChatMsgPtr quoted = message(input, "quote");
    // The quote's own "cluster" field is overridden, so both messages lie in the same chat.
    quoted->setClusterID(msg->clusterID());
    // Only messages the server holds can be quoted.
    quoted->setSentStatus(ChatMsg::Sent);
    storeMedia(input, *quoted);
    const ChatMsgPtr stored = ChatEngine::instance()->addMessage(*quoted);
    // The id comes from the stored message and replaces the header's "quote" field, which counts
    // only when there is no "quote" section.
    msg->setQuoteMsgID(stored->msgID());
    return msg;
}

namespace {

// The world is reset before the input's messages are stored in it, and the members take the
// input's names first.
Input inFreshWorld(const uint8_t *data, size_t size, const QList<QByteArray> &more)
{
    FuzzHost::resetWorld();
    Input input(data, size, quotingSections() + more);
    applyNames(input);
    return input;
}

} // namespace

// Members are initialised in the order the struct declares them, so input must stay declared
// before msg, which is built from it.
QuotingInput::QuotingInput(const uint8_t *data, size_t size, const QList<QByteArray> &more)
    : input(inFreshWorld(data, size, more))
    , msg(messageWithQuote(input))
{
}

QList<QByteArray> mediaSections()
{
    // Each section storeMedia reads must be listed here, since the parser leaves lines with
    // unlisted names in the body around them.
    return {"thumb", "sticker", "voice"};
}

void storeMedia(const Input &input, const ChatMsg &msg)
{
    auto *engine = ChatEngine::instance();
    const Section &thumb = input.section("thumb");
    const QString fileId = msg.decodeFromContent(QStringLiteral("fileId"), QString()).toString();
    const qint64 served = thumb.number("server", 0);
    if (thumb.present && !fileId.isEmpty() && served == 0) {
        writeFile(engine->thumbnailPath(fileId), thumb.body);
        writeFile(engine->imagePath(fileId), thumb.body);
    } else if (thumb.present && !fileId.isEmpty()) {
        serveThumbnail(msg, thumb.body);
        // server=1: the file exists but is empty, which the row fills itself; 2: it is missing.
        if (served == 1)
            writeFile(engine->thumbnailPath(fileId), QByteArray());
    }
    // A video's cover, as the service delivered it into the picture cache.
    const QString coverId = msg.decodeFromExtra(QStringLiteral("coverImageId"), QString()).toString();
    // The cover is written to the local cache whatever the "server" field says.
    if (thumb.present && !coverId.isEmpty())
        writeFile(engine->thumbnailPath(coverId), thumb.body);
    const Section &sticker = input.section("sticker");
    const PEmotionItem item = EmotionItem::fromJsonObject(msg.contentObject());
    if (sticker.present && item) {
        const QString path =
            QDir(engine->dataDir()).filePath(QStringLiteral("stickers/%1-%2").arg(item->pkgId()).arg(item->id()));
        writeFile(path, sticker.body);
        item->setFilePath(path);
        // The second argument is true only when the "server" field is zero or missing.
        EmotionManager::instance()->addEmotionItem(item, sticker.number("server", 0) == 0);
    }
    // A voice message's data, as the media store holds what the server delivered.
    const Section &voice = input.section("voice");
    const QString audioId = msg.decodeFromContent(QStringLiteral("audioID"), QString()).toString();
    if (voice.present)
        MediaManager::instance().addChatVoice(audioId, voice.body);
}

} // namespace FuzzInput
