// Showing a file in the desktop's file manager: the bus is asked through a module loaded with
// the first request, and without a session bus the file's folder is opened.
#include "EngineFixture.h"
#include "MappedLibraries.h"
#include "UrlCapture.h"

#include <KivUtils/FileExplorer.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

class TestFileExplorer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showItemWithoutAFileManagerOpensTheFolder();
    void hooksTakeTheDesktopsPlace();

private:
    // The desktop's handler of file addresses, in place of the desktop.
    std::unique_ptr<UrlCapture> m_desktop;
};

void TestFileExplorer::init()
{
    EngineFixture::reset();
    m_desktop = std::make_unique<UrlCapture>(QStringList{QStringLiteral("file")});
}

void TestFileExplorer::cleanup()
{
    m_desktop.reset();
}

void TestFileExplorer::showItemWithoutAFileManagerOpensTheFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // No session bus in the test's environment: nobody answers ShowItems.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kiv-test-bus");

    QVERIFY(!libraryMapped("libQt5DBus"));
    FileExplorer::showItem(path);
    QVERIFY(libraryMapped("libQt5DBus"));
    QTRY_COMPARE(m_desktop->opened().size(), 1);
    QCOMPARE(m_desktop->opened().first(), QUrl::fromLocalFile(dir.path()));

    // Again, through the module already loaded.
    FileExplorer::showItem(path);
    QTRY_COMPARE(m_desktop->opened().size(), 2);
    QCOMPARE(m_desktop->opened().last(), QUrl::fromLocalFile(dir.path()));
}

void TestFileExplorer::hooksTakeTheDesktopsPlace()
{
    QStringList shown;
    QStringList opened;
    FileExplorer::setShowHook([&shown](const QString &path) { shown << path; });
    FileExplorer::setOpenHook([&opened](const QString &path) {
        opened << path;
        return false;
    });
    FileExplorer::showItem(QStringLiteral("/tmp/a.pdf"));
    QVERIFY(!FileExplorer::openFile(QStringLiteral("/tmp/b.pdf")));
    QCOMPARE(shown, QStringList{QStringLiteral("/tmp/a.pdf")});
    QCOMPARE(opened, QStringList{QStringLiteral("/tmp/b.pdf")});
    QVERIFY(m_desktop->opened().isEmpty());

    // A reset of the stand-ins puts the desktop back.
    EngineFixture::reset();
    QVERIFY(FileExplorer::openFile(QStringLiteral("/tmp/b.pdf")));
    QCOMPARE(m_desktop->opened(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"))});
}

QTEST_MAIN(TestFileExplorer)
#include "tst_fileexplorer.moc"
