#pragma once

// SQLCipher declares its key calls only for builds with the codec, which Debian's is.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace SQLite {

// The functions of SQLCipher's C interface the connections and statements call.
#define KIV_SQLCIPHER_FUNCTIONS(X)                                                                                     \
    X(sqlite3_open_v2)                                                                                                 \
    X(sqlite3_close_v2)                                                                                                \
    X(sqlite3_errmsg)                                                                                                  \
    X(sqlite3_errstr)                                                                                                  \
    X(sqlite3_extended_result_codes)                                                                                   \
    X(sqlite3_busy_timeout)                                                                                            \
    X(sqlite3_key)                                                                                                     \
    X(sqlite3_exec)                                                                                                    \
    X(sqlite3_changes)                                                                                                 \
    X(sqlite3_prepare_v2)                                                                                              \
    X(sqlite3_finalize)                                                                                                \
    X(sqlite3_reset)                                                                                                   \
    X(sqlite3_step)                                                                                                    \
    X(sqlite3_column_count)                                                                                            \
    X(sqlite3_column_name)                                                                                             \
    X(sqlite3_column_type)                                                                                             \
    X(sqlite3_column_int64)                                                                                            \
    X(sqlite3_column_double)                                                                                           \
    X(sqlite3_column_text)                                                                                             \
    X(sqlite3_column_blob)                                                                                             \
    X(sqlite3_column_bytes)                                                                                            \
    X(sqlite3_bind_parameter_index)                                                                                    \
    X(sqlite3_bind_null)                                                                                               \
    X(sqlite3_bind_int64)                                                                                              \
    X(sqlite3_bind_double)                                                                                             \
    X(sqlite3_bind_blob64)                                                                                             \
    X(sqlite3_bind_text64)                                                                                             \
    X(sqlite3_last_insert_rowid)

// SQLCipher's library, loaded with the first connection opened: it and the cryptography library
// it brings take milliseconds to load, and most runs open no encrypted store.
struct SqlCipherLibrary
{
#define KIV_SQLCIPHER_MEMBER(name) decltype(&::name) name = nullptr;
    KIV_SQLCIPHER_FUNCTIONS(KIV_SQLCIPHER_MEMBER)
#undef KIV_SQLCIPHER_MEMBER
};

// The library; null (and a warning, once) when it or one of its functions cannot be loaded.
const SqlCipherLibrary *loadSqlCipher();

// The library a connection opened with: only for a connection's handle or statements.
inline const SqlCipherLibrary &sqlCipher()
{
    return *loadSqlCipher();
}

} // namespace SQLite
