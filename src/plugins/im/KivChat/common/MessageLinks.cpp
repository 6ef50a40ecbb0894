/*
 * Finds web addresses in message text, turns them into anchors, reads anchors back from a document
 * and prepares the address that is opened. linkedHtml writes escaped addresses into the anchors;
 * documentLinks returns them still escaped, and decodeUrl must run before such an address is
 * opened. The remaining functions judge an address by scheme and host or wrap it in the service's
 * signed page.
 */
#include "MessageLinks.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyHelper.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>

#include <QMap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QVariant>

using namespace KivEngine;

namespace KivChat {

// The outermost group wraps both alternatives, so group 1 is the whole address with or without a
// scheme. A comma, a quote or a parenthesis is not in the path's character set and ends the
// address; without quotes it cannot close the single-quoted href that linkedHtml writes.
const QString LinkPattern = QStringLiteral(
    "(((http[s]{0,1}|ftp|rtsp)://[a-zA-Z0-9\\.\\-]+\\.([a-zA-Z]{2,15})(:\\d+)?(/[a-zA-Z0-9\\.\\-~!@#$%^&*+?:_/=<>]*)?)|"
    "(www.[a-zA-Z0-9\\.\\-]+\\.([a-zA-Z]{2,15})(:\\d+)?(/[a-zA-Z0-9\\.\\-~!@#$%^&*+?:_/=<>]*)?))");

namespace {

QString escaped(QString text)
{
    return KivUtils::escapeHtmlTag(text, false);
}

void searchLinks(const QTextFrame *frame, QList<LinkInfo> *links)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        // The iterator stands either on a child frame or on a block. Child frames are walked at
        // the place where they occur, which keeps the list in document order.
        if (const QTextFrame *child = it.currentFrame()) {
            searchLinks(child, links);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextFragment fragment = part.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            // A fragment is a run of one format, so a link that is partly bold gives two entries
            // with the same address. The end is exclusive: position 5 and length 4 give 5 to 9.
            if (format.isAnchor())
                *links << LinkInfo{fragment.position(), fragment.position() + fragment.length(), format.anchorHref(),
                                   fragment.text()};
        }
    }
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

QString linkedHtml(const QString &segment)
{
    static const QRegularExpression link(LinkPattern);
    QString html;
    int end = 0;
    auto matches = link.globalMatch(segment);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Escapes the text between two addresses separately from the address. With an address at 4
        // to 20, this takes characters 0 to 3, and the next round starts at 20.
        html += escaped(segment.mid(end, match.capturedStart() - end));
        const QString address = escaped(match.captured(1));
        html += QStringLiteral("<a href='%1'>%1</a>").arg(address);
        end = match.capturedEnd();
    }
    html += escaped(segment.mid(end));
    // Done after escaping, or the tags of the line breaks would be escaped too and show as text.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QList<LinkInfo> documentLinks(const QTextDocument *doc)
{
    QList<LinkInfo> links;
    if (doc)
        searchLinks(doc->rootFrame(), &links);
    return links;
}

void decodeUrl(QString &url)
{
    url.replace(QLatin1String("&amp;"), QLatin1String("&"));
    url.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    url.replace(QLatin1String("&quot;"), QLatin1String("\""));
    url.replace(QLatin1String("&lt;"), QLatin1String("<"));
    url.replace(QLatin1String("&gt;"), QLatin1String(">"));
}

bool isOpenableExpansion(const QString &url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("rtsp"), QStringLiteral("weixin")};
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || url.trimmed().isEmpty())
        return false;
    // Without a scheme the address is judged by what Qt would make of it: a bare host name becomes
    // http and passes, an absolute file path becomes a file address and is refused.
    if (parsed.scheme().isEmpty())
        return isWebScheme(QUrl::fromUserInput(url).scheme());
    return schemes.contains(parsed.scheme());
}

bool isServiceSharedPage(const QString &url)
{
    // The markers are only a quick first test, as they may occur anywhere in an address; the host
    // comparison below decides. An empty web host matches nothing.
    if (!url.contains(QLatin1String("kivdocs/main/shared")) && !url.contains(QLatin1String("s/cplatform")))
        return false;
    const QUrl address = QUrl::fromUserInput(url);
    const QString webHost = QUrl(CoreEngine::instance()->webBaseUrl()).host();
    return isWebScheme(address.scheme()) && !webHost.isEmpty() && address.host() == webHost;
}

QString signedLinkPage(const QString &url, QString *loggable)
{
    auto *core = CoreEngine::instance();
    // One reading of the server time goes into both signatures and the timeStamp parameter, so the
    // three agree.
    const QString t = QString::number(qint64(core->serverTime()));
    const QString uid = QString::number(core->myUid());

    // The address is completed before signing, so the signature, the url parameter and the log
    // line speak of the same target.
    QString target = url;
    const QString scheme = QUrl(url, QUrl::TolerantMode).scheme();
    if (scheme != QLatin1String("weixin") && !isWebScheme(scheme))
        target = QStringLiteral("http://") + url;

    const QMap<QString, QString> strings{{QStringLiteral("url"), target}, {QStringLiteral("timeStamp"), t}};
    const QMap<QString, QVariant> variants{{QStringLiteral("url"), target}, {QStringLiteral("timeStamp"), t}};
    const auto encoded = [](const QString &text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); };
    QString domain = core->apiBaseUrl();
    // Keeps what follows the scheme: with "://" found at 5, the text from 8 on. A base address
    // without a scheme stays as it is.
    const int schemeEnd = domain.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0)
        domain = domain.mid(schemeEnd + 3);

    const QString lang = QStringLiteral("lang=%1").arg(KivSettings::instance()->getUiLang());
    // Signed over the plain target, while the url parameter carries it percent-encoded.
    const QString sign = QStringLiteral("sign=%1").arg(WebProxyHelper::getSignKey(strings));
    const QString timeStamp = QStringLiteral("timeStamp=%1").arg(t);
    const QString address = QStringLiteral("url=%1").arg(encoded(target));
    const QString domainText = QStringLiteral("domain=%1").arg(encoded(domain));
    const QString newSign = QStringLiteral("newSign=%1").arg(encoded(KivUtils::generateHeaders(variants, t, uid)));

    const QString pagePath = core->webBaseUrl() + QStringLiteral("/client/basic/helper/young/");
    // As the other address lines: no query, whose "url" holds the link and its tokens.
    if (loggable)
        *loggable = QStringLiteral("%1 link: %2").arg(
            pagePath,
            QUrl(target, QUrl::TolerantMode).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment));
    return pagePath + QLatin1Char('?')
        + QStringList{lang, sign, timeStamp, address, domainText, newSign}.join(QLatin1Char('&'));
}

} // namespace KivChat
