/*
 * Holds sticker packages and stickers in memory on two sides, what the server offers and what is
 * stored locally, and answers queries from the local side only. setServerPackageList and
 * addServerPackage fill the offer, requestEmotionPackages publishes it, and downloadEmotionItem
 * copies single stickers across; these last two finish in a zero timer and report by signal. The
 * store folder has to be set before a package list is read, since file paths are built while
 * reading. The last part encodes small GIF animations of plain colours byte by byte.
 */
#include "EmotionManager.h"

#include <KivCommonEngine/StandIn.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtDebug>

#include <limits>

EmotionManager *EmotionManager::instance()
{
    static EmotionManager *manager = new EmotionManager;
    return manager;
}

EmotionManager::EmotionManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
    qRegisterMetaType<PEmotionItem>();
    qRegisterMetaType<PEmotionItem>("PEmotionItem");
    qRegisterMetaType<PEmotionPackage>();
}

bool EmotionManager::queryEmotionItem(int pkgId, int id, PEmotionItem &out) const
{
    m_recorder.record(QStringLiteral("queryEmotionItem"), {pkgId, id});
    out = m_stored.value(Key(pkgId, id));
    return out != nullptr;
}

void EmotionManager::downloadEmotionItem(const PEmotionItem &item)
{
    if (!item) {
        qWarning() << "no sticker to download";
        return;
    }
    const Key key(item->pkgId(), item->id());
    m_recorder.record(QStringLiteral("downloadEmotionItem"), {key.first, key.second});
    // The key is looked up when the timer fires, not now, so a sticker added in between is found
    // and one cleared by a reset is not. The signal then carries null.
    QTimer::singleShot(0, this, [this, key] {
        PEmotionItem found = m_server.value(key);
        if (found)
            m_stored.insert(key, found);
        else
            qWarning() << "sticker not on the server:" << key.first << key.second;
        emit downloadEmotionItemFinished(found);
    });
}

void EmotionManager::addEmotionItem(const PEmotionItem &item, bool stored)
{
    if (!item)
        return;
    const Key key(item->pkgId(), item->id());
    m_server.insert(key, item);
    if (stored)
        m_stored.insert(key, item);
}

void EmotionManager::queryEmotionPackages(std::vector<PEmotionPackage> &out) const
{
    out.clear();
    out.reserve(m_packages.size());
    for (const Package &package : m_packages)
        out.push_back(package.package);
}

void EmotionManager::queryEmotionItems(int pkgId, std::vector<PEmotionItem> &out) const
{
    out.clear();
    for (const Package &package : m_packages) {
        // The pointer is not null here: addServerPackage refuses null and setServerPackageList
        // creates its own packages. With a repeated id the first package answers.
        if (package.package->id() == pkgId) {
            out = package.items;
            return;
        }
    }
}

void EmotionManager::requestEmotionPackages()
{
    m_recorder.record(QStringLiteral("requestEmotionPackages"), {});
    // A load asked for before a reset does not answer after it.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation != m_generation)
            return;
        m_packages = m_serverPackages;
        for (const Package &package : m_packages) {
            // Stickers of a published package count as stored at once, without a download, and
            // replace earlier ones of the same key.
            for (const PEmotionItem &item : package.items) {
                const Key key(item->pkgId(), item->id());
                m_server.insert(key, item);
                m_stored.insert(key, item);
            }
        }
        emit requestPackagesFinished();
    });
}

void EmotionManager::addServerPackage(const PEmotionPackage &package, const std::vector<PEmotionItem> &items)
{
    if (!package)
        return;
    Package listed{package, {}};
    for (const PEmotionItem &item : items) {
        // Nulls are dropped here because publishing reads the ids of the entries unchecked.
        if (item)
            listed.items.push_back(item);
    }
    m_serverPackages.push_back(std::move(listed));
}

namespace {

QMap<QLocale::Language, QString> namesOf(const QJsonObject &object)
{
    QMap<QLocale::Language, QString> names;
    if (object.value(QStringLiteral("name_zh")).isString())
        names.insert(QLocale::Chinese, object.value(QStringLiteral("name_zh")).toString());
    if (object.value(QStringLiteral("name_en")).isString())
        names.insert(QLocale::English, object.value(QStringLiteral("name_en")).toString());
    return names;
}

// A picture of the store named by the server: its file name only, in the store's folder.
QString storeFile(const QString &folder, const QJsonValue &name)
{
    const QString file = QFileInfo(name.toString()).fileName();
    // An empty folder would make QDir mean the current directory. A name such as "x/" leaves no
    // file name and so gives no path, while "x/a.gif" leaves "a.gif".
    if (file.isEmpty() || folder.isEmpty())
        return QString();
    return QDir(folder).filePath(file);
}

} // namespace

bool EmotionManager::setServerPackageList(const QByteArray &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    const QJsonValue list = document.object().value(QStringLiteral("packages"));
    if (error.error != QJsonParseError::NoError || !list.isArray()) {
        qWarning() << "the sticker package list does not read, length" << reply.size();
        return false;
    }
    // Filled aside and moved in at the end, so a refused reply leaves the former offer in place.
    std::vector<Package> packages;
    for (const QJsonValue &value : list.toArray()) {
        const QJsonObject object = value.toObject();
        // A missing id or one written as text becomes -1 and is refused, unlike sticker ids, which
        // may be decimal texts.
        const double id = object.value(QStringLiteral("pkgId")).toDouble(-1);
        if (!(id >= 0 && id <= std::numeric_limits<int>::max())) {
            qWarning() << "a sticker package without a valid id is left out";
            continue;
        }
        auto package = std::make_shared<EmotionPackage>();
        package->setId(int(id));
        package->setNames(namesOf(object));
        package->setCoverPath(storeFile(m_storeFolder, object.value(QStringLiteral("cover"))));
        Package listed{package, {}};
        for (const QJsonValue &entry : object.value(QStringLiteral("items")).toArray()) {
            QJsonObject described = entry.toObject();
            // fromJsonObject refuses an entry without a package id; writing it here also overrules
            // a different one in the entry, so keys agree with the package.
            described.insert(QStringLiteral("pkgId"), package->id());
            PEmotionItem item = EmotionItem::fromJsonObject(described);
            if (!item) {
                qWarning() << "a sticker of package" << package->id() << "does not read and is left out";
                continue;
            }
            item->setFilePath(storeFile(m_storeFolder, described.value(QStringLiteral("file"))));
            item->setThumbnailPath(storeFile(m_storeFolder, described.value(QStringLiteral("still"))));
            listed.items.push_back(item);
        }
        packages.push_back(std::move(listed));
    }
    m_serverPackages = std::move(packages);
    return true;
}

void EmotionManager::reset()
{
    m_stored.clear();
    m_server.clear();
    m_serverPackages.clear();
    m_packages.clear();
    m_recorder.clear();
    m_storeFolder.clear();
    // Counted on, not set back to 0, where a pending load from before could match again.
    ++m_generation;
}

namespace {

void appendWord(QByteArray &out, int value)
{
    // Low byte first, as GIF stores words: 300 becomes 2C 01.
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// The pixels of a frame, all of one colour index, LZW-coded with 3-bit codes: a clear code
// before every two literals keeps the code table from growing.
QByteArray solidFrameData(int pixels, int colourIndex)
{
    constexpr int Clear = 4;
    constexpr int End = 5;
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        // Codes fill bytes from the low bit up. Two pixels of colour 1 give the codes 4, 1, 1, 5,
        // packed as 4C 0A; the second byte is the unfinished rest flushed after the loop.
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            packed.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            put(Clear);
        put(colourIndex);
    }
    put(End);
    if (count > 0)
        packed.append(char(bits & 0xFF));
    QByteArray blocks;
    blocks.append(char(2)); // the smallest code size
    for (int at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks.append(char(block.size()));
        blocks.append(block);
    }
    blocks.append(char(0));
    return blocks;
}

} // namespace

QByteArray EmotionManager::makeGif(const QSize &size, const QList<QColor> &colours)
{
    QByteArray gif("GIF89a");
    appendWord(gif, size.width());
    appendWord(gif, size.height());
    gif.append(char(0xF1)); // a global table of four colours
    gif.append(char(0));
    gif.append(char(0));
    // Four entries are written whatever the list holds, as the table size announced above demands;
    // missing ones are black.
    for (int i = 0; i < 4; ++i) {
        const QColor colour = colours.value(i, Qt::black);
        gif.append(char(colour.red()));
        gif.append(char(colour.green()));
        gif.append(char(colour.blue()));
    }
    if (colours.size() > 1) {
        gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        appendWord(gif, 0); // loop without end
        gif.append(char(0));
    }
    // At least one frame, black for an empty list, and at most four, because the frame number
    // serves as colour index and 4 and 5 are the clear and end codes.
    for (int frame = 0; frame < qMax(1, qMin(4, int(colours.size()))); ++frame) {
        // The length is given because the last byte is zero, where a plain C string would stop.
        gif.append("\x21\xF9\x04\x00", 4);
        // In hundredths of a second: 0.1 s per frame.
        appendWord(gif, 10);
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2C));
        appendWord(gif, 0);
        appendWord(gif, 0);
        appendWord(gif, size.width());
        appendWord(gif, size.height());
        gif.append(char(0));
        gif.append(solidFrameData(size.width() * size.height(), frame));
    }
    gif.append(char(0x3B));
    return gif;
}
