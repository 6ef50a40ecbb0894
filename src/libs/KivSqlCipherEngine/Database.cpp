/*
 * Wraps one SQLCipher connection, reached through a function table that is used only after
 * loadSqlCipher succeeds. The constructor opens the file and sets up error codes and waiting; for
 * an encrypted file key comes next, then exec. A failure in these steps is thrown with SQLite's
 * text and code.
 */
#include "Database.h"
#include "SqlCipherLibrary.h"

namespace SQLite {

Exception::Exception(const std::string &message, int code)
    : std::runtime_error(message)
    , m_code(code)
{
}

Database::Database(const QString &fileName, int flags)
    : m_fileName(fileName)
{
    if (!loadSqlCipher())
        throw Exception("SQLCipher cannot be loaded", SQLITE_CANTOPEN);
    const SqlCipherLibrary &lib = sqlCipher();
    const QByteArray name = fileName.toUtf8();
    const int result = lib.sqlite3_open_v2(name.constData(), &m_handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) {
        // Copied before the close, because the text belongs to the handle; without a handle it
        // comes from the code alone.
        const std::string message = m_handle ? lib.sqlite3_errmsg(m_handle) : lib.sqlite3_errstr(result);
        // A constructor that throws never runs the destructor, so a half-opened handle is closed
        // here.
        lib.sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw Exception(message, result);
    }
    // Later codes carry detail above the low byte: a unique constraint gives 2067, and 2067 & 0xff
    // is the basic 19.
    lib.sqlite3_extended_result_codes(m_handle, 1);
    // Connections of other threads write the same file: a statement waits for their
    // transactions instead of failing at once.
    lib.sqlite3_busy_timeout(m_handle, BusyTimeoutMs);
}

Database::~Database()
{
    // Statements still open keep the connection until they are finalised.
    sqlCipher().sqlite3_close_v2(m_handle);
}

void Database::key(const QByteArray &key)
{
    if (key.isEmpty())
        return;
    const SqlCipherLibrary &lib = sqlCipher();
    const int result = lib.sqlite3_key(m_handle, key.constData(), key.size());
    if (result != SQLITE_OK)
        throw Exception(lib.sqlite3_errmsg(m_handle), result);
}

int Database::exec(const std::string &sql)
{
    const SqlCipherLibrary &lib = sqlCipher();
    const int result = lib.sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        throw Exception(lib.sqlite3_errmsg(m_handle), result);
    return lib.sqlite3_changes(m_handle);
}

} // namespace SQLite
