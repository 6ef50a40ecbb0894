/*
 * Tries the link readers in a fixed order, and the first non-empty answer decides the kind; text
 * that is no URL comes back as ShowText with an empty url.
 */
#include "chatpage/QRCodeRoute.h"

#include <KivUtils/KivUtils.h>

QRCodeRoute QRCodeRoute::of(const QString &text)
{
    QRCodeRoute route;
    if (!KivUtils::stringIsUrl(text))
        return route;
    route.url = QUrl(text.trimmed());
    if (const QString sn = KivUtils::getSnFromUrl(route.url); !sn.isEmpty()) {
        route.kind = SearchClass;
        route.value = sn;
    } else if (const QString cid = KivUtils::getCourseIDFromUrl(route.url); !cid.isEmpty()) {
        route.kind = SearchCourse;
        route.value = cid;
    } else if (const QString key = KivUtils::getUserSecretKeyFromText(text); !key.isEmpty()) {
        route.kind = AddContact;
        route.value = key;
    } else if (!KivUtils::getKeyFromUrl(route.url).isEmpty()) {
        route.kind = KeyOnly;
    } else if (route.url.scheme() == QLatin1String("http") || route.url.scheme() == QLatin1String("https")) {
        // A link of another scheme, say ftp, keeps kind ShowText although url is already filled,
        // so callers must go by kind and not by url.
        route.kind = OpenPage;
    }
    return route;
}
