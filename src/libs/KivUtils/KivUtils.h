#pragma once

#include "kivutils_export.h"

#include <QColor>
#include <QDateTime>
#include <QFontMetrics>
#include <QJsonObject>
#include <QMap>
#include <QMargins>
#include <QMessageBox>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QVariant>

class QMimeData;
class QWidget;

class QPoint;
class QScreen;
class QWidget;

// Small helpers of the host.
namespace KivUtils {

// True when the text was not logged within the last periodSecs seconds: callers log only then,
// so a repeated text appears at most once per period.
KIVUTILS_EXPORT bool logDistinctForPeriod(const QString &text, int periodSecs);
// Forgets what logDistinctForPeriod has seen (tests).
KIVUTILS_EXPORT void resetLogDistinct();

// The screen that holds the point (global coordinates), or null.
KIVUTILS_EXPORT QScreen *screen(const QPoint &globalPos);
// The device pixel ratio of the screen the widget is on (the primary screen's when it is on
// none yet); 1.0 without any screen.
KIVUTILS_EXPORT qreal screenDeviceRatio(const QWidget *widget);

// True for an HTTP status that redirects (301, 302, 303, 307, 308): the caller then fetches the
// reply's redirection target.
KIVUTILS_EXPORT bool isRedirecting(int httpStatus);
// The host's rich clipboard form: an XML document with this root element, as UTF-8 under this
// MIME type.
constexpr const char *RichEditMimeType = "Kiv_RichEdit_Format";
constexpr const char *RichEditRootElement = "KivRichEditFormat";
// Adds a picture message in the rich form to mime: one <image> element with the picture's share
// id and sharer on the server, the message type, a text and whether only the thumbnail is on
// this computer ("thumbnail" 1), so that a paste into the composer refers to the same picture.
KIVUTILS_EXPORT void writeRichImageToMimeData(QMimeData *mime, quint64 shareId, quint64 shareUid, int msgType,
                                              const QString &text, bool isThumbnail);
// Lets clicks on the transparent shadow margins of a pop-up fall through it. The stand-in keeps
// the margins on the widget (property "kivShadowMargins": left, top, right, bottom).
KIVUTILS_EXPORT void handleShadowClick(QWidget *widget, const QMargins &margins);

// base and path joined with exactly one "/" between them.
KIVUTILS_EXPORT QString urlSplicing(const QString &base, const QString &path);
// The address of the teaching-plan service Quorvelin: the host's setting "Quorvelin/Domain"
// (QuorvelinDefaultDomain until set).
KIVUTILS_EXPORT QString getQuorvelinDoamin();
constexpr const char *QuorvelinDefaultDomain = "https://quorvelin.kiv.example";
// The address of a class's head image from the class record's avatar address, and the host's
// second text for its download. The stand-in takes http(s) addresses as they are (no second
// text) and refuses anything else.
KIVUTILS_EXPORT bool generateClusterHeadImageUrl(const QString &avatarUrl, QString &imageUrl, QString &second);

// A new unique id, as text without braces.
KIVUTILS_EXPORT QString createUuid();

// The address a front-end page loads: a developer's machine may point a page's path elsewhere;
// here the address comes back unchanged.
KIVUTILS_EXPORT QString handleToDebugUrlForFrontEnd(const QString &path, const QString &url);
// How full a school's cloud storage is (the host's number: 1 nearly full, 2 full; 0 unknown),
// and the stand-in's feeding.
KIVUTILS_EXPORT int getSchoolStorageState(quint64 schoolId);
KIVUTILS_EXPORT void setSchoolStorageState(quint64 schoolId, int state);
// The text's JSON object; empty when it is not one.
KIVUTILS_EXPORT QJsonObject stringToJsonObject(const QString &text);

// The title of a themed box for a message box icon.
KIVUTILS_EXPORT QString getMessageBoxTitle(QMessageBox::Icon icon);

// Escapes the text in place for rich text: "&", "<", ">" and the double quote become entities,
// and blanks become "&nbsp;" when escapeSpace is set. Returns the text.
KIVUTILS_EXPORT QString &escapeHtmlTag(QString &text, bool escapeSpace);

// What the service's links carry, or an empty text. A class link is a ".../class/join" page
// with the class's serial number in "sn"; a course link a ".../course/detail" page with
// "courseId" (which a class link may carry too); "from" names the page a link was shared from ("lms" for an LMS activity).
KIVUTILS_EXPORT QString getSnFromUrl(const QUrl &url);
KIVUTILS_EXPORT QString getCourseIDFromUrl(const QUrl &url);
KIVUTILS_EXPORT QString getFromFromUrl(const QUrl &url);
// Keys found anywhere in a text as "<name>=<value>": a user's contact key ("userSecretKey"),
// a shared micro-lecture ("ltKey") and the micro-lecture's id ("lid").
KIVUTILS_EXPORT QString getUserSecretKeyFromText(const QString &text);
KIVUTILS_EXPORT QString getltKeyFromText(const QString &text);
KIVUTILS_EXPORT QString getlidFromText(const QString &text);

// The value of "key" in a link's query (a shared page's key), or an empty text.
KIVUTILS_EXPORT QString getKeyFromUrl(const QUrl &url);
// Whether the whole text is one URL: a scheme, then no blank anywhere.
KIVUTILS_EXPORT bool stringIsUrl(const QString &text);
// The text of the first QR code found in the picture at path; empty when the file cannot be
// read as a picture or holds no code. Large pictures are read at a reduced size.
KIVUTILS_EXPORT QString getQRCode(const QString &path);
// The same of a picture's bytes.
KIVUTILS_EXPORT QString getQRCode(const QByteArray &picture);
// The language translations go to: the user interface's ("zh", "cht" or "en").
KIVUTILS_EXPORT QString baiduTranslateTo();

// The signature header of a signed web request: the parameters, the time stamp and the user,
// signed with the key of the "Web/SignKey" setting, as base64 text.
KIVUTILS_EXPORT QString generateHeaders(const QMap<QString, QVariant> &params, const QString &timeStamp,
                                        const QString &uid);

// A date-time in a QDateTime format, with the month and day names of the user interface's
// language.
KIVUTILS_EXPORT QString toString(const QDateTime &time, const QString &format);
// The date of a time given in seconds since the epoch ("yyyy/MM/dd"), with the clock after it
// (" hh:mm") when withClock is set. Local time.
KIVUTILS_EXPORT QString formatTime(qint64 secs, bool withClock);
// The scale factor of the monitor that holds a point in global coordinates (1.0 at 96 dpi, or
// when no monitor holds it).
KIVUTILS_EXPORT qreal winMonitorScale(const QPoint &globalPos);
// The text with the characters that HTML reads as markup written as entities.
KIVUTILS_EXPORT QString constEscapeHtmlTag(const QString &text);
// The product's name as the host shows it in titles: the application's display name.
KIVUTILS_EXPORT QString getAppTitle();
// Whether a file may be written at path: its folder exists and takes new files. When not,
// error receives the user's text ("ID_FolderNotWritable" with the folder).
KIVUTILS_EXPORT bool folderIsWriteable(const QString &path, QString &error);
// Gives the widget's text the host's bold weight.
KIVUTILS_EXPORT void styleBold(QWidget *widget);

// ---- Pictures ----
// The image file at path as a pixmap, whatever its suffix says; null when it cannot be read.
KIVUTILS_EXPORT QPixmap loadFromPath(const QString &path);

// The signed-in user's data folder of the service (the micro-lecture store, recorded voice):
// "server2" under the application's data folder unless set; the demo gives each run its own.
KIVUTILS_EXPORT QString getServer2path();
KIVUTILS_EXPORT void setServer2path(const QString &path);

// ---- Saving files ----
// path itself when nothing exists there, else the first free "name(n).suffix" beside it
// (isDir: a folder's name, the whole last part counted as the name).
KIVUTILS_EXPORT QString handleSameFileName(const QString &path, bool isDir);
// Whether the text is a non-empty run of decimal digits.
KIVUTILS_EXPORT bool isNumber(const QString &text);

// ---- Names, dates and QR codes ----
// Orders two names for the user interface's language: below 0 when a comes first, 0 when they
// are alike, above 0 when b comes first. A valid ordering, safe from any thread.
KIVUTILS_EXPORT int localeCompare(const QString &a, const QString &b);

// The parts of a date-time text that dateTimeFormat gives a pattern for. The order flags pick how
// the month and day are written: ChineseOrder "yyyy年M月d日", WesternOrder "MMM d, yyyy",
// neither "yyyy/MM/dd".
enum DateTimeFlag : int {
    DateYear = 0x1,
    DateMonthDay = 0x2,
    WesternOrder = 0x4,
    TimeHourMinute = 0x8,
    TimeSeconds = 0x10,
    ChineseOrder = 0x80
};
// A QDateTime pattern (for toString) of the parts the DateTimeFlag bits ask for; twelveHour
// writes the clock as "h:mm AP".
KIVUTILS_EXPORT QString dateTimeFormat(int flags, bool twelveHour);

// The QR code of text as a picture file's bytes: kind 1 a PNG, kind 0 an SVG text; dark modules
// in foreground, the rest (with the standard quiet zone) in background ("#RRGGBB"). Empty when the
// text is too long for a code or the kind is unknown.
KIVUTILS_EXPORT QByteArray genQrCode(const QString &text, int kind, const QColor &foreground,
                                     const QString &background);

// ---- Pages of the company's site ----
enum NEMBRIX_URL_TYPE {
    NEMBRIX_URL_HOME = 0,
    NEMBRIX_URL_HELP = 1,
    NEMBRIX_URL_PRIVACY = 2,
    NEMBRIX_URL_CHILDREN_PRIVACY = 3,
    NEMBRIX_URL_USER_AGREEMENT = 4,
};
// The https address of that page, in the interface's language.
KIVUTILS_EXPORT QString genNembrixUrl(int type);

// ---- File names from outside ----
// The most a name in a folder may hold, in bytes of UTF-8 (what every file system here takes).
constexpr int MaxFileNameBytes = 255;
// A file name made safe to join to a folder, the one cleaner of every save road: path
// separators, the characters Windows refuses (: * ? " < > |, so no ":stream" either), control
// characters and halves of surrogate pairs become "_"; trailing dots and blanks go, and a name
// left empty or made only of dots and blanks becomes "_"; a device name of Windows (CON, NUL,
// COM1, ... with any suffix, in any case) gets "_" before it; a name over MaxFileNameBytes is
// cut between two characters, keeping its suffix. Never a path, never "." or "..".
KIVUTILS_EXPORT QString toPathEscaped(const QString &name);

} // namespace KivUtils

namespace KivUtilsHelper {

// The text elided to the width with the given mode.
KIVUTILS_EXPORT QString limitString(const QFontMetrics &fm, const QString &text, int width,
                                    Qt::TextElideMode mode = Qt::ElideRight);

} // namespace KivUtilsHelper
