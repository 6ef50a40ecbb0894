#include "Database.h"

// SQLCipher declares its key calls only for builds with the codec, which Debian's is.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace SQLite {

Exception::Exception(const std::string &message, int code)
    : std::runtime_error(message)
    , m_code(code)
{
}

Database::Database(const QString &fileName, int flags)
    : m_fileName(fileName)
{
    const QByteArray name = fileName.toUtf8();
    const int result = sqlite3_open_v2(name.constData(), &m_handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) {
        const std::string message = m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(result);
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw Exception(message, result);
    }
    sqlite3_extended_result_codes(m_handle, 1);
    // Connections of other threads write the same file: a statement waits for their
    // transactions instead of failing at once.
    sqlite3_busy_timeout(m_handle, BusyTimeoutMs);
}

Database::~Database()
{
    // Statements still open keep the connection until they are finalised.
    sqlite3_close_v2(m_handle);
}

void Database::key(const QByteArray &key)
{
    if (key.isEmpty())
        return;
    const int result = sqlite3_key(m_handle, key.constData(), key.size());
    if (result != SQLITE_OK)
        throw Exception(sqlite3_errmsg(m_handle), result);
}

int Database::exec(const std::string &sql)
{
    const int result = sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        throw Exception(sqlite3_errmsg(m_handle), result);
    return sqlite3_changes(m_handle);
}

} // namespace SQLite
