#include "EngineFixture.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace EngineFixture {

void reset()
{
    // Settings and files of a test never touch the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    KivResources::load();

    // Every stand-in made so far registered what empties it.
    StandIn::resetAll();

    auto *core = KivEngine::CoreEngine::instance();
    core->setMe(MyUid, QStringLiteral("Me"));
    core->setBaseUrls(QStringLiteral("http://127.0.0.1:1/web"), QStringLiteral("http://127.0.0.1:1/api"));
    core->setClock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));

    KivEngine::ChatEngine::instance()->setDataDir(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("chat")));
}

void addUser(quint64 uid, const QString &name)
{
    KivEngine::UserInfo user;
    user.uid = uid;
    user.nickname = name;
    user.displayName = name;
    KivEngine::ContactsEngine::instance()->addUser(user);
}

} // namespace EngineFixture
