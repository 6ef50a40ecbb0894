/*
 * Checks how the sticker store turns the server's JSON list into packages and stickers that can be
 * queried. setServerPackageList() reads a reply and says whether it could be used, but the
 * packages become visible only after requestEmotionPackages() has answered on a later turn of the
 * event loop. The helper load() performs that request and lets the answer arrive, and loaded()
 * flattens the result into text lines that are easy to compare. The store is one shared instance,
 * so init() resets the fixture before each test function and row.
 */
#include "EngineFixture.h"

#include <KivWidgets/EmotionManager.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The loaded packages, "id:stickers" each, in order.
QStringList loaded()
{
    std::vector<PEmotionPackage> packages;
    EmotionManager::instance()->queryEmotionPackages(packages);
    QStringList lines;
    for (const PEmotionPackage &package : packages) {
        std::vector<PEmotionItem> items;
        EmotionManager::instance()->queryEmotionItems(package->id(), items);
        QStringList ids;
        for (const PEmotionItem &item : items)
            ids << QString::number(item->id());
        // A package with stickers 1 and 2 gives "3:1,2"; one without stickers keeps its colon, as
        // in "4:".
        lines << QStringLiteral("%1:%2").arg(package->id()).arg(ids.join(QLatin1Char(',')));
    }
    return lines;
}

void load()
{
    EmotionManager::instance()->requestEmotionPackages();
    // The request does not answer during the call, so pending events must run before loaded() can
    // see the packages.
    QCoreApplication::processEvents();
}

} // namespace

// The host's sticker store: the packages it loads from the server's list, as the picker reads
// them.
class TestStickerStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void serverListIsRead_data();
    void serverListIsRead();
    void picturesAreNamedInsideTheStoresFolder();
    void loadingAnswersOnALaterTurn();
    void aLoadAskedBeforeAResetDoesNotAnswerAfterIt();
};

void TestStickerStore::init()
{
    EngineFixture::reset();
}

void TestStickerStore::serverListIsRead_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QStringList>("packages");
    // An id may be a number or text, and a package without an "items" entry is still loaded, with
    // no stickers.
    QTest::newRow("two packages") << QByteArray(R"({"packages":[{"pkgId":3,"items":[{"id":1},{"id":"2"}]},{"pkgId":4}]})")
                                  << true << QStringList{QStringLiteral("3:1,2"), QStringLiteral("4:")};
    // 2147483648 is one past the largest int. Entries that are no objects are skipped like those
    // with a bad id, and the reply as a whole still counts as read.
    QTest::newRow("packages without a valid id left out")
        << QByteArray(R"({"packages":[{"pkgId":-1},{"pkgId":"x"},{"pkgId":1e300},{"pkgId":2147483648},"x",null,{"pkgId":9}]})")
        << true << QStringList{QStringLiteral("9:")};
    // A sticker that cannot be read drops out alone: its package stays, with sticker 7.
    QTest::newRow("stickers that do not read left out")
        << QByteArray(R"({"packages":[{"pkgId":5,"items":[3,null,{"id":"nine"},{"id":1e300},{"id":7}]}]})") << true
        << QStringList{QStringLiteral("5:7")};
    // An empty list is a valid answer and replaces the earlier one, unlike the two refused replies
    // below.
    QTest::newRow("an empty list") << QByteArray(R"({"packages":[]})") << true << QStringList();
    QTest::newRow("invalid JSON keeps the list") << QByteArray(R"({"packages":[{"pkgId":)") << false
                                                 << QStringList{QStringLiteral("1:1")};
    // Here "packages" is an object where an array is needed, so the whole reply is refused.
    QTest::newRow("no list keeps the list") << QByteArray(R"({"packages":{"pkgId":2}})") << false
                                            << QStringList{QStringLiteral("1:1")};
}

void TestStickerStore::serverListIsRead()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, reads);
    QFETCH(QStringList, packages);
    auto *store = EmotionManager::instance();
    // Gives the store a known list first. A refused reply must leave "1:1" in place, which shows
    // that it did not wipe or half replace the list.
    QVERIFY(store->setServerPackageList(R"({"packages":[{"pkgId":1,"items":[{"id":1}]}]})"));
    QCOMPARE(store->setServerPackageList(reply), reads);
    load();
    QCOMPARE(loaded(), packages);
    // A loaded sticker is stored: a message naming it finds it.
    for (const QString &line : packages) {
        // "3:1,2" gives package 3 and first sticker 1. For "4:" the part after the colon is empty
        // and the lookup is skipped.
        const int pkgId = line.section(QLatin1Char(':'), 0, 0).toInt();
        const QString first = line.section(QLatin1Char(':'), 1).section(QLatin1Char(','), 0, 0);
        PEmotionItem found;
        if (!first.isEmpty())
            QVERIFY(store->queryEmotionItem(pkgId, first.toInt(), found));
    }
}

void TestStickerStore::picturesAreNamedInsideTheStoresFolder()
{
    auto *store = EmotionManager::instance();
    const QString folder = QDir::temp().filePath(QStringLiteral("sticker-store"));
    store->setStoreFolder(folder);
    // Only the last part of a name from the server may count: "../../etc/passwd" becomes "passwd"
    // in the store's folder. The absolute "/dev/zero" matters separately, since QDir::filePath()
    // returns an absolute path unchanged and would ignore the folder.
    QVERIFY(store->setServerPackageList(
        R"({"packages":[{"pkgId":1,"cover":"../../etc/passwd","items":[{"id":1,"file":"/dev/zero","still":"s.png"}]}]})"));
    load();
    std::vector<PEmotionPackage> packages;
    store->queryEmotionPackages(packages);
    QCOMPARE(packages.size(), size_t(1));
    QCOMPARE(packages.front()->coverPath(), QDir(folder).filePath(QStringLiteral("passwd")));
    std::vector<PEmotionItem> items;
    store->queryEmotionItems(1, items);
    QCOMPARE(items.front()->filePath(), QDir(folder).filePath(QStringLiteral("zero")));
    // A plain name is kept as it is; "still" names the thumbnail and "file" the full picture.
    QCOMPARE(items.front()->thumbnailPath(), QDir(folder).filePath(QStringLiteral("s.png")));
}

void TestStickerStore::loadingAnswersOnALaterTurn()
{
    auto *store = EmotionManager::instance();
    QSignalSpy finished(store, &EmotionManager::requestPackagesFinished);
    QVERIFY(store->setServerPackageList(R"({"packages":[{"pkgId":8}]})"));
    // Reading the list changes nothing the user has yet.
    QCOMPARE(loaded(), QStringList());
    store->requestEmotionPackages();
    // Neither the signal nor the packages may appear inside the call, so a caller can finish its
    // own work before the answer comes.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(loaded(), QStringList());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(loaded(), QStringList{QStringLiteral("8:")});
    QCOMPARE(store->recorder().count(QStringLiteral("requestEmotionPackages")), 1);
}

void TestStickerStore::aLoadAskedBeforeAResetDoesNotAnswerAfterIt()
{
    auto *store = EmotionManager::instance();
    QVERIFY(store->setServerPackageList(R"({"packages":[{"pkgId":8}]})"));
    store->requestEmotionPackages();
    // The reset falls between the request and the turn that would answer it, so the pending answer
    // has to be dropped.
    EngineFixture::reset();
    QSignalSpy finished(store, &EmotionManager::requestPackagesFinished);
    // Gives a leftover answer its chance to run; without this the zero count would hold even if
    // one were still queued.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(loaded(), QStringList());
}

QTEST_MAIN(TestStickerStore)
#include "tst_stickerstore.moc"
