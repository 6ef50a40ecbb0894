// The plug-in's own data folders: only what truly lies inside "<data>/KivChat" is ever removed,
// whatever links stand on the way.
#include <KivChat/common/DataFolders.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

bool writeFile(const QString &path)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TestDataFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void removedOnlyWhereTheyTrulyLie_data();
    void removedOnlyWhereTheyTrulyLie();

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

void TestDataFolders::init()
{
    // A data folder of this test's own, so that nothing else's is touched.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    qputenv("XDG_DATA_HOME", QDir(m_root->path()).filePath(QStringLiteral("share")).toLocal8Bit());
}

void TestDataFolders::removedOnlyWhereTheyTrulyLie_data()
{
    QTest::addColumn<QString>("link"); // which part of the path is a link to a folder elsewhere
    QTest::addColumn<bool>("removed");
    QTest::newRow("no link") << "" << true;
    QTest::newRow("the plug-in's folder is a link") << "KivChat" << false;
    QTest::newRow("the folder itself is a link") << "homework" << false;
    // The application's data folder moved elsewhere by the user: the plug-in's folder is still
    // its own.
    QTest::newRow("the application's data folder is a link") << "data" << true;
}

void TestDataFolders::removedOnlyWhereTheyTrulyLie()
{
    QFETCH(QString, link);
    QFETCH(bool, removed);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(data.startsWith(m_root->path()));
    const QString elsewhere = QDir(m_root->path()).filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // The link stands for the part named, and leads to a folder of the same shape elsewhere.
    const QString own = data + QStringLiteral("/KivChat/homework");
    QString linked = own;
    if (link == QLatin1String("data"))
        linked = data;
    else if (link == QLatin1String("KivChat"))
        linked = data + QStringLiteral("/KivChat");
    const QString target = QDir(elsewhere).filePath(QFileInfo(linked).fileName());
    const QString kept = link.isEmpty() ? own + QStringLiteral("/download.bin")
                                        : target + own.mid(linked.size()) + QStringLiteral("/download.bin");
    QVERIFY(writeFile(kept));
    if (!link.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(linked).absolutePath()));
        QVERIFY(QFile::link(target, linked));
    }
    QVERIFY(QFile::exists(own + QStringLiteral("/download.bin")));

    KivChat::removeDataFolders({QStringLiteral("homework")});
    QCOMPARE(QFile::exists(kept), !removed);
    // A link itself is never followed into, nor removed.
    if (!link.isEmpty())
        QVERIFY(QFileInfo(linked).isSymLink());
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
