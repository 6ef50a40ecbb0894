#pragma once

#include <QMetaType>
#include <QVariant>

namespace KivChat {

// Ids and sizes of a message's content: peers write them as text or as numbers; anything else,
// or a negative number, reads as 0.
inline quint64 contentUnsigned(const QVariant &value)
{
    if (value.userType() == QMetaType::QString)
        return value.toString().toULongLong();
    return value.canConvert<qulonglong>() && value.toDouble() >= 0 ? value.toULongLong() : 0;
}

inline qint64 contentSigned(const QVariant &value)
{
    if (value.userType() == QMetaType::QString)
        return value.toString().toLongLong();
    return value.canConvert<qlonglong>() ? value.toLongLong() : 0;
}

} // namespace KivChat
