#include "SqlCipherLibrary.h"

#include <QLibrary>
#include <QtDebug>

namespace SQLite {

namespace {

// By the name of its Debian package's library, never plain SQLite's.
const SqlCipherLibrary *load()
{
    // Never unloaded (a QLibrary going leaves its library loaded): connections live until the
    // process ends.
    QLibrary library(QStringLiteral("sqlcipher"), 0);
    static SqlCipherLibrary functions;
    bool complete = true;
#define KIV_SQLCIPHER_RESOLVE(name)                                                                                    \
    functions.name = reinterpret_cast<decltype(functions.name)>(library.resolve(#name));                              \
    complete = complete && functions.name;
    KIV_SQLCIPHER_FUNCTIONS(KIV_SQLCIPHER_RESOLVE)
#undef KIV_SQLCIPHER_RESOLVE
    if (!complete) {
        qWarning() << "SQLCipher cannot be loaded:" << library.errorString();
        return nullptr;
    }
    return &functions;
}

} // namespace

const SqlCipherLibrary *loadSqlCipher()
{
    static const SqlCipherLibrary *const loaded = load();
    return loaded;
}

} // namespace SQLite
