/*
 * Free helpers for texts, links, pictures, paths and screens. The link readers rest on queryValue,
 * pageValue and keyInText, and both getQRCode forms end in readQRCode, which makes a grey picture
 * of bounded size and hands it to ZXing. Between calls only the log times, the schools' storage
 * states and the server2 folder persist here; the log times and the folder each have their own
 * mutex. Helpers that depend on settings or the interface language ask KivSettings at each call,
 * so a change shows at the next one.
 */
#include "KivUtils.h"

#include "KivSettings.h"

#include <algorithm>

#include <KivCommonEngine/StandIn.h>

#include <QBuffer>
#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QMimeData>
#include <QXmlStreamWriter>
#include <QUrlQuery>
#include <QUrl>
#include <QUuid>

// Texts of codes as UTF-8.
#define ZX_USE_UTF8 1
#include <ReadBarcode.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <QScreen>

namespace KivUtils {

namespace {

// Longest side at which pictures are searched for a QR code.
constexpr int MaxQRCodeSide = 2000;
// Largest picture searched at all: 64 megapixels (a phone's photo has 12 to 50).
constexpr qint64 MaxQRCodePixels = 64LL * 1000 * 1000;

// The mutex guards the hash. An entry stays after its period has passed and is overwritten when
// its text is accepted again; resetLogDistinct drops them all.
struct DistinctLog
{
    QMutex mutex;
    QHash<QString, qint64> lastLogged; // text -> ms since the epoch
};

DistinctLog &distinctLog()
{
    // The initialiser runs once, at first use, so the reset is registered once. resetLogDistinct
    // itself goes through distinctLog, so it must not run before this initialiser has returned.
    static DistinctLog *log = [] {
        auto *made = new DistinctLog;
        StandIn::onReset(resetLogDistinct);
        return made;
    }();
    return *log;
}

} // namespace

bool logDistinctForPeriod(const QString &text, int periodSecs)
{
    DistinctLog &log = distinctLog();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Held over both the look-up and the insert: otherwise two threads with the same text could
    // both find it missing and both be told to log.
    QMutexLocker locker(&log.mutex);
    const auto it = log.lastLogged.constFind(text);
    // With a period of 60, a text accepted at 0 ms is refused at 59,999 ms and accepted again at
    // 60,000. A refusal leaves the stored time alone, so a text that repeats without pause still
    // gets through once per period. The seconds are widened before the multiplication so that a
    // long period does not overflow an int.
    if (it != log.lastLogged.constEnd() && now - *it < qint64(periodSecs) * 1000)
        return false;
    log.lastLogged.insert(text, now);
    return true;
}

void resetLogDistinct()
{
    DistinctLog &log = distinctLog();
    QMutexLocker locker(&log.mutex);
    log.lastLogged.clear();
}

QScreen *screen(const QPoint &globalPos)
{
    return QGuiApplication::screenAt(globalPos);
}

qreal screenDeviceRatio(const QWidget *widget)
{
    QScreen *on = nullptr;
    if (widget) {
        // Only the top-level widget is asked, and its window handle is null until the native
        // window exists; a widget not shown yet therefore gets the primary screen's ratio.
        if (const QWidget *window = widget->window(); window && window->windowHandle())
            on = window->windowHandle()->screen();
    }
    if (!on)
        on = QGuiApplication::primaryScreen();
    return on ? on->devicePixelRatio() : 1.0;
}

bool isRedirecting(int httpStatus)
{
    return httpStatus == 301 || httpStatus == 302 || httpStatus == 303 || httpStatus == 307 || httpStatus == 308;
}

void writeRichImageToMimeData(QMimeData *mime, quint64 shareId, quint64 shareUid, int msgType, const QString &text,
                              bool isThumbnail)
{
    if (!mime)
        return;
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeStartElement(QLatin1String(RichEditRootElement));
    writer.writeEmptyElement(QStringLiteral("image"));
    writer.writeAttribute(QStringLiteral("shareId"), QString::number(shareId));
    writer.writeAttribute(QStringLiteral("shareUid"), QString::number(shareUid));
    writer.writeAttribute(QStringLiteral("msgType"), QString::number(msgType));
    writer.writeAttribute(QStringLiteral("text"), text);
    writer.writeAttribute(QStringLiteral("thumbnail"), isThumbnail ? QStringLiteral("1") : QStringLiteral("0"));
    // Closes the root element: one started with writeEmptyElement takes attributes and then closes
    // by itself.
    writer.writeEndElement();
    writer.writeEndDocument();
    // Replaces what mime held under this type and leaves its other formats, such as a plain text,
    // as they are.
    mime->setData(QLatin1String(RichEditMimeType), xml);
}

void handleShadowClick(QWidget *widget, const QMargins &margins)
{
    if (widget)
        widget->setProperty("kivShadowMargins",
                            QVariantList{margins.left(), margins.top(), margins.right(), margins.bottom()});
}

QString urlSplicing(const QString &base, const QString &path)
{
    // With one side empty the other comes back unchanged, without an added slash. Otherwise "a/"
    // and "/b" lose one slash, "a" and "b" gain one, and all give "a/b".
    if (base.isEmpty())
        return path;
    if (path.isEmpty())
        return base;
    const bool baseSlash = base.endsWith(QLatin1Char('/'));
    const bool pathSlash = path.startsWith(QLatin1Char('/'));
    if (baseSlash && pathSlash)
        return base + path.mid(1);
    if (!baseSlash && !pathSlash)
        return base + QLatin1Char('/') + path;
    return base + path;
}

QString getQuorvelinDoamin()
{
    return KivSettings::instance()
        ->value(QStringLiteral("Quorvelin/Domain"), QString::fromLatin1(QuorvelinDefaultDomain))
        .toString();
}

bool generateClusterHeadImageUrl(const QString &avatarUrl, QString &imageUrl, QString &second)
{
    const QUrl url(avatarUrl);
    // Cleared on both outcomes, as imageUrl is on a refusal, so the caller never goes on with a
    // value from an earlier call.
    second.clear();
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        imageUrl.clear();
        return false;
    }
    imageUrl = avatarUrl;
    return true;
}

QString createUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString handleToDebugUrlForFrontEnd(const QString &path, const QString &url)
{
    Q_UNUSED(path)
    return url;
}

namespace {

QHash<quint64, int> &storageStates()
{
    static QHash<quint64, int> states;
    // A static only so that its initialiser registers the reset once, at the first call. The inner
    // lambda needs no capture, since states is static too.
    static const bool registered = []() {
        StandIn::onReset([]() { states.clear(); });
        return true;
    }();
    Q_UNUSED(registered)
    return states;
}

} // namespace

int getSchoolStorageState(quint64 schoolId)
{
    // A school without an entry yields 0, the "unknown" state, and the look-up adds no entry.
    return storageStates().value(schoolId);
}

void setSchoolStorageState(quint64 schoolId, int state)
{
    storageStates().insert(schoolId, state);
}

QJsonObject stringToJsonObject(const QString &text)
{
    // Malformed text gives a null document and an array gives one without an object; object() is
    // empty for both, so callers cannot tell these from "{}".
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString getMessageBoxTitle(QMessageBox::Icon icon)
{
    // Information and NoIcon leave the switch and share the title after it, as does a value
    // outside the enumeration.
    switch (icon) {
    case QMessageBox::Warning:
        return QCoreApplication::translate("KivUtils", "ID_MessageBox_Warning");
    case QMessageBox::Critical:
        return QCoreApplication::translate("KivUtils", "ID_MessageBox_Error");
    case QMessageBox::Question:
        return QCoreApplication::translate("KivUtils", "ID_MessageBox_Question");
    case QMessageBox::Information:
    case QMessageBox::NoIcon:
        break;
    }
    return QCoreApplication::translate("KivUtils", "ID_MessageBox_Information");
}

QString &escapeHtmlTag(QString &text, bool escapeSpace)
{
    // The ampersand must go first. Replaced later, it would also hit the entities made below: "<"
    // would become "&lt;" and then "&amp;lt;". The blanks' "&nbsp;" comes after it for the same
    // reason.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    if (escapeSpace)
        text.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return text;
}

namespace {

QString queryValue(const QUrl &url, const QString &key)
{
    // Percent codes are decoded ("%2F" gives "/"), while a "+" stays a plus. When the key occurs
    // twice, the first value counts.
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

QString pageValue(const QUrl &url, const QString &page, const QString &key)
{
    // Compares the end of the path alone, so the host and leading folders do not matter. A slash
    // after the page name makes it another page, and the result is empty.
    return url.path().endsWith(page) ? queryValue(url, key) : QString();
}

bool isKeyCharacter(QChar c)
{
    // ASCII only, on purpose narrower than QChar::isLetterOrNumber: letters of other scripts that
    // follow a link in running text end the key.
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// The value of the first "name=" that starts the text or follows "?" or "&" and has at least
// one letter or digit: read by hand, as a link's route reads three keys on every click and an
// expression made for each read was compiled each time.
QString keyInText(const QString &text, const QString &name)
{
    // For "lid" in "solid=5&lid=ab-7", the hit at 2 follows an "o" and is passed over; the one at
    // 8 follows "&", and its value "ab" ends at the hyphen.
    const QString field = name + QLatin1Char('=');
    for (int at = text.indexOf(field); at >= 0; at = text.indexOf(field, at + 1)) {
        if (at > 0 && text.at(at - 1) != QLatin1Char('?') && text.at(at - 1) != QLatin1Char('&'))
            continue;
        const int from = at + field.size();
        int to = from;
        while (to < text.size() && isKeyCharacter(text.at(to)))
            ++to;
        // An empty value does not end the search: "lid=&lid=9" gives "9".
        if (to > from)
            return text.mid(from, to - from);
    }
    return QString();
}

} // namespace

QString getSnFromUrl(const QUrl &url)
{
    return pageValue(url, QStringLiteral("/class/join"), QStringLiteral("sn"));
}

QString getCourseIDFromUrl(const QUrl &url)
{
    // A class page names its course too.
    QString id = pageValue(url, QStringLiteral("/course/detail"), QStringLiteral("courseId"));
    if (id.isEmpty())
        id = pageValue(url, QStringLiteral("/class/join"), QStringLiteral("courseId"));
    return id;
}

QString getFromFromUrl(const QUrl &url)
{
    return queryValue(url, QStringLiteral("from"));
}

QString getUserSecretKeyFromText(const QString &text)
{
    return keyInText(text, QStringLiteral("userSecretKey"));
}

QString getKeyFromUrl(const QUrl &url)
{
    return queryValue(url, QStringLiteral("key"));
}

bool stringIsUrl(const QString &text)
{
    // Static, so the expression is compiled once. It asks for a scheme but not for "//", so
    // "mailto:a@b" counts as a URL.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:\\S+$"));
    // Blanks around the text are forgiven; one inside it fails the shape.
    const QString trimmed = text.trimmed();
    return shape.match(trimmed).hasMatch() && QUrl(trimmed, QUrl::StrictMode).isValid();
}

namespace {

struct JpegErrors
{
    // Must stay the first member: error_exit receives a pointer to this manager and casts it back
    // to the whole JpegErrors to reach the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// A JPEG's brightness alone, at a long side of at most maxSide, reduced by its decoder by halves
// as far as that goes: the colours and a scaling of the whole photo were most of its decoding.
// Null when the data cannot be read; nothing is logged (the data is a peer's).
QImage jpegBrightness(const QByteArray &data, int maxSide)
{
    // Made before the decoder may jump back here: only what it points to changes.
    const std::unique_ptr<QImage> image = std::make_unique<QImage>();
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    decoder.err = jpeg_std_error(&errors.manager);
    // The library's default handler ends the process, and returning from a handler is not allowed,
    // so control jumps back to the setjmp below.
    errors.manager.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1); };
    errors.manager.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&decoder);
    // Gives 0 when reached normally and 1 when a failing library call below jumps back. The
    // decoder's memory is then released here, and readQRCode tries Qt's reader instead.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&decoder);
        return QImage();
    }
    // The decoder reads straight from data without a copy, so the bytes must stay unchanged until
    // it is destroyed.
    jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    // The limit is checked again on the size in the header this decoder reads, before any pixel
    // memory is taken. The product is formed in 64 bits, as two large sides could overflow 32.
    if (jpeg_read_header(&decoder, TRUE) != JPEG_HEADER_OK
        || qint64(decoder.image_width) * decoder.image_height > MaxQRCodePixels) {
        jpeg_destroy_decompress(&decoder);
        return QImage();
    }
    // Must be set between reading the header and starting the decoder. A colour space the library
    // cannot turn into grey ends in the jump above.
    decoder.out_color_space = JCS_GRAYSCALE;
    // Halved while the long side stays at least maxSide: no detail the reader keeps is lost.
    decoder.scale_num = 1;
    decoder.scale_denom = 1;
    const unsigned int side = std::max(decoder.image_width, decoder.image_height);
    // For maxSide 2000, a side of 8000 passes at 4000 and 2000 and stops before 1000, so the scale
    // is 1/4. A side of 5000 stops at 1/2 and leaves 2500 for the final scaling. The loop goes no
    // further than 1/8.
    while (decoder.scale_denom < 8 && side / (decoder.scale_denom * 2) >= unsigned(maxSide))
        decoder.scale_denom *= 2;
    // The output size and the component count used below are settled by this call.
    jpeg_start_decompress(&decoder);
    *image = QImage(int(decoder.output_width), int(decoder.output_height), QImage::Format_Grayscale8);
    // A null image means that its memory could not be had. More than one byte per pixel would
    // write past the end of the image's rows.
    if (image->isNull() || decoder.output_components != 1) {
        jpeg_destroy_decompress(&decoder);
        return QImage();
    }
    // Each read advances output_scanline by the row it delivers, which ends the loop. Rows go
    // directly into the image through scanLine, as QImage pads them to a multiple of four bytes.
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW line = image->scanLine(int(decoder.output_scanline));
        jpeg_read_scanlines(&decoder, &line, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    // Halving can stop above the limit, as with 2500 for a photo of 5000. The conversion
    // afterwards is needed because smooth scaling may change the pixel format, while the reader
    // takes one grey byte per pixel.
    if (image->width() > maxSide || image->height() > maxSide)
        return image->scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    return *image;
}

QString readQRCode(QImageReader &reader, const QByteArray &jpeg = QByteArray())
{
    // A format whose reader cannot tell the size beforehand gives an invalid size, and the picture
    // is turned down.
    const QSize size = reader.size();
    // A picture that says it is huge is not decoded at all: it may be made to exhaust memory.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxQRCodePixels)
        return QString();
    // Null for other formats and for a JPEG the fast path could not decode; both then go through
    // Qt's reader.
    QImage image = jpeg.isEmpty() ? QImage() : jpegBrightness(jpeg, MaxQRCodeSide);
    if (image.isNull()) {
        // A code big enough to be read by a camera survives the reduction; a photo's full size
        // only makes the search slower.
        if (size.width() > MaxQRCodeSide || size.height() > MaxQRCodeSide)
            reader.setScaledSize(size.scaled(MaxQRCodeSide, MaxQRCodeSide, Qt::KeepAspectRatio));
        // The scaled size has to be set before this read: 4000 x 3000 arrives as 2000 x 1500. A
        // failed read stays null through the conversion and is caught next.
        image = reader.read().convertToFormat(QImage::Format_Grayscale8);
    }
    if (image.isNull())
        return QString();
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // A QR code is found at any angle; turning the picture only helps bar codes, four times slower.
    hints.setTryRotate(false);
    // The view only points into image, which must therefore outlive the search. The row length is
    // passed because of the padding: a picture 1999 wide has rows of 2000 bytes.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

} // namespace

QString getQRCode(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? getQRCode(file.readAll()) : QString();
}

QString getQRCode(const QByteArray &picture)
{
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is recognised from the bytes, not from a file's suffix. For anything but a JPEG
    // an empty array is passed on, which makes readQRCode skip the JPEG decoder.
    const bool jpeg = reader.format() == "jpeg";
    return readQRCode(reader, jpeg ? picture : QByteArray());
}

QString baiduTranslateTo()
{
    const QLocale locale;
    if (locale.language() != QLocale::Chinese)
        return QStringLiteral("en");
    // Either sign is enough: the Traditional script in whatever region, or Taiwan or Hong Kong as
    // the region. Other Chinese locales get "zh".
    const bool traditional = locale.script() == QLocale::TraditionalChineseScript
        || locale.country() == QLocale::Taiwan || locale.country() == QLocale::HongKong;
    return traditional ? QStringLiteral("cht") : QStringLiteral("zh");
}

QString getltKeyFromText(const QString &text)
{
    return keyInText(text, QStringLiteral("ltKey"));
}

QString getlidFromText(const QString &text)
{
    return keyInText(text, QStringLiteral("lid"));
}

QString generateHeaders(const QMap<QString, QVariant> &params, const QString &timeStamp, const QString &uid)
{
    QStringList pairs;
    // QMap runs in key order, so the signed text does not depend on the order in which the
    // parameters were inserted. Values go in as plain text, without percent encoding.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value().toString();
    const QString key = KivSettings::instance()->value(QStringLiteral("Web/SignKey")).toString();
    // The sequence and the lack of separators are part of what is signed. Parameters b=2 and a=1,
    // time "10", user "7" and key "k" give "a=1&b=2107k"; whoever checks the signature must build
    // the same bytes.
    const QByteArray message = (pairs.join(QLatin1Char('&')) + timeStamp + uid + key).toUtf8();
    QJsonObject header;
    header.insert(QStringLiteral("uid"), uid);
    header.insert(QStringLiteral("timeStamp"), timeStamp);
    // The header repeats the user and the time stamp so that the receiver can compute the hash
    // again; the key goes into the hash but not into the header.
    header.insert(QStringLiteral("sign"),
                  QString::fromLatin1(QCryptographicHash::hash(message, QCryptographicHash::Sha256).toHex()));
    return QString::fromLatin1(QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64());
}

QString toString(const QDateTime &time, const QString &format)
{
    return KivSettings::instance()->getUiLocaleLang().toString(time, format);
}

QString formatTime(qint64 secs, bool withClock)
{
    // Read as local time, so the same second can show another date in another zone. A value of 0
    // is formatted as the epoch's date, not as an empty text.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secs);
    return toString(time, withClock ? QStringLiteral("yyyy/MM/dd hh:mm") : QStringLiteral("yyyy/MM/dd"));
}

qreal winMonitorScale(const QPoint &globalPos)
{
    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen || screen->logicalDotsPerInch() <= 0)
        return 1.0;
    // For example, 144 dpi gives 1.5.
    return screen->logicalDotsPerInch() / 96.0;
}

QString constEscapeHtmlTag(const QString &text)
{
    // escapeHtmlTag changes its argument, so it works on a copy here. Blanks stay as they are.
    QString copy = text;
    return escapeHtmlTag(copy, false);
}

QString getAppTitle()
{
    return QGuiApplication::applicationDisplayName();
}

void styleBold(QWidget *widget)
{
    if (!widget)
        return;
    // Starts from the widget's present font, so family and size are kept and only the weight
    // changes.
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

QPixmap loadFromPath(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

namespace {

// Read from the store's threads: set only by the host before it starts the plug-in.
QMutex server2Mutex;
// Empty means not set; guarded by server2Mutex.
QString server2Path;

} // namespace

QString getServer2path()
{
    QMutexLocker locker(&server2Mutex);
    // Setting an empty path thus brings the default folder back. The text is returned by value,
    // copied while the lock is still held.
    if (!server2Path.isEmpty())
        return server2Path;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("server2"));
}

void setServer2path(const QString &path)
{
    QMutexLocker locker(&server2Mutex);
    server2Path = path;
}

bool folderIsWriteable(const QString &path, QString &error)
{
    // The file itself need not exist: for "/a/b.txt" the folder tested is "/a".
    const QString folder = QFileInfo(path).absolutePath();
    const QFileInfo info(folder);
    // A probe file tells what permissions alone do not (read-only mounts, ACLs).
    bool writable = !path.isEmpty() && info.isDir() && info.isWritable();
    if (writable) {
        // The X's are replaced to make a name not yet taken, and the probe is removed again when
        // it goes out of scope at the end of this block.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kivwrite-XXXXXX")));
        writable = probe.open();
    }
    if (!writable) {
        const QString text = QCoreApplication::translate("KivUtils", "ID_FolderNotWritable");
        // The placeholder is looked for first because a text without it, such as the bare id when
        // no translation is loaded, would make arg() warn. On success error is left untouched.
        error = text.contains(QLatin1String("%1")) ? text.arg(QDir::toNativeSeparators(folder)) : text;
    }
    return writable;
}

QString handleSameFileName(const QString &path, bool isDir)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    // The suffix starts at the first dot, so "a.tar.gz" becomes "a(1).tar.gz". A folder has none:
    // "v1.2" becomes "v1.2(1)".
    const QString suffix = isDir ? QString() : info.completeSuffix();
    const QString base = isDir || suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    const QDir folder = info.absoluteDir();
    // Takes the first gap: with "a.txt" and "a(1).txt" present the result is "a(2).txt". The name
    // is only looked up, not reserved, so the caller has to create the file. A numbered result is
    // absolute even when path was relative.
    for (int n = 1;; ++n) {
        QString name = QStringLiteral("%1(%2)").arg(base).arg(n);
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString candidate = folder.filePath(name);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool isNumber(const QString &text)
{
    // Needed because all_of is true for an empty range.
    if (text.isEmpty())
        return false;
    // ASCII digits only: a sign, a blank or a decimal point fails. Length is not limited, so a
    // number that passes may still be too large for toInt.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString genNembrixUrl(int type)
{
    // Indexed by NEMBRIX_URL_TYPE, so the order must follow that enumeration, and a new page needs
    // an entry in both.
    static const char *const paths[] = {"", "help", "privacy", "children-privacy", "user-agreement"};
    // An unknown type falls back to 0, the home page.
    const int index = type >= 0 && type < int(sizeof(paths) / sizeof(paths[0])) ? type : 0;
    // Keeps the language and drops the region: "zh_CN" gives "zh", so the help page's address ends
    // in "help?lang=zh".
    const QString lang = KivSettings::instance()->getUiLang().left(2);
    return QStringLiteral("https://www.nembrix.com/%1?lang=%2").arg(QLatin1String(paths[index]), lang);
}

} // namespace KivUtils

namespace KivUtilsHelper {

QString limitString(const QFontMetrics &fm, const QString &text, int width, Qt::TextElideMode mode)
{
    // The width is in pixels of this font; a text that fits comes back unchanged.
    return fm.elidedText(text, mode, width);
}


} // namespace KivUtilsHelper
