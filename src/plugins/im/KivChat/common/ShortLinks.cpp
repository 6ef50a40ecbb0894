/*
 * Tells a short link by its host alone, compared whole with a fixed list: t.kiv.cn matches with
 * any path, a.t.kiv.cn does not.
 */
#include "common/ShortLinks.h"

#include <QUrl>

namespace KivChat {

const QStringList &shortUrlHosts()
{
    static const QStringList hosts = {
        QStringLiteral("kiv.link"),        QStringLiteral("t.kiv.cn"),   QStringLiteral("s.kiv.cn"),
        QStringLiteral("u.kiv.cn"),        QStringLiteral("go.kiv.cn"),  QStringLiteral("t.kivschool.com"),
        QStringLiteral("s.kivschool.com"), QStringLiteral("kivsch.ooo"),
    };
    return hosts;
}

bool isShortUrl(const QString &url)
{
    // QUrl lower-cases the host, so capitals in the address do not matter. Text without a scheme
    // parses as a path with no host and gives false.
    return shortUrlHosts().contains(QUrl(url, QUrl::TolerantMode).host(QUrl::FullyDecoded));
}

} // namespace KivChat
