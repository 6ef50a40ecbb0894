/*
 * Builds a sticker record from message JSON and reads its pictures from local files. Parsing needs
 * both ids and takes the rest as optional; the file paths come afterwards through the setters.
 * Reading falls back between the two files in opposite order: imageData() and data() want the
 * animation first, image() the still.
 */
#include "EmotionItem.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonValue>

#include <limits>

namespace {

// Ids and time tags come as numbers or as decimal texts. A number past the 64-bit range (a
// peer can write 1e300) is no number: converting it would be undefined.
bool readNumber(const QJsonValue &value, qint64 &out)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The upper bound is exclusive because 2^63 itself does not fit: 9223372036854775807
        // rounds up to it as a double and is refused. The negated test also turns away NaN.
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
            return false;
        out = qint64(number);
        return true;
    }
    if (value.isString()) {
        bool ok = false;
        out = value.toString().toLongLong(&ok);
        return ok;
    }
    return false;
}

bool fitsInt(qint64 value)
{
    // 4294967303 cut to 32 bits would become 7.
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

QByteArray readFile(const QString &path)
{
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

// Defined here because destroying the unique_ptr needs the full QBuffer, which the header only
// declares.
EmotionItem::EmotionItem() = default;
EmotionItem::~EmotionItem() = default;

PEmotionItem EmotionItem::fromJsonObject(const QJsonObject &object)
{
    qint64 id = 0;
    qint64 pkgId = 0;
    // Not a sticker (callers paint often, so this stays quiet); keys are ints, and a wider id
    // would be cut into another sticker's.
    if (!readNumber(object.value(QStringLiteral("id")), id) || !readNumber(object.value(QStringLiteral("pkgId")), pkgId)
        || !fitsInt(id) || !fitsInt(pkgId))
        return nullptr;
    auto item = std::make_shared<EmotionItem>();
    item->m_id = int(id);
    item->m_pkgId = int(pkgId);
    qint64 timeTag = 0;
    // The sign is tested before the cast, which would turn -1 into 18446744073709551615; without a
    // usable tag the field stays 0.
    if (readNumber(object.value(QStringLiteral("timeTag")), timeTag) && timeTag > 0)
        item->m_timeTag = quint64(timeTag);
    item->m_sourceUrl = QUrl(object.value(QStringLiteral("source_src")).toString());
    item->m_thumbUrl = QUrl(object.value(QStringLiteral("thumb_src")).toString());
    item->m_version = object.value(QStringLiteral("version")).toString();
    if (object.contains(QStringLiteral("name_zh")))
        item->m_names.insert(QLocale::Chinese, object.value(QStringLiteral("name_zh")).toString());
    if (object.contains(QStringLiteral("name_en")))
        item->m_names.insert(QLocale::English, object.value(QStringLiteral("name_en")).toString());
    return item;
}

void EmotionItem::setFilePath(const QString &path)
{
    m_filePath = path;
    // Destroys the device data() handed out, so readers must let go of it before the path changes.
    m_data.reset();
}

QByteArray EmotionItem::imageData() const
{
    QByteArray bytes = readFile(m_filePath);
    if (bytes.isEmpty())
        bytes = readFile(m_thumbnailPath);
    return bytes;
}

QIODevice *EmotionItem::data() const
{
    if (!m_data) {
        m_data = std::make_unique<QBuffer>();
        m_data->setData(imageData());
    }
    return m_data.get();
}

QPixmap EmotionItem::image() const
{
    QImage still;
    if (!m_thumbnailPath.isEmpty())
        still.load(m_thumbnailPath);
    if (still.isNull())
        still = QImage::fromData(readFile(m_filePath));
    return QPixmap::fromImage(still);
}
