/*
 * Registers a course under a class's id, stands in for the user at one modal dialog, and turns an
 * invitation click into a callback with the row and its role.
 */
#include "DemoMembers.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivWidgets/KivModal.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

using namespace KivEngine;

namespace DemoMembers {

void knowCourse(const ClusterID &id)
{
    CourseInfo course;
    course.schoolId = 1;
    course.courseId = id.id();
    course.name = QStringLiteral("Parents of 7B");
    course.everyoneCanJoin = true;
    CourseEngine::instance()->setCourseInfo(course);
}

void showNextDialogFor(int showMs)
{
    const KivModal::DialogAnswer previous = KivModal::dialogAnswer();
    KivModal::setDialogAnswer([previous, showMs](QDialog *dialog) {
        // Put back before the dialog shows, so this answer serves one dialog only: another one
        // opened while the loop below runs already gets the previous answer.
        KivModal::setDialogAnswer(previous);
        // The walk's picture is taken while the dialog shows.
        dialog->show();
        QEventLoop shown;
        QTimer::singleShot(showMs, &shown, &QEventLoop::quit);
        shown.exec();
        return int(QDialog::Rejected);
    });
}

void inviteFrom(const QModelIndex &eventRow, const std::function<void(const QModelIndex &, int)> &ask)
{
    ask(eventRow, ChatItemModelRole::InvitationRole);
}

} // namespace DemoMembers
