#pragma once

#include <QByteArray>
#include <QFile>

// Whether a library whose file name holds name is mapped into this process (Linux): for tests
// of what loads only when first needed.
inline bool libraryMapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
