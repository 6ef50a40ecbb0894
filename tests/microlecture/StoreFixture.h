#pragma once

#include <KivChat/microlecture/MicrolectureManager.h>

#include <QColor>
#include <QJsonObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

// A store of the test's own (the process's one lives until exit): built on the signed-in
// user's file, with the load's steps open to the test.
class TestStore : public MicrolectureManager
{
public:
    TestStore() = default;
    using MicrolectureManager::createTable;
    using MicrolectureManager::onLoadMicrolecture;
};

namespace StoreFixture {

// The key of the deployment, which the store uses without the setting.
extern const QByteArray DeploymentKey;
// The tests' own key, which reset() puts in the setting: 32 raw bytes, used as they are.
extern const QByteArray TestKey;
// How long a test waits for a load: each connection derives its key first, which a busy
// machine makes slow.
constexpr int LoadTimeoutMs = 60000;

// The engines reset and the user's store file gone; the store's key the tests' own, unless a
// test sets one.
void reset();
// The signed-in user's database file: the encrypted one ("S"), or the name a store in the clear
// had.
QString databasePath(bool encrypted = true);
// A picture of the size, filled with the colour.
QPixmap cover(int width, int height, const QColor &color);

// A release as an upload starts it (status 1, isNewRecord 1), not stored yet.
MicrolectureManager::Record upload(quint64 collectionId, const QString &name, double progress = 0.0);
// The record's upload started as the page starts one: its transfer, its row (the record gets
// the row's id), its entry in the list.
MicrolectureManager::Record start(MicrolectureManager &store, MicrolectureManager::Record record);
// A draft record, not stored yet.
MicrolectureManager::Record draft(const QString &name, quint64 createTime);

// What a page shows: the upload list's entry ids by collection key ("0:3,1 7:2"), and the
// draft list's ids ("5,4,1").
QString uploadIds(const QString &uploadListText);
QString draftIds(const QString &draftListText);
// A list text read and written again in compact form: the text itself when it is whole.
QString compactForm(const QString &listText);
// One entry of the upload list by row id, or an empty object.
QJsonObject uploadEntry(const QString &uploadListText, int id);

// Runs the statement on a connection of the test's own with the key; false (and the error in
// *error) when it fails.
bool execDirect(const QString &path, const QByteArray &key, const std::string &sql, QString *error = nullptr);

} // namespace StoreFixture
