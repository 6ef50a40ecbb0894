#pragma once

#include "kivsqlcipherengine_export.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

struct sqlite3;

namespace SQLite {

// Flags of a Database's open, as SQLite's own.
enum OpenFlag : int {
    OPEN_READONLY = 0x00000001,
    OPEN_READWRITE = 0x00000002,
    OPEN_CREATE = 0x00000004
};

// What a failed open or statement throws: SQLite's error text and code. The text never holds
// the statement, so nothing a statement carried (a key) reaches a log through it.
class KIVSQLCIPHERENGINE_EXPORT Exception : public std::runtime_error
{
public:
    Exception(const std::string &message, int code);
    int getErrorCode() const noexcept { return m_code; }

private:
    int m_code;
};

// One connection to an SQLCipher database file. A connection is used by one thread at a time;
// the owner gives each thread its own.
class KIVSQLCIPHERENGINE_EXPORT Database
{
public:
    // How long a statement waits for another connection's write to end.
    static constexpr int BusyTimeoutMs = 5000;

    // Opens the file; throws Exception when it cannot be opened.
    Database(const QString &fileName, int flags);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Gives the connection its key before the first read, through SQLCipher's key call, so the
    // key is never part of a statement's text. An empty key leaves the file unencrypted.
    // Throws Exception when SQLCipher refuses it.
    void key(const QByteArray &key);

    // Runs statements without values; throws Exception on the first failure. Returns the
    // number of rows the last one changed.
    int exec(const std::string &sql);

    QString getFilename() const { return m_fileName; }
    sqlite3 *getHandle() const noexcept { return m_handle; }

private:
    sqlite3 *m_handle = nullptr;
    QString m_fileName;
};

} // namespace SQLite
