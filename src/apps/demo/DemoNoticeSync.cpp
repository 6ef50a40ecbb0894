/*
 * Imitates a server push of a notice's counts by handing a compact JSON message to the proxy's
 * signals, and clears leftover windows between demo steps.
 */
#include "DemoNoticeSync.h"

#include <KIVServerProxy/ServerProxySignals.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QWidget>

namespace DemoNoticeSync {

// The id travels as text because a JSON number held as a double is exact only up to 2^53.
void pushCounts(quint64 contentId, int confirmNum, int total)
{
    // Tag 11, option 2: a notice's new counts.
    const QJsonObject data{{QStringLiteral("contentId"), QString::number(contentId)},
                           {QStringLiteral("confirmNum"), confirmNum},
                           {QStringLiteral("total"), total}};
    const QJsonObject appendix{{QStringLiteral("option"), 2}, {QStringLiteral("data"), data}};
    ServerProxySignals::instance()->deliverNoticeInform(
        CustomMessageInformResponse(11, QJsonDocument(appendix).toJson(QJsonDocument::Compact)));
}

void closeOtherWindows(QWidget *window)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != window && top->isVisible() && top->isWindow())
            top->close();
    }
}

} // namespace DemoNoticeSync
