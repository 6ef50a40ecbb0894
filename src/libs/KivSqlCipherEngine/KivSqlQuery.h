#pragma once

#include "kivsqlcipherengine_export.h"

#include <QHash>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace SQLite {
class Database;
}

namespace KivSQLite {

// One prepared statement on a connection, with named values bound to it (":name") and its rows
// read one at a time. Values only ever reach SQLite as bound values, never as statement text.
//
//     KivSqlQuery query(db);
//     query.prepare("SELECT name FROM t WHERE id=:id");
//     query.bindValue(":id", 7);
//     if (query.exec())
//         for (; query.hasRow(); query.getNextRow())
//             names << query.value("name").toString();
class KIVSQLCIPHERENGINE_EXPORT KivSqlQuery
{
public:
    explicit KivSqlQuery(SQLite::Database &db);
    ~KivSqlQuery();
    KivSqlQuery(const KivSqlQuery &) = delete;
    KivSqlQuery &operator=(const KivSqlQuery &) = delete;

    // False (lastError) when the statement does not compile; a new prepare drops the old one.
    bool prepare(const QString &sql);
    // A null or invalid value binds NULL; numbers bind as integers or reals, texts as text and
    // byte arrays as blobs. False when the statement has no such name.
    bool bindValue(const QString &name, const QVariant &value);
    // Runs the statement to its first row (or to its end); false (lastError) when it failed.
    bool exec();

    // Whether the statement stands on a row.
    bool hasRow() const { return m_hasRow; }
    // Steps to the next row; false at the end or on failure (lastError).
    bool getNextRow();
    // A column of the current row by name: an integer, a real, a text, a byte array, or an
    // invalid value for NULL, an unknown name or no row.
    QVariant value(const QString &column) const;

    QString lastError() const { return m_lastError; }
    // The row id of the connection's last insert.
    qint64 lastInsertId() const;

private:
    bool step();
    void setError(const QString &text);

    SQLite::Database &m_db;
    sqlite3_stmt *m_statement = nullptr;
    QHash<QString, int> m_columns;
    bool m_hasRow = false;
    QString m_lastError;
};

} // namespace KivSQLite
