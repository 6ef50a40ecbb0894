#include "KivUtils.h"

#include <KivCommonEngine/StandIn.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace KivUtils {

namespace {

struct DistinctLog
{
    QMutex mutex;
    QHash<QString, qint64> lastLogged; // text -> ms since the epoch
};

DistinctLog &distinctLog()
{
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

} // namespace KivUtils

namespace KivUtilsHelper {

QString limitString(const QFontMetrics &fm, const QString &text, int width, Qt::TextElideMode mode)
{
    return fm.elidedText(text, mode, width);
}

} // namespace KivUtilsHelper
