/*
 * Sorts an address into one of three places and acts on the result. placeOfWebAddress refuses what
 * is not http or https with a host, then asks isUnder whether the rest lies inside the base.
 * isForWebView opens an outside page in the browser itself, so its caller has nothing left to open
 * when it returns false.
 */
#include "common/WebAddressRule.h"

#include <QDesktopServices>
#include <QtDebug>

namespace KivChat {

namespace {

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isUnder(const QUrl &address, const QUrl &base)
{
    // An empty or invalid base holds nothing, so web addresses then go to the browser. A port left
    // out counts as the scheme's default: an https address with 443 written out matches a base
    // without a port. An address that carries user info is never inside.
    if (!base.isValid() || !isWebScheme(base) || address.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0
        || address.host().compare(base.host(), Qt::CaseInsensitive) != 0 || !address.userInfo().isEmpty()
        || address.port(address.scheme().toLower() == QLatin1String("https") ? 443 : 80)
            != base.port(base.scheme().toLower() == QLatin1String("https") ? 443 : 80))
        return false;
    // Whole segments: "/web" holds "/web/page", not "/website".
    QString basePath = base.path(QUrl::FullyEncoded);
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    QString path = address.path(QUrl::FullyEncoded);
    // The base's own page may come without the closing slash: for the base path /web/ the address
    // path /web is accepted here, as the prefix test below would miss it.
    if (!path.endsWith(QLatin1Char('/')) && path + QLatin1Char('/') == basePath)
        return true;
    // No way out of the base through dot segments, nor through a separator sent encoded
    // ("..%2F", "..%5C"), which a server that decodes the path before it resolves its dots takes
    // for one.
    if (path.contains(QLatin1String("/../")) || path.endsWith(QLatin1String("/..")) ||
        path.contains(QLatin1String("%2F"), Qt::CaseInsensitive) ||
        path.contains(QLatin1String("%5C"), Qt::CaseInsensitive))
        return false;
    // Unlike scheme and host, the path is compared with its case: /Web/page is not under /web/.
    return path.startsWith(basePath);
}

} // namespace

WebAddressPlace placeOfWebAddress(const QUrl &address, const QString &webBase)
{
    if (!address.isValid() || !isWebScheme(address) || address.host().isEmpty())
        return WebAddressPlace::Refused;
    return isUnder(address, QUrl(webBase)) ? WebAddressPlace::WebView : WebAddressPlace::Browser;
}

bool isForWebView(const QUrl &address, const QString &webBase, const char *where)
{
    switch (placeOfWebAddress(address, webBase)) {
    case WebAddressPlace::WebView:
        return true;
    case WebAddressPlace::Browser:
        // Only the host is logged here, and only scheme and length for a refused address, which
        // keeps paths and queries out of the log.
        qInfo() << where << "an outside page goes to the browser, host:" << address.host();
        QDesktopServices::openUrl(address);
        return false;
    case WebAddressPlace::Refused:
        break;
    }
    qWarning() << where << "refused an address, scheme:" << address.scheme()
               << "length:" << address.toString().size();
    return false;
}

} // namespace KivChat
