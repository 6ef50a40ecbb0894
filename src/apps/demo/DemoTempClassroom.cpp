/*
 * Plays a teacher starting a temporary classroom, with canned service replies and scripted answers
 * to the dialogs. serve has to run before the form is used, because it registers the settings and
 * the creation result. startFromButton installs its dialog answer first and clicks afterwards, so
 * the script is ready when the form's dialog asks. forbidAndHover changes the course in the
 * contacts engine, then looks for the button in the visible composer. Both put off their last
 * action by 100 ms with the page as context, so it is dropped if the page goes.
 */
#include "DemoTempClassroom.h"

#include "DemoToolbar.h"

#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/composer/CreateTmpClassroomWidget.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivWidgets/KivModal.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>

using namespace KivEngine;

namespace {

const ClusterID Algebra(601, ClusterType::Course);
// How long the form's dialog stays on screen before Create is clicked.
constexpr int FormShownMs = 700;

QJsonDocument reply(const QJsonObject &data)
{
    return QJsonDocument(
        QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}, {"data", data}});
}

QAbstractButton *classroomButton(QWidget *page)
{
    // The page can hold hidden composers with a button of the same name, so visibility decides
    // which one counts; null when none is shown.
    for (ChatSendWidget *composer : page->findChildren<ChatSendWidget *>()) {
        if (!composer->isVisible())
            continue;
        for (QAbstractButton *button : composer->findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == QLatin1String("btnTempClass"))
                return button;
        }
    }
    return nullptr;
}

} // namespace

namespace DemoTempClassroom {

void serve(LoopbackHttpServer &service)
{
    service.setReply(KivHttpManager::TemporaryClassroomSettingNewPath,
                     reply(QJsonObject{{"onlineMode", QJsonObject{{"onStageCount", 7}, {"classroomTimeLength", 2700}}},
                                       {"wisdomMode", QJsonObject{{"onStageCount", 30}, {"classroomTimeLength", 5400}}}}));
    // Fixed when serve runs, not when a classroom is created: served at 10:00:00, the start stays
    // 10:05:00 however late Create is clicked.
    const qint64 start = QDateTime::currentSecsSinceEpoch() + 300;
    service.setReply(KivHttpManager::CreateTemporaryClassroomPath,
                     reply(QJsonObject{{"StartTime", start},
                                       {"PrelectTimeLength", 2700},
                                       {"SID", "1"},
                                       {"CourseID", "601"},
                                       {"CID", "960001"}}));
}

void startFromButton(QWidget *page)
{
    const KivModal::DialogAnswer previous = KivModal::dialogAnswer();
    // A dialog without the form is rejected and leaves this answer installed; the first one with
    // the form puts the previous answer back.
    KivModal::setDialogAnswer([previous](QDialog *dialog) {
        auto *form = dialog->findChild<CreateTmpClassroomWidget *>();
        if (!form)
            return int(QDialog::Rejected);
        KivModal::setDialogAnswer(previous);
        dialog->show();
        // Two students chosen in the picker.
        const KivModal::DialogAnswer formAnswer = KivModal::dialogAnswer();
        KivModal::setDialogAnswer([](QDialog *picker) {
            auto *tool = picker->findChild<ContactsSelectViewModel *>();
            if (!tool || !tool->selectUsers({2001, 2002}))
                return int(QDialog::Rejected);
            tool->clickOk();
            return int(QDialog::Accepted);
        });
        form->createContactsSelectWidget();
        KivModal::setDialogAnswer(formAnswer);
        // The dialog shows a moment, as a user reads it, then Create.
        QEventLoop wait;
        // The nested loop keeps the dialog painting while this answer blocks. In the walk the
        // dialog opens about 250 ms into its step and stays until about 950, so the picture at 600
        // shows it and the next one, at about 1200, comes after Create.
        QTimer::singleShot(FormShownMs, &wait, &QEventLoop::quit);
        wait.exec();
        for (QPushButton *button : form->findChildren<QPushButton *>()) {
            if (button->accessibleName() == QLatin1String("btnCreate"))
                button->click();
        }
        // Create's click decides the result; a dialog that nothing has finished still holds 0,
        // which is Rejected.
        return dialog->result();
    });
    // The course opens on the tab it was left on: the chat first.
    for (QAbstractButton *tab : page->findChildren<QAbstractButton *>(QStringLiteral("btnChat"))) {
        if (tab->isVisible())
            tab->click();
    }
    QTimer::singleShot(100, page, [page]() { DemoToolbar::clickTool(page, QStringLiteral("btnTempClass")); });
}

void forbidAndHover(QWidget *page)
{
    auto *contacts = ContactsEngine::instance();
    if (const ClusterInfoPtr info = contacts->clusterInfo(Algebra, false)) {
        // The attributes are changed on a copy that is handed back through addCluster, and the OR
        // keeps the course's other bits.
        ClusterInfo changed = *info;
        changed.courseAttr |= ClusterInfo::ForbidTeacherTempClassBit;
        contacts->addCluster(changed);
    }
    QTimer::singleShot(100, page, [page]() {
        if (QAbstractButton *button = classroomButton(page)) {
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(button, &enter);
        }
    });
}

} // namespace DemoTempClassroom
