#pragma once

#include "kivutils_export.h"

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

    QString fileName() const;
    // Forgets every value (tests).
    void clear();

private:
    explicit KivSettings(const QString &name);

    std::unique_ptr<QSettings> m_settings;
    QLocale m_uiLocale;
};
