#include "DemoNoticeDetails.h"

#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticeDetailsWidget.h>
#include <KivChat/notices/CreateClusterNoticeWidget.h>
#include <KivChat/web/ClusterHomepageWidget.h>
#include <KivLoopbackHttp/LoopbackClassNotices.h>

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QtDebug>

namespace {

LoopbackClassNotices::Notice notice(quint64 contentId, quint64 classId, quint64 publisher, const QString &title,
                                    const QString &content, int minutesAgo)
{
    LoopbackClassNotices::Notice made;
    made.contentId = contentId;
    made.classId = classId;
    made.creatorUid = publisher;
    made.title = title;
    made.content = content;
    made.isConfirm = 0;
    made.isTop = 1;
    made.createTime = quint32(QDateTime::currentSecsSinceEpoch() - minutesAgo * 60);
    return made;
}

} // namespace

namespace DemoNoticeDetails {

void addNotices(LoopbackClassNotices &notices)
{
    // The project class's "Project groups", which the user published: three of its five
    // students confirmed (as its card says), with the brief and two links.
    LoopbackClassNotices::Notice groups =
        notice(5031, 503, 1000, QStringLiteral("Project groups"),
               QStringLiteral("Please confirm that you have read the project brief.\n"
                              "Each group presents for five minutes; slides are optional.\n"
                              "The brief: https://school.example/projects/brief"),
               30);
    ClusterNoticAttachManager files;
    files.addAttachData(ClusterNoticAttachData::createLinkData(QStringLiteral("Presentation order"),
                                                               QStringLiteral("https://school.example/projects/order")));
    files.addAttachData(ClusterNoticAttachData::createLinkData(QStringLiteral("Marking grid"),
                                                               QStringLiteral("https://school.example/projects/marks")));
    groups.files = files.genJsonString();
    groups.confirmedUids = {2001, 2004, 2005};
    groups.unconfirmedUids = {2002, 2006};
    notices.addNotice(groups);
    // The chess club's "Forms", which the user (a student there) has not confirmed yet. It
    // carries no title: the tip bar stays hidden.
    LoopbackClassNotices::Notice forms =
        notice(5073, 507, 1001, QString(), QStringLiteral("Permission forms for the regional tournament are due next week."), 6);
    forms.confirmedUids = {2002, 2003};
    forms.unconfirmedUids = {1000};
    notices.addNotice(forms);
    // The science club's notice 5021 is not held: its details fail.
}

void clickInWindow(const QString &bar)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *details = qobject_cast<ClusterNoticeDetailsWidget *>(top);
        QWidget *barWidget = details && details->isVisible() ? details->findChild<QWidget *>(bar) : nullptr;
        if (auto *button = barWidget ? barWidget->findChild<QPushButton *>() : nullptr) {
            button->click();
            return;
        }
    }
    qWarning() << "no details window with" << bar;
}

void closeAll()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The class homepage the step before opened over the page goes too.
        if (qobject_cast<ClusterNoticeDetailsWidget *>(top) || qobject_cast<ClusterHomepageWidget *>(top))
            top->close();
        // The editor an earlier step left open steps aside (hidden: closing it may ask).
        else if (qobject_cast<CreateClusterNoticeWidget *>(top))
            top->hide();
    }
}

} // namespace DemoNoticeDetails
