#pragma once

#include "kivcommonengine_export.h"

#include <QHash>
#include <QMetaType>
#include <QString>

#include <functional>

namespace KivEngine {

// Kinds of conversation. Values travel to and from the server: never renumber.
enum class ClusterType : int {
    Invalid = -1,
    Course = 0,
    Private = 1, // one-to-one
    Group = 2,
    Assistant = 4, // assistant or official account
    Questionnaire = 97,
    SchoolTeacher = 98, // session with a teacher of the school
    SingleLessonCourse = 100
};

// The key of every conversation: an id and the kind of conversation.
class KIVCOMMONENGINE_EXPORT ClusterID
{
public:
    ClusterID() = default;
    ClusterID(quint64 id, ClusterType type)
        : m_id(id)
        , m_type(type)
    {
    }

    quint64 id() const { return m_id; }
    void setId(quint64 id) { m_id = id; }
    ClusterType type() const { return m_type; }
    void setType(ClusterType type) { m_type = type; }

    // An empty id stands for "no conversation".
    bool isEmpty() const { return m_id == 0; }
    bool isValid() const { return m_id != 0 && m_type != ClusterType::Invalid; }
    // A kind of conversation this client does not know.
    bool isUnknowType() const;

    // "<type>_<id>"; fromString reads it back (an unreadable text gives an empty id).
    QString toString() const;
    static ClusterID fromString(const QString &text);

    friend bool operator==(const ClusterID &a, const ClusterID &b) { return a.m_id == b.m_id && a.m_type == b.m_type; }
    friend bool operator!=(const ClusterID &a, const ClusterID &b) { return !(a == b); }
    friend bool operator<(const ClusterID &a, const ClusterID &b)
    {
        return a.m_type != b.m_type ? a.m_type < b.m_type : a.m_id < b.m_id;
    }
    friend bool operator>(const ClusterID &a, const ClusterID &b) { return b < a; }
    friend bool operator<=(const ClusterID &a, const ClusterID &b) { return !(b < a); }
    friend bool operator>=(const ClusterID &a, const ClusterID &b) { return !(a < b); }

private:
    quint64 m_id = 0;
    ClusterType m_type = ClusterType::Invalid;
};

inline uint qHash(const ClusterID &key, uint seed = 0)
{
    return ::qHash(key.id(), seed) ^ ::qHash(int(key.type()), seed);
}

} // namespace KivEngine

namespace std {
template<>
struct hash<KivEngine::ClusterID>
{
    size_t operator()(const KivEngine::ClusterID &key) const noexcept
    {
        return std::hash<quint64>()(key.id()) ^ (std::hash<int>()(int(key.type())) << 1);
    }
};
} // namespace std

Q_DECLARE_METATYPE(KivEngine::ClusterID)
