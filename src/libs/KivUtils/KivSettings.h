#pragma once

#include "kivutils_export.h"

#include <QKeySequence>
#include <QLocale>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The host's settings: values by key, kept in a settings file under the user's configuration
// folder, one file per settings name ("" is the application's own).
class KIVUTILS_EXPORT KivSettings : public QObject
{
    Q_OBJECT
public:
    static KivSettings *instance(const QString &name = QString());

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setSetting(const QString &key, const QVariant &value);

    // Switches and numbers that the service hands down, read by name.
    QVariant getBackgroundConfig(const QString &name, const QVariant &defaultValue = QVariant()) const;
    void setBackgroundConfig(const QString &name, const QVariant &value);

    QLocale getUiLocaleLang() const { return m_uiLocale; }
    QString getUiLang() const { return m_uiLocale.name(); }
    void setUiLocaleLang(const QLocale &locale) { m_uiLocale = locale; }

    // Whether the "new" mark over the class-notice button still shows ("Chat/ShowNoticeNewIcon",
    // true until stored otherwise).
    bool getIsShowNoticeNewIcon() const;
    void setIsShowNoticeNewIcon(bool show);
    // Whether the tip on the class-files tab still shows ("Chat/ShowClassFileTip", true until
    // the user closes it).
    bool getIsClassFileTip() const;
    void setIsClassFileTip(bool show);
    // Writes what was set to the settings file now.
    void saveSettings();

    // The folder the local file dialog of the composer starts in: where the user last chose
    // files ("Chat/UploadFilesPath", the documents folder until then).
    QString getUploadFilesPath() const;
    void setUploadFilesPath(const QString &path);

    // The folder a save-as dialog proposes: where the user last saved a file
    // ("Chat/SaveAsFilesPath"; the downloads folder until then).
    // The setter takes the chosen file's path and keeps its folder, or a chosen folder itself.
    QString getSaveAsFilesPath() const;
    void setSaveAsFilesPath(const QString &path);

    // The global screenshot shortcut: whether it is on ("Shortcut/ScreenShotEnabled") and its
    // keys ("Shortcut/ScreenShotKey", in portable text form).
    bool getIsScreenShotShortcut() const;
    QKeySequence getScreenShotKey() const;
    // The user set the shortcut anew: screenShotcutKeyChangeSignal.
    void setScreenShotShortcut(bool enabled, const QKeySequence &key);
    // The user pressed the shortcut anywhere on the desktop: screenShotShortcutSignal. (The
    // host's system-wide key hook calls it.)
    void pressScreenShotShortcut();

    // The restrictions of the youth mode that the host can enable one by one.
    enum TeenModeConfig : int {
        TeenModeAddFriend = 2 // no friend requests
    };
    // Whether that restriction of the youth mode is enabled ("TeenMode/<number>", off until set).
    bool isEnabledTeenModeConfig(int config) const;
    // The user turned the youth mode's restriction on or off (tests, demo).
    void setTeenModeConfig(int config, bool enabled);
    // The micro-lecture tab the user chose last ("Microlecture/DefaultPage", 1 until chosen).
    int getLetureDefaultPage() const;
    void setLetureDefaultPage(int tab);

    QString fileName() const;
    // Forgets every value (tests).
    void clear();

signals:
    void screenShotShortcutSignal();
    void screenShotcutKeyChangeSignal();

private:
    explicit KivSettings(const QString &name);

    std::unique_ptr<QSettings> m_settings;
    QLocale m_uiLocale;
};
