#include "KivUtils.h"

#include "KivSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>

namespace KivUtils {

namespace {

struct DistinctLog
{
    QMutex mutex;
    QHash<QString, qint64> lastLogged; // text -> ms since the epoch
};

DistinctLog &distinctLog()
{
    static DistinctLog log;
    return log;
}

} // namespace

bool logDistinctForPeriod(const QString &text, int periodSecs)
{
    DistinctLog &log = distinctLog();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QMutexLocker locker(&log.mutex);
    const auto it = log.lastLogged.constFind(text);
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

QString urlSplicing(const QString &base, const QString &path)
{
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

QString getMessageBoxTitle(QMessageBox::Icon icon)
{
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

QString toString(const QDateTime &time, const QString &format)
{
    return KivSettings::instance()->getUiLocaleLang().toString(time, format);
}

QString formatTime(qint64 secs, bool withClock)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secs);
    return toString(time, withClock ? QStringLiteral("yyyy/MM/dd hh:mm") : QStringLiteral("yyyy/MM/dd"));
}

qreal winMonitorScale(const QPoint &globalPos)
{
    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen || screen->logicalDotsPerInch() <= 0)
        return 1.0;
    return screen->logicalDotsPerInch() / 96.0;
}

QString constEscapeHtmlTag(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace KivUtils

namespace KivUtilsHelper {

QString limitString(const QFontMetrics &fm, const QString &text, int width, Qt::TextElideMode mode)
{
    return fm.elidedText(text, mode, width);
}

} // namespace KivUtilsHelper
