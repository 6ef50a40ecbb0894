// Qt 5.15's JSON parser leaks the earlier value of a key that an object holds twice when a value
// of that key is an object or an array ({"a":{},"a":{}}: about a hundred bytes a parse). The
// fault is Qt's; the plug-in reads a message's content and extra once, with the record, so a
// peer's message leaks once and not on every paint. The fuzz targets stand in front of
// QJsonDocument::fromJson (they export it, so the libraries' calls reach it first) and keep out
// of the leak check exactly the parses that meet the fault; every other parse is checked.
#include <QHash>
#include <QJsonDocument>
#include <QString>

#include <cstring>
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

namespace {

// Walks a JSON text without judging it, as far as it reads, and finds whether an object names
// a key twice with an object or an array among its values.
class RepeatedContainerKey
{
public:
    explicit RepeatedContainerKey(const QByteArray &json)
        : m_at(json.constData())
        , m_end(json.constData() + json.size())
    {
        value(0);
    }
    bool found() const { return m_found; }

private:
    // Qt refuses deeper texts before it gets that far.
    static constexpr int MaxDepth = 1100;

    bool more() const { return m_at < m_end && !m_found; }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    void value(int depth)
    {
        skipSpace();
        if (!more() || depth > MaxDepth)
            return;
        if (*m_at == '{')
            object(depth + 1);
        else if (*m_at == '[')
            array(depth + 1);
        else if (*m_at == '"')
            string();
        else
            while (m_at < m_end && !strchr(",]}: \t\n\r", *m_at))
                ++m_at;
    }

    void array(int depth)
    {
        ++m_at;
        while (more()) {
            skipSpace();
            if (m_at < m_end && *m_at == ']') {
                ++m_at;
                return;
            }
            const char *before = m_at;
            value(depth);
            skipSpace();
            if (m_at < m_end && *m_at == ',')
                ++m_at;
            else if (m_at == before || m_at >= m_end || *m_at != ']')
                return;
        }
    }

    void object(int depth)
    {
        ++m_at;
        QHash<QString, bool> keys; // key, and whether one of its values was a container
        while (more()) {
            skipSpace();
            if (m_at >= m_end || *m_at != '"') {
                if (m_at < m_end && *m_at == '}')
                    ++m_at;
                return;
            }
            const QString key = string();
            skipSpace();
            if (m_at >= m_end || *m_at != ':')
                return;
            ++m_at;
            skipSpace();
            const bool container = m_at < m_end && (*m_at == '{' || *m_at == '[');
            value(depth);
            const auto it = keys.find(key);
            if (it == keys.end()) {
                keys.insert(key, container);
            } else {
                if (*it || container)
                    m_found = true;
                *it = *it || container;
            }
            skipSpace();
            if (m_at < m_end && *m_at == ',') {
                ++m_at;
                continue;
            }
            if (m_at < m_end && *m_at == '}')
                ++m_at;
            return;
        }
    }

    // A string, its escapes read (Qt compares keys as read).
    QString string()
    {
        ++m_at;
        QByteArray raw;
        QString text;
        const auto flush = [&] {
            text += QString::fromUtf8(raw);
            raw.clear();
        };
        while (m_at < m_end && *m_at != '"') {
            if (*m_at != '\\') {
                raw += *m_at++;
                continue;
            }
            if (++m_at >= m_end)
                break;
            const char escaped = *m_at++;
            if (escaped != 'u') {
                const char *from = "bfnrt";
                const char *to = "\b\f\n\r\t";
                const char *found = strchr(from, escaped);
                raw += found ? to[found - from] : escaped;
                continue;
            }
            if (m_end - m_at < 4)
                break;
            bool ok = false;
            const ushort unit = QByteArray(m_at, 4).toUShort(&ok, 16);
            m_at += 4;
            flush();
            text += QChar(unit);
        }
        if (m_at < m_end)
            ++m_at;
        flush();
        return text;
    }

    const char *m_at;
    const char *m_end;
    bool m_found = false;
};

} // namespace

QJsonDocument QJsonDocument::fromJson(const QByteArray &json, QJsonParseError *error)
{
    using Parse = QJsonDocument (*)(const QByteArray &, QJsonParseError *);
    static const auto qtParse =
        reinterpret_cast<Parse>(dlsym(RTLD_NEXT, "_ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError"));
    if (!RepeatedContainerKey(json).found())
        return qtParse(json, error);
    __lsan_disable();
    QJsonDocument document = qtParse(json, error);
    __lsan_enable();
    return document;
}
