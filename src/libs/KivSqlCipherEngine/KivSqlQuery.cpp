/*
 * Runs one SQLite statement at a time through the function table that sqlCipher() returns. prepare
 * compiles the text and maps column names to indexes; bindValue and exec need the statement it
 * leaves behind. exec and getNextRow both move through step, which sets m_hasRow, and value reads
 * a column only while that flag is set. When SQLite itself reports a failure, its message is
 * copied to m_lastError. The connection is held by reference and must outlive the query.
 */
#include "KivSqlQuery.h"

#include "Database.h"
#include "SqlCipherLibrary.h"

namespace KivSQLite {

using SQLite::sqlCipher;

KivSqlQuery::KivSqlQuery(SQLite::Database &db)
    : m_db(db)
{
}

KivSqlQuery::~KivSqlQuery()
{
    // sqlite3_finalize accepts null, which m_statement holds before the first prepare and after a
    // failed one.
    sqlCipher().sqlite3_finalize(m_statement);
}

bool KivSqlQuery::prepare(const QString &sql)
{
    sqlCipher().sqlite3_finalize(m_statement);
    // Cleared at once: the early return below would otherwise leave a dangling pointer that the
    // destructor finalizes again.
    m_statement = nullptr;
    m_columns.clear();
    m_hasRow = false;
    m_lastError.clear();
    if (!m_db.getHandle()) {
        setError(QStringLiteral("no connection"));
        return false;
    }
    const QByteArray text = sql.toUtf8();
    // Empty or comment-only text compiles without an error but gives no statement, so the pointer
    // is tested too. Only the first statement in the text is compiled, as the tail is not asked
    // for.
    if (sqlCipher().sqlite3_prepare_v2(m_db.getHandle(), text.constData(), text.size(), &m_statement, nullptr) != SQLITE_OK
        || !m_statement) {
        // The message is copied before the next call on the connection can replace it.
        setError(QString::fromUtf8(sqlCipher().sqlite3_errmsg(m_db.getHandle())));
        sqlCipher().sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return false;
    }
    const int count = sqlCipher().sqlite3_column_count(m_statement);
    // With duplicate names the last column wins: "SELECT 1 AS n, 2 AS n" maps n to index 1, so
    // value("n") gives 2.
    for (int i = 0; i < count; ++i)
        m_columns.insert(QString::fromUtf8(sqlCipher().sqlite3_column_name(m_statement, i)), i);
    return true;
}

bool KivSqlQuery::bindValue(const QString &name, const QVariant &value)
{
    if (!m_statement)
        return false;
    // The name includes its prefix, as in ":id". SQLite counts parameters from 1, which leaves 0
    // to mean not found.
    const int index = sqlCipher().sqlite3_bind_parameter_index(m_statement, name.toUtf8().constData());
    if (index == 0) {
        setError(QStringLiteral("no parameter named %1").arg(name));
        return false;
    }
    // Bind before exec: SQLite refuses a bind on a statement that was stepped and not reset since.
    int result = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        result = sqlCipher().sqlite3_bind_null(m_statement, index);
    } else {
        switch (int(value.type())) {
        case QVariant::Bool:
        case QVariant::Int:
        case QVariant::UInt:
        case QVariant::LongLong:
            result = sqlCipher().sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        // Numbers above the signed range are stored as negatives: 18446744073709551615 becomes -1,
        // and SQL comparisons see -1.
        case QVariant::ULongLong:
            // Kept bit for bit; read back with toULongLong.
            result = sqlCipher().sqlite3_bind_int64(m_statement, index, qint64(value.toULongLong()));
            break;
        case QVariant::Double:
            result = sqlCipher().sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QVariant::ByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because bytes is gone before
            // the statement is stepped.
            result = sqlCipher().sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
            break;
        }
        // Other types, dates for example, are stored as whatever QVariant::toString makes of them.
        default: {
            const QByteArray text = value.toString().toUtf8();
            result = sqlCipher().sqlite3_bind_text64(m_statement, index, text.constData(), sqlite3_uint64(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (result != SQLITE_OK) {
        setError(QString::fromUtf8(sqlCipher().sqlite3_errmsg(m_db.getHandle())));
        return false;
    }
    return true;
}

bool KivSqlQuery::exec()
{
    if (!m_statement) {
        // A failed prepare has already said why, and that message is kept.
        if (m_lastError.isEmpty())
            setError(QStringLiteral("no statement"));
        return false;
    }
    // Rewinds the statement so exec can be repeated; a reset keeps the bound values.
    sqlCipher().sqlite3_reset(m_statement);
    return step();
}

bool KivSqlQuery::getNextRow()
{
    // Stepping a finished statement again could restart it from its first row, so the end is
    // remembered in m_hasRow.
    if (!m_statement || !m_hasRow)
        return false;
    // step also succeeds when it reaches the end, so the flag decides whether there is a row.
    return step() && m_hasRow;
}

bool KivSqlQuery::step()
{
    const int result = sqlCipher().sqlite3_step(m_statement);
    m_hasRow = result == SQLITE_ROW;
    if (result == SQLITE_ROW || result == SQLITE_DONE)
        return true;
    setError(QString::fromUtf8(sqlCipher().sqlite3_errmsg(m_db.getHandle())));
    return false;
}

QVariant KivSqlQuery::value(const QString &column) const
{
    const auto it = m_columns.constFind(column);
    if (!m_hasRow || it == m_columns.constEnd())
        return QVariant();
    const int index = *it;
    switch (sqlCipher().sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlCipher().sqlite3_column_int64(m_statement, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlCipher().sqlite3_column_double(m_statement, index));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlCipher().sqlite3_column_text(m_statement, index)),
                                          sqlCipher().sqlite3_column_bytes(m_statement, index)));
    case SQLITE_BLOB: {
        // SQLite returns null for a zero-length blob, which gives a null QByteArray.
        const void *data = sqlCipher().sqlite3_column_blob(m_statement, index);
        return QVariant(QByteArray(static_cast<const char *>(data), sqlCipher().sqlite3_column_bytes(m_statement, index)));
    }
    default:
        return QVariant();
    }
}

qint64 KivSqlQuery::lastInsertId() const
{
    return m_db.getHandle() ? sqlCipher().sqlite3_last_insert_rowid(m_db.getHandle()) : 0;
}

void KivSqlQuery::setError(const QString &text)
{
    m_lastError = text;
}

} // namespace KivSQLite
