#include "EngineFixture.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/UserDeviceManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/EmotionManager.h>

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace EngineFixture {

void reset()
{
    // Settings and files of a test never touch the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    KivResources::load();

    auto *core = KivEngine::CoreEngine::instance();
    core->reset();
    core->setMe(MyUid, QStringLiteral("Me"));
    core->setBaseUrls(QStringLiteral("http://127.0.0.1:1/web"), QStringLiteral("http://127.0.0.1:1/api"));
    core->setClock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));

    KivEngine::ContactsEngine::instance()->reset();
    auto *chat = KivEngine::ChatEngine::instance();
    chat->reset();
    chat->setDataDir(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("chat")));
    SurveyManager::instance()->reset();
    HomeworkManager::instance()->reset();
    ExamManager::instance()->reset();
    TaskSyncManager::instance()->reset();
    KivEngine::CourseEngine::instance()->reset();
    Org::SchoolSettingManager::getInstance()->reset();
    AvatarManager::instance()->reset();
    UserDeviceManager::instance()->reset();
    UserGuidanceHelper::getInstance()->reset();
    Extension::instance()->reset();
    ImSignalObject::instance()->reset();
    KivTrack::instance()->clear();
    KivSettings::instance()->clear();
    KivUtils::resetLogDistinct();
    EmotionManager::instance()->reset();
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
