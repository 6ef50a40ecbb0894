#pragma once

#include "kivwidgets_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <memory>

class QBuffer;
class QIODevice;
class EmotionItem;

using PEmotionItem = std::shared_ptr<EmotionItem>;

// One sticker of a sticker package: its key (package id, item id), where it comes from, its
// names, and the local files of its animation and still picture.
class KIVWIDGETS_EXPORT EmotionItem
{
public:
    EmotionItem();
    ~EmotionItem();
    EmotionItem(const EmotionItem &) = delete;
    EmotionItem &operator=(const EmotionItem &) = delete;

    // The sticker a message content describes ("pkgId" and "id" at least); empty otherwise.
    static PEmotionItem fromJsonObject(const QJsonObject &object);

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    int pkgId() const { return m_pkgId; }
    void setPkgId(int pkgId) { m_pkgId = pkgId; }
    quint64 timeTag() const { return m_timeTag; }
    void setTimeTag(quint64 timeTag) { m_timeTag = timeTag; }
    QUrl sourceUrl() const { return m_sourceUrl; }
    void setSourceUrl(const QUrl &url) { m_sourceUrl = url; }
    QUrl thumbUrl() const { return m_thumbUrl; }
    void setThumbUrl(const QUrl &url) { m_thumbUrl = url; }
    QString version() const { return m_version; }
    void setVersion(const QString &version) { m_version = version; }
    QMap<QLocale::Language, QString> names() const { return m_names; }
    void setNames(const QMap<QLocale::Language, QString> &names) { m_names = names; }

    // Local animation file (any format QMovie reads); may be missing.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    // Local still picture; may be missing.
    QString thumbnailPath() const { return m_thumbnailPath; }
    void setThumbnailPath(const QString &path) { m_thumbnailPath = path; }

    // The bytes of the animation file, else of the still picture; empty when neither reads.
    QByteArray imageData() const;
    // The same bytes as a device owned by the record (closed until a reader opens it).
    QIODevice *data() const;
    // The still picture, else the first frame of the animation.
    QPixmap image() const;

private:
    int m_id = 0;
    int m_pkgId = 0;
    quint64 m_timeTag = 0;
    QUrl m_sourceUrl;
    QUrl m_thumbUrl;
    QString m_version;
    QMap<QLocale::Language, QString> m_names;
    QString m_filePath;
    QString m_thumbnailPath;
    mutable std::unique_ptr<QBuffer> m_data;
};

Q_DECLARE_METATYPE(PEmotionItem)
