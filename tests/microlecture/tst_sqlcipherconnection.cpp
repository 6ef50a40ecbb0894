// A connection to an encrypted file: SQLCipher's library comes with the first connection, not
// with the library of the connections, and a keyed file is read back through statements.
#include "MappedLibraries.h"

#include <KivSqlCipherEngine/Database.h>
#include <KivSqlCipherEngine/KivSqlQuery.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestSqlCipherConnection : public QObject
{
    Q_OBJECT

private slots:
    void theLibraryComesWithTheFirstConnection();
    void aFileTheLibraryCannotOpenThrows();
};

void TestSqlCipherConnection::theLibraryComesWithTheFirstConnection()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("store.db"));
    QVERIFY(!libraryMapped("libsqlcipher"));
    {
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        QVERIFY(libraryMapped("libsqlcipher"));
        db.key(QByteArrayLiteral("a key of the test"));
        QCOMPARE(db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); "
                         "INSERT INTO notes (body) VALUES ('first'), ('second');"),
                 2);
    }
    // A second connection, with the library loaded already, reads what the first wrote.
    SQLite::Database db(path, SQLite::OPEN_READWRITE);
    db.key(QByteArrayLiteral("a key of the test"));
    KivSQLite::KivSqlQuery query(db);
    QVERIFY(query.prepare(QStringLiteral("SELECT body FROM notes WHERE id = :id")));
    query.bindValue(QStringLiteral(":id"), 2);
    QVERIFY(query.exec());
    QVERIFY(query.hasRow());
    QCOMPARE(query.value(QStringLiteral("body")).toString(), QStringLiteral("second"));
}

void TestSqlCipherConnection::aFileTheLibraryCannotOpenThrows()
{
    QVERIFY_EXCEPTION_THROWN(SQLite::Database(QStringLiteral("/nonexistent/folder/store.db"), SQLite::OPEN_READWRITE),
                             SQLite::Exception);
}

QTEST_MAIN(TestSqlCipherConnection)
#include "tst_sqlcipherconnection.moc"
