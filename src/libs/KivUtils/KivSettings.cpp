/*
 * Keeps settings in one INI file per name, with each default supplied at the moment of reading, so
 * an unset key stays out of the file. instance() gives every name a single object, and the setters
 * change its QSettings, which saveSettings() flushes on demand. Alongside storage, the object
 * relays the screenshot shortcut to listeners through two signals. The locale is a plain member
 * outside the file, so clear() restores it separately.
 */
#include "KivSettings.h"

#include <KivCommonEngine/StandIn.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

KivSettings *KivSettings::instance(const QString &name)
{
    // Lives as long as the process, like every singleton of the host; asked for from any thread,
    // it lives in the application's.
    static QMutex mutex;
    static auto *instances = new QHash<QString, KivSettings *>;
    // Lookup and creation happen under one lock, so two threads asking for the same new name get
    // the same object.
    QMutexLocker locker(&mutex);
    // A new name gets a null entry here, and the reference lets the code below fill that entry in
    // place.
    KivSettings *&settings = (*instances)[name];
    if (!settings) {
        settings = new KivSettings(name);
        KivSettings *made = settings;
        StandIn::adopt(made, [made]() { made->clear(); });
    }
    return settings;
}

KivSettings::KivSettings(const QString &name)
    : m_uiLocale(QLocale::English, QLocale::UnitedStates)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    // An empty name uses "settings.ini"; the name "chat" uses "chat.ini".
    const QString file = name.isEmpty() ? QStringLiteral("settings.ini") : name + QStringLiteral(".ini");
    m_settings = std::make_unique<QSettings>(QDir(dir).filePath(file), QSettings::IniFormat);
}

QVariant KivSettings::value(const QString &key, const QVariant &defaultValue) const
{
    // Values read back from an INI file arrive as text, so a stored 5 may return as "5"; callers
    // convert, as the typed getters do.
    return m_settings->value(key, defaultValue);
}

void KivSettings::setSetting(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void KivSettings::saveSettings()
{
    // sync() writes pending changes and also loads those that another process made to the file.
    m_settings->sync();
}

QVariant KivSettings::getBackgroundConfig(const QString &name, const QVariant &defaultValue) const
{
    // The prefix puts these names in a group of their own, apart from equal names passed to
    // value(); the setter must use the same one.
    return m_settings->value(QStringLiteral("background/") + name, defaultValue);
}

void KivSettings::setBackgroundConfig(const QString &name, const QVariant &value)
{
    m_settings->setValue(QStringLiteral("background/") + name, value);
}

namespace {
// Getter and setter share each key through these constants. Changing a text orphans the values
// already saved under it, and the getter falls back to its default.
const QString NoticeNewIconKey = QStringLiteral("Chat/ShowNoticeNewIcon");
const QString ClassFileTipKey = QStringLiteral("Chat/ShowClassFileTip");
const QString ScreenShotEnabledKey = QStringLiteral("Shortcut/ScreenShotEnabled");
const QString ScreenShotKeyKey = QStringLiteral("Shortcut/ScreenShotKey");
} // namespace

bool KivSettings::getIsShowNoticeNewIcon() const
{
    return m_settings->value(NoticeNewIconKey, true).toBool();
}

void KivSettings::setIsShowNoticeNewIcon(bool show)
{
    m_settings->setValue(NoticeNewIconKey, show);
}

bool KivSettings::isEnabledTeenModeConfig(int config) const
{
    // Each number has its own key: config 3 is "TeenMode/3", off until it is stored.
    return m_settings->value(QStringLiteral("TeenMode/%1").arg(config), false).toBool();
}

void KivSettings::setTeenModeConfig(int config, bool enabled)
{
    m_settings->setValue(QStringLiteral("TeenMode/%1").arg(config), enabled);
}

bool KivSettings::getIsClassFileTip() const
{
    return m_settings->value(ClassFileTipKey, true).toBool();
}

void KivSettings::setIsClassFileTip(bool show)
{
    m_settings->setValue(ClassFileTipKey, show);
}

QString KivSettings::getUploadFilesPath() const
{
    // The documents folder stands in only while the key is missing; a stored empty path is
    // returned as it is, unlike in getSaveAsFilesPath().
    return m_settings
        ->value(QStringLiteral("Chat/UploadFilesPath"),
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .toString();
}

void KivSettings::setUploadFilesPath(const QString &path)
{
    m_settings->setValue(QStringLiteral("Chat/UploadFilesPath"), path);
}

QString KivSettings::getSaveAsFilesPath() const
{
    // Empty counts as unset here, and the home folder is the last resort when the platform names
    // no download folder.
    const QString folder = m_settings->value(QStringLiteral("Chat/SaveAsFilesPath")).toString();
    if (!folder.isEmpty())
        return folder;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

void KivSettings::setSaveAsFilesPath(const QString &path)
{
    // A chosen file keeps its folder; a chosen folder is kept as it is.
    const QFileInfo info(path);
    // isDir() asks the disk, so a path that does not exist is treated as a file: "/a/b.txt" is
    // stored as "/a".
    m_settings->setValue(QStringLiteral("Chat/SaveAsFilesPath"), info.isDir() ? path : info.absolutePath());
}

bool KivSettings::getIsScreenShotShortcut() const
{
    return m_settings->value(ScreenShotEnabledKey, true).toBool();
}

QKeySequence KivSettings::getScreenShotKey() const
{
    // Portable text does not depend on the user's language, so it must be used for both reading
    // and writing. A stored empty text gives an empty sequence, not the default.
    return QKeySequence::fromString(m_settings->value(ScreenShotKeyKey, QStringLiteral("Ctrl+Alt+A")).toString(),
                                    QKeySequence::PortableText);
}

void KivSettings::setScreenShotShortcut(bool enabled, const QKeySequence &key)
{
    m_settings->setValue(ScreenShotEnabledKey, enabled);
    m_settings->setValue(ScreenShotKeyKey, key.toString(QKeySequence::PortableText));
    // Sent after both values are stored, so a slot that reads them back sees the new pair; it is
    // sent even when nothing changed.
    emit screenShotcutKeyChangeSignal();
}

void KivSettings::pressScreenShotShortcut()
{
    emit screenShotShortcutSignal();
}

QString KivSettings::fileName() const
{
    return m_settings->fileName();
}

void KivSettings::clear()
{
    // Drops every key of this file, so the getters answer with their defaults again; no change
    // signal of this class is emitted.
    m_settings->clear();
    m_uiLocale = QLocale(QLocale::English, QLocale::UnitedStates);
}

namespace {
const QString LectureDefaultPageKey = QStringLiteral("Microlecture/DefaultPage");
} // namespace

int KivSettings::getLetureDefaultPage() const
{
    // The default 1 applies only to a missing key; stored text that is not a number reads as 0.
    return m_settings->value(LectureDefaultPageKey, 1).toInt();
}

void KivSettings::setLetureDefaultPage(int tab)
{
    m_settings->setValue(LectureDefaultPageKey, tab);
}
