// The private folder of a run's chat pictures goes when the run ends; a run that crashed leaves
// it, and the next start removes it. The runs are this program started again as a child that
// makes the folder, writes a picture into it and ends (or crashes).
#include <KivChat/common/ChatPictureFolder.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

const char RunVariable[] = "KIV_PICTURE_RUN";

// A child's run: "ends" returns from main, "crashes" leaves without any of the exit's work.
int childRun(int argc, char **argv, const QByteArray &how)
{
    QApplication app(argc, argv);
    const QString folder = ChatPictureFolder::path();
    QFile picture(QDir(folder).filePath(QStringLiteral("1-10001.png")));
    if (folder.isEmpty() || !picture.open(QIODevice::WriteOnly) || picture.write("png") != 3)
        return 2;
    picture.close();
    std::printf("%s\n", qPrintable(folder));
    std::fflush(stdout);
    if (how == "crashes")
        std::_Exit(0);
    return 0;
}

// Runs a child to its end and gives the folder it used.
QString runChild(const QString &how)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RunVariable), how);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
}

} // namespace

class TestChatPictureRun : public QObject
{
    Q_OBJECT

private slots:
    void theFolderGoesWithItsRun();
    void aCrashedRunsFolderGoesAtTheNextStart();
};

void TestChatPictureRun::theFolderGoesWithItsRun()
{
    const QString folder = runChild(QStringLiteral("ends"));
    QVERIFY(!folder.isEmpty());
    QVERIFY(QFileInfo(folder).absolutePath() == QFileInfo(ChatPictureFolder::root()).absoluteFilePath());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral(".lock")));
}

void TestChatPictureRun::aCrashedRunsFolderGoesAtTheNextStart()
{
    const QString crashed = runChild(QStringLiteral("crashes"));
    QVERIFY(!crashed.isEmpty());
    QVERIFY(QFileInfo::exists(crashed + QStringLiteral("/1-10001.png")));

    const QString next = runChild(QStringLiteral("ends"));
    QVERIFY(!next.isEmpty());
    QVERIFY(next != crashed);
    QVERIFY(!QFileInfo::exists(crashed));
    QVERIFY(!QFileInfo::exists(crashed + QStringLiteral(".lock")));
    QVERIFY(!QFileInfo::exists(next));
}

int main(int argc, char **argv)
{
    const QByteArray how = qgetenv(RunVariable);
    if (!how.isEmpty())
        return childRun(argc, argv, how);
    QApplication app(argc, argv);
    TestChatPictureRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chatpicturerun.moc"
