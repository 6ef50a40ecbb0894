// The one cleaner of file names that come from outside (the service, its pages, peers): every
// save road of the application proposes what it gives.
#include "KivUtils.h"

#include <QStringList>

namespace KivUtils {

namespace {

// What Windows refuses in a name, and the separators of both systems.
const QString Refused = QStringLiteral("/\\:*?\"<>|");

bool isRefused(QChar c)
{
    return c.category() == QChar::Other_Control || Refused.contains(c);
}

// A name Windows takes for a device whatever its suffix ("NUL.txt" is NUL), in any case.
bool isDeviceName(const QString &name)
{
    static const QStringList devices = [] {
        QStringList names{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL"),
                          QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        // Ports 0 to 9 and the superscript ones Windows also reserves.
        const QString digits = QStringLiteral("0123456789") + QChar(0x00B9) + QChar(0x00B2) + QChar(0x00B3);
        for (const QChar digit : digits) {
            names << QStringLiteral("COM") + digit;
            names << QStringLiteral("LPT") + digit;
        }
        return names;
    }();
    QString base = name.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    return devices.contains(base, Qt::CaseInsensitive);
}

// Trailing dots and blanks go: Windows drops them, and a name of dots alone is a folder step.
void chopTrailing(QString &name)
{
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
}

// The longest start of text within bytes of UTF-8, cut between two characters.
QString fitted(const QString &text, int bytes)
{
    int used = 0;
    int end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const int units = pair ? 2 : 1;
        const int size = text.mid(end, units).toUtf8().size();
        if (used + size > bytes)
            break;
        used += size;
        end += units;
    }
    return text.left(end);
}

} // namespace

QString toPathEscaped(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A lone half of a surrogate pair cannot be written to a file system's name.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += name.at(++i);
        } else if (c.isSurrogate() || isRefused(c)) {
            safe += QLatin1Char('_');
        } else {
            safe += c;
        }
    }
    chopTrailing(safe);
    if (safe.trimmed().isEmpty())
        return QStringLiteral("_");
    if (isDeviceName(safe))
        safe.prepend(QLatin1Char('_'));

    if (safe.toUtf8().size() <= MaxFileNameBytes)
        return safe;
    // Too long for a file system's name: shortened, keeping a suffix of a sensible length.
    const int dot = safe.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? safe.mid(dot) : QString();
    const int suffixBytes = suffix.toUtf8().size();
    if (suffix.isEmpty() || suffixBytes > MaxFileNameBytes / 2) {
        safe = fitted(safe, MaxFileNameBytes);
        chopTrailing(safe);
        return safe.trimmed().isEmpty() ? QStringLiteral("_") : safe;
    }
    QString base = fitted(safe.left(dot), MaxFileNameBytes - suffixBytes);
    if (base.trimmed().isEmpty())
        base = QStringLiteral("_");
    return base + suffix;
}

} // namespace KivUtils
