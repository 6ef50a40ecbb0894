#pragma once

#include <KivCommonEngine/ChatMsg.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// How a fuzz target reads its bytes: sections that each start on a line of their own with
// "@<name>", followed by "key=value" fields on that line; the lines after it, up to the next
// section, are its body. A line that starts with "@" but names no section of the target stays
// in the body (a text may well hold "@Amara"). Bytes before the first section are the body of
// the unnamed section, so plain bytes fuzz the first road of a target too.
//
//     @msg type=21 talker=2002
//     @content
//     {"title":"Trip","noticeContent":"Bring a coat"}
//     @extra
//     {"contentID":"88"}
namespace FuzzInput {

struct Section
{
    bool present = false;
    QHash<QByteArray, QByteArray> fields;
    QByteArray body;

    // A field as a number (decimal, or 0x hexadecimal, any sign), or the default.
    qint64 number(const char *key, qint64 defaultValue) const;
    quint64 unsignedNumber(const char *key, quint64 defaultValue) const;
    // The body as the engine would hand it over: UTF-8 (invalid sequences replaced), or the raw
    // bytes as UTF-16 code units when the section has the field "utf16=1".
    QString text() const;
};

class Input
{
public:
    Input(const uint8_t *data, size_t size, const QList<QByteArray> &names);

    const Section &section(const QByteArray &name) const;
    // The body before the first section.
    const Section &unnamed() const { return section(QByteArray()); }

private:
    QHash<QByteArray, Section> m_sections;
    Section m_missing;
};

// The bytes of a sequence target's operations, read one at a time; past the end they read as 0.
class Bytes
{
public:
    explicit Bytes(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    bool atEnd() const { return m_at >= m_bytes.size(); }
    int next() { return atEnd() ? 0 : quint8(m_bytes.at(m_at++)); }

private:
    QByteArray m_bytes;
    int m_at = 0;
};

// The message of a header section and its content and extra sections ("msg", "content",
// "extra"; "quote", "quote.content", "quote.extra" for prefix "quote"). Header fields, each with
// a default: type (0), orig (type), id (20001), local (501), talker (2001), name (empty),
// cluster (2: the class; 1: the one-to-one chat; any other value: that type with the class's
// id), time (1772438400), status (1 sent), undone, deleted, mentionme, translated (0),
// mentions (comma list), quote (the quoted id; 0). When the message section is missing, the
// unnamed body is its content.
KivEngine::ChatMsgPtr message(const Input &input, const QByteArray &prefix = "msg");

// The section names of message() for one prefix.
QList<QByteArray> messageSections(const QByteArray &prefix = "msg");

// The message of message(), quoting the message of the "quote" sections when the input has
// them; the quoted one is stored in the chat engine, where rows look their quotes up. The
// pictures of both are stored (storeMedia).
KivEngine::ChatMsgPtr messageWithQuote(const Input &input);
// The section names of messageWithQuote(), the media ones and "names" included.
QList<QByteArray> quotingSections();

// The members' names in the class that the input gives, so that a peer's name reaches every
// text that shows one: each line of the "names" section is a user id, a blank and the name.
void applyNames(const Input &input);

// Where the targets that build rows start: a fresh world (FuzzHost::resetWorld) with the input's
// names (applyNames), the input read with the sections of messageWithQuote, and its message.
struct QuotingInput
{
    // more: sections of the target's own, read besides those of messageWithQuote.
    QuotingInput(const uint8_t *data, size_t size, const QList<QByteArray> &more = {});
    const Section &header() const { return input.section("msg"); }

    Input input;
    KivEngine::ChatMsgPtr msg;
};

// The pictures a message refers to, as the server would have delivered them: the body of
// "thumb" as the thumbnail and the picture of the content's "fileId" (and as the cached cover of
// the extra's "coverImageId"; with the field "server=1" or "server=2" only on the server, under
// the extra's "thumbnail" path, the local thumbnail empty or missing, so that a cloud picture's
// row fetches it), the body of "sticker" as
// the animation of the sticker the content describes (stored on this computer, or only on the
// server with the field "server=1", so that the row downloads it), the body of "voice" as the
// voice data of the content's "audioID".
void storeMedia(const Input &input, const KivEngine::ChatMsg &msg);
QList<QByteArray> mediaSections();

} // namespace FuzzInput
