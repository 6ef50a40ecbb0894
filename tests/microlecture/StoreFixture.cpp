/*
 * Prepares the micro-lecture store's files and records for tests and reads back what the store
 * reports. reset() has to run before a store opens, since it removes the data directory and sets
 * the key. upload() and draft() build records in memory only, and start() takes one through
 * transfer, database row and upload list. The list helpers reduce JSON texts to short strings that
 * are easy to compare, while execDirect() reaches the database file without going through the
 * store.
 */
#include "StoreFixture.h"

#include "EngineFixture.h"

#include <KivSqlCipherEngine/Database.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

namespace StoreFixture {

const QByteArray DeploymentKey("S2l2Q2hhdE1pY3JvbGVjdHVyZVN0b3JlS2V5MjAyNg==");
// The x'...' form is what makes SQLCipher take the hex digits as raw key bytes; without it they
// would be a pass phrase.
const QByteArray TestKey("x'6b69766368617420746573742073746f7265206b65792c207261772062797465'");

void reset()
{
    EngineFixture::reset();
    // Takes the whole directory, so both files that databasePath() can name are gone.
    QDir(KivUtils::getServer2path()).removeRecursively();
    // The tests' own key: raw bytes, which SQLCipher takes as they are, while a pass phrase is
    // first stretched for every connection (a quarter of a second, many times that on a busy
    // machine), which only the key's own tests need.
    KivSettings::instance()->setSetting(MicrolectureManager::DbKeySetting, QString::fromLatin1(TestKey));
}

QString databasePath(bool encrypted)
{
    return QStringLiteral("%1/history/Microlecture_%2%3.db")
        .arg(KivUtils::getServer2path())
        .arg(EngineFixture::MyUid)
        .arg(encrypted ? QStringLiteral("S") : QString());
}

QPixmap cover(int width, int height, const QColor &color)
{
    QPixmap picture(width, height);
    picture.fill(color);
    QPainter painter(&picture);
    // The darker quarter makes the picture uneven, so a flipped or blank copy does not compare
    // equal.
    painter.fillRect(0, 0, width / 2, height / 2, color.darker());
    return picture;
}

MicrolectureManager::Record upload(quint64 collectionId, const QString &name, double progress)
{
    auto record = std::make_shared<MicrolectureInfo>();
    record->collectionId = collectionId;
    record->name = name;
    record->brief = name + QStringLiteral(" brief");
    record->duration = 90;
    record->createTime = 1772440000;
    record->uploadStatus = MicrolectureInfo::Uploading;
    record->uploadProgress = progress;
    record->isNewRecord = 1;
    return record;
}

MicrolectureManager::Record start(MicrolectureManager &store, MicrolectureManager::Record record)
{
    FileUploadManager::instance()->uploadMicrolectureVideo(record->taskId, record->videoPath);
    store.updateReleaseMicrolecture(record);
    // Has to follow the insert directly: another insert in between would give the record a foreign
    // id, and newUploadTask() takes the record with its id set.
    record->id = store.queryLastInsertId();
    store.newUploadTask(record);
    return record;
}

MicrolectureManager::Record draft(const QString &name, quint64 createTime)
{
    auto record = std::make_shared<MicrolectureInfo>();
    record->name = name;
    record->brief = name + QStringLiteral(" brief");
    record->duration = 60;
    record->createTime = createTime;
    return record;
}

QString uploadIds(const QString &uploadListText)
{
    const QJsonObject list = QJsonDocument::fromJson(uploadListText.toUtf8()).object();
    QStringList keys;
    // QJsonObject iterates in key order, so the result is stable. Keys sort as text: "10" comes
    // before "7". Ids keep their order in the array.
    for (auto it = list.begin(); it != list.end(); ++it) {
        QStringList ids;
        for (const QJsonValue &entry : it.value().toArray())
            ids << entry.toObject().value(QStringLiteral("microlectureId")).toString();
        keys << it.key() + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    return keys.join(QLatin1Char(' '));
}

QString draftIds(const QString &draftListText)
{
    const QJsonArray list =
        QJsonDocument::fromJson(draftListText.toUtf8()).object().value(QStringLiteral("list")).toArray();
    QStringList ids;
    for (const QJsonValue &entry : list)
        ids << entry.toObject().value(QStringLiteral("microlectureId")).toString();
    return ids.join(QLatin1Char(','));
}

QString compactForm(const QString &listText)
{
    // A text cut short does not parse and comes back empty, so it differs from the input.
    return QString::fromUtf8(QJsonDocument::fromJson(listText.toUtf8()).toJson(QJsonDocument::Compact));
}

QJsonObject uploadEntry(const QString &uploadListText, int id)
{
    const QJsonObject list = QJsonDocument::fromJson(uploadListText.toUtf8()).object();
    for (const QJsonValue &entries : list) {
        for (const QJsonValue &entry : entries.toArray()) {
            if (entry.toObject().value(QStringLiteral("microlectureId")).toString() == QString::number(id))
                return entry.toObject();
        }
    }
    return QJsonObject();
}

bool execDirect(const QString &path, const QByteArray &key, const std::string &sql, QString *error)
{
    try {
        // Without the create flag a missing file is an error, not a new empty database.
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        // The key must come before the first statement. A wrong one shows up only when exec()
        // reads the file.
        db.key(key);
        db.exec(sql);
        return true;
    } catch (const std::exception &failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
        return false;
    }
}

} // namespace StoreFixture
