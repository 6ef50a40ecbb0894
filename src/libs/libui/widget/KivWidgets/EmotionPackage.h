#pragma once

#include "kivwidgets_export.h"

#include <QLocale>
#include <QMap>
#include <QMetaType>
#include <QPixmap>
#include <QString>

#include <memory>

class EmotionPackage;

using PEmotionPackage = std::shared_ptr<EmotionPackage>;

// One sticker package of the host's sticker store: its id (the key of its stickers), its names
// and the local file of its cover.
class KIVWIDGETS_EXPORT EmotionPackage
{
public:
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    QMap<QLocale::Language, QString> names() const { return m_names; }
    void setNames(const QMap<QLocale::Language, QString> &names) { m_names = names; }
    QString coverPath() const { return m_coverPath; }
    void setCoverPath(const QString &path) { m_coverPath = path; }
    // The cover picture; null when its file does not read.
    QPixmap cover() const;

private:
    int m_id = 0;
    QMap<QLocale::Language, QString> m_names;
    QString m_coverPath;
};

Q_DECLARE_METATYPE(PEmotionPackage)
