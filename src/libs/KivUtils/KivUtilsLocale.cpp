// The language-dependent helpers of KivUtils: name order and date patterns.
#include "KivUtils.h"

#include "KivSettings.h"

#include <QCollator>
#include <QStringList>

#include <memory>

namespace KivUtils {

int localeCompare(const QString &a, const QString &b)
{
    // A collator is costly to make: one per thread, made again only when the language changes.
    struct ThreadCollator
    {
        QLocale locale;
        QCollator collator;
    };
    thread_local std::unique_ptr<ThreadCollator> cached;
    const QLocale locale = KivSettings::instance()->getUiLocaleLang();
    if (!cached || cached->locale != locale) {
        cached = std::make_unique<ThreadCollator>(ThreadCollator{locale, QCollator(locale)});
        cached->collator.setCaseSensitivity(Qt::CaseInsensitive);
        cached->collator.setNumericMode(true);
    }
    const int order = cached->collator.compare(a, b);
    // Names alike but for case still get one fixed order, so the result is a valid ordering.
    return order != 0 ? order : a.compare(b);
}

QString dateTimeFormat(int flags, bool twelveHour)
{
    const bool year = flags & DateYear;
    const bool monthDay = flags & DateMonthDay;
    QString date;
    if (flags & ChineseOrder) {
        date = (year ? QStringLiteral("yyyy年") : QString()) + (monthDay ? QStringLiteral("M月d日") : QString());
    } else if (flags & WesternOrder) {
        if (monthDay)
            date = year ? QStringLiteral("MMM d, yyyy") : QStringLiteral("MMM d");
        else if (year)
            date = QStringLiteral("yyyy");
    } else {
        QStringList parts;
        if (year)
            parts << QStringLiteral("yyyy");
        if (monthDay)
            parts << QStringLiteral("MM/dd");
        date = parts.join(QLatin1Char('/'));
    }
    QString clock;
    if (flags & (TimeHourMinute | TimeSeconds)) {
        clock = twelveHour ? QStringLiteral("h:mm") : QStringLiteral("HH:mm");
        if (flags & TimeSeconds)
            clock += QStringLiteral(":ss");
        if (twelveHour)
            clock += QStringLiteral(" AP");
    }
    if (date.isEmpty() || clock.isEmpty())
        return date + clock;
    return date + QLatin1Char(' ') + clock;
}

} // namespace KivUtils
