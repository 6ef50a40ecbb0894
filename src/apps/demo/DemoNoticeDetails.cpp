#include "DemoNoticeDetails.h"

#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticeDetailsWidget.h>
#include <KivChat/web/ClusterHomepageWidget.h>
#include <KivLoopbackHttp/LoopbackClassNotices.h>

#include <QApplication>
#include <QDateTime>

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
    // The project class's "Project groups", which the user published: two of its three
    // students confirmed, with the brief and a link.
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
    groups.confirmedUids = {2004, 2005};
    groups.unconfirmedUids = {2006};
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

void closeAll()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The class homepage the step before opened over the page goes too.
        if (qobject_cast<ClusterNoticeDetailsWidget *>(top) || qobject_cast<ClusterHomepageWidget *>(top))
            top->close();
    }
}

} // namespace DemoNoticeDetails
