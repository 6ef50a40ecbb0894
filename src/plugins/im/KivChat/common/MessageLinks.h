#pragma once

#include "kivchat_export.h"

#include "common/ShortLinks.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTextDocument;

// One link of a row's document: its characters and the anchor's address as the document
// holds it (escaped; decodeUrl gives the address to open).
struct LinkInfo
{
    int start = 0; // position of the first character
    int end = 0;   // position after the last one
    QString url;
    QString text; // the anchor's text
};

// Web addresses in message text and how the rows that show them open them.
namespace KivChat {

// Addresses in message text: http, https, ftp and rtsp ones, and those that start with "www"
// and one more character; case-sensitive.
KIVCHAT_EXPORT extern const QString LinkPattern;

// A plain text segment as rich text: HTML escaped, every address an anchor whose address and
// text are the escaped address, line feeds as "<br>". Addresses are found before escaping, so
// an address keeps the characters that escaping turns into entities ("&" of a query).
KIVCHAT_EXPORT QString linkedHtml(const QString &segment);

// The anchors of a document, one per run of characters of one format, in document order.
KIVCHAT_EXPORT QList<LinkInfo> documentLinks(const QTextDocument *doc);

// Turns the entities of an anchor's address back into characters, in place.
KIVCHAT_EXPORT void decodeUrl(QString &url);

// Whether an address that the service expanded from a short link may be opened: the schemes
// that message links carry (http, https, ftp, rtsp), "weixin", or none; never file: or another
// local scheme.
KIVCHAT_EXPORT bool isOpenableExpansion(const QString &url);

// A shared document or platform page of the service itself, which the system browser opens
// directly: an http or https address on the service's web host holding one of the markers.
KIVCHAT_EXPORT bool isServiceSharedPage(const QString &url);

// The service's signed page that opens any other address in the browser; loggable is what a
// log line may carry of it: the page and the link, neither with its query.
KIVCHAT_EXPORT QString signedLinkPage(const QString &url, QString *loggable = nullptr);

} // namespace KivChat
