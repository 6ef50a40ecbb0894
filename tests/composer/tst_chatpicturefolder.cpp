/*
 * Checks how the picture folder is made, cleaned and guarded, using real files under its root.
 * initTestCase() plants what ended and running instances leave behind, and the first test then
 * makes the first path() call, which sweeps the root. The later tests damage this run's own folder
 * in different ways and ask for it again. They share the root and a lock held in the name of a
 * second instance, so their order matters: Qt Test runs the slots as declared.
 */
#include "LogCapture.h"

#include <KivChat/common/ChatPictureFolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// Every permission bit of group and others. A folder is private when nothing is left of its
// permissions under this mask.
constexpr QFile::Permissions OthersMask =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

void writeFile(const QString &path)
{
    QFile file(path);
    // In a helper QVERIFY returns from the helper alone: the test is marked as failed, but its
    // next line still runs.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
}

} // namespace

// Where the composer keeps the pictures it renders: a private folder per run, what ended runs
// left removed at the next one. The first test runs before anything else asks for the folder.
class TestChatPictureFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void earlierRunsAreRemovedRunningOnesKept();
    void foldersAreTheUsersAlone();
    void missingFolderIsMadeAgainOneInTheWayIsRefused();
    void folderOfAnotherUserIsRefused();
    void cleanupTestCase();

private:
    QString m_root;
    // Kept in a member because the lock has to be held from initTestCase() to cleanupTestCase().
    std::unique_ptr<QLockFile> m_otherInstance;
};

void TestChatPictureFolder::initTestCase()
{
    // Asks for root(), not path(): the sweep belongs to the first path() call, and the leftovers
    // have to be in place before it.
    m_root = ChatPictureFolder::root();
    QVERIFY(!m_root.isEmpty());
    QVERIFY(QDir().mkpath(m_root));
    const QDir root(m_root);
    // A run that ended an hour ago, its lock left behind; one that ended without a lock; a
    // loose file.
    QVERIFY(root.mkpath(QStringLiteral("ended/sub")));
    writeFile(root.filePath(QStringLiteral("ended/sub/1-1001.png")));
    writeFile(root.filePath(QStringLiteral("ended.lock")));
    QFile endedLock(root.filePath(QStringLiteral("ended.lock")));
    // Setting a file's time needs it open, and ReadWrite keeps its content. The file names no
    // process, so its age is what can show the lock as stale.
    QVERIFY(endedLock.open(QIODevice::ReadWrite));
    QVERIFY(endedLock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    endedLock.close();
    QVERIFY(root.mkpath(QStringLiteral("unlocked")));
    writeFile(root.filePath(QStringLiteral("unlocked/2-1001.png")));
    writeFile(root.filePath(QStringLiteral("stray.png")));
    // An instance that still runs holds its lock.
    QVERIFY(root.mkpath(QStringLiteral("running")));
    writeFile(root.filePath(QStringLiteral("running/3-1001.png")));
    m_otherInstance = std::make_unique<QLockFile>(root.filePath(QStringLiteral("running.lock")));
    // A timeout of 0 takes the lock at once or fails, without waiting.
    QVERIFY(m_otherInstance->tryLock(0));
}

void TestChatPictureFolder::earlierRunsAreRemovedRunningOnesKept()
{
    const QString folder = ChatPictureFolder::path();
    QVERIFY(!folder.isEmpty());
    const QDir root(m_root);
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(m_root).absoluteFilePath());
    // Hidden entries are listed too, so that nothing left behind goes unnoticed.
    QStringList left = root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    const QString mine = QFileInfo(folder).fileName();
    // Exactly four names may remain: this run's folder and the running one, each with its lock.
    // The ended run, the unlocked one and the loose file are gone.
    QStringList expected{mine, mine + QStringLiteral(".lock"), QStringLiteral("running"),
                         QStringLiteral("running.lock")};
    // This run's folder name is not known beforehand, so both lists are sorted to compare them.
    expected.sort();
    QCOMPARE(left, expected);
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("running/3-1001.png"))));
    // Asked again in the same run: the same folder, nothing removed.
    QCOMPARE(ChatPictureFolder::path(), folder);
    QVERIFY(root.exists(QStringLiteral("running")));
}

void TestChatPictureFolder::foldersAreTheUsersAlone()
{
    const QString folder = ChatPictureFolder::path();
    QCOMPARE(QFileInfo(folder).permissions() & OthersMask, QFile::Permissions());
    QCOMPARE(QFileInfo(m_root).permissions() & OthersMask, QFile::Permissions());
    QVERIFY(QFileInfo(folder).permissions() & QFile::WriteOwner);

    // A root that others were let into is closed again.
    QVERIFY(QFile::setPermissions(m_root, QFileInfo(m_root).permissions() | QFile::ReadOther | QFile::ExeOther));
    // With the folder gone, the next call has to make it again, and under the same name, since one
    // run keeps one folder.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(ChatPictureFolder::path(), folder);
    QCOMPARE(QFileInfo(folder).permissions() & OthersMask, QFile::Permissions());
}

void TestChatPictureFolder::missingFolderIsMadeAgainOneInTheWayIsRefused()
{
    const QString folder = ChatPictureFolder::path();
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(ChatPictureFolder::path(), folder);
    QVERIFY(QFileInfo(folder).isDir());

    // A link in its place is not followed.
    const QString elsewhere = QDir(m_root).filePath(QStringLiteral("running"));
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(elsewhere, folder));
    LogCapture log;
    QCOMPARE(ChatPictureFolder::path(), QString());
    QCOMPARE(log.containing(QStringLiteral("not a private folder")).size(), 1);
    // Removes the link itself and leaves the directory it points to.
    QVERIFY(QFile::remove(folder));
    // A refusal is not remembered: once the way is clear, the same call works again.
    QCOMPARE(ChatPictureFolder::path(), folder);
}

void TestChatPictureFolder::folderOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("only the superuser can give a folder to another user");
    const QString folder = ChatPictureFolder::path();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkdir(folder));
    // The permissions are made private first, so that the owner is the only thing wrong with the
    // folder.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    LogCapture log;
    QCOMPARE(ChatPictureFolder::path(), QString());
    QCOMPARE(log.containing(QStringLiteral("not a private folder")).size(), 1);
    // rmdir takes only an empty directory, so this also shows that the refused folder was not
    // written to.
    QVERIFY(QDir().rmdir(folder));
    QCOMPARE(ChatPictureFolder::path(), folder);
}

void TestChatPictureFolder::cleanupTestCase()
{
    // The lock is given up before its folder is removed, so the folder is never gone while its
    // lock is still held.
    m_otherInstance.reset();
    QDir(QDir(m_root).filePath(QStringLiteral("running"))).removeRecursively();
}

QTEST_MAIN(TestChatPictureFolder)
#include "tst_chatpicturefolder.moc"
