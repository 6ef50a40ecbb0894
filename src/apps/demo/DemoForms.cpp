/*
 * Opens two edit forms filled with sample data, each in its own dialog centred on the given
 * window, and closes them again. Each show function fills an info object, builds a form from it
 * and passes that to one helper, which creates the dialog and records it in a shared list. The
 * dialogs delete themselves when closed, so the list holds guarded pointers and closing skips
 * entries whose dialog is already gone.
 */
#include "DemoForms.h"

#include <KivChat/microlecture/CreateCollectionWidget.h>
#include <KivChat/microlecture/CreateMicrolectureWidget.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWidgets/KivCustomNormalDialog.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

using namespace KivEngine;

namespace {

QList<QPointer<KivCustomNormalDialog>> &shown()
{
    static QList<QPointer<KivCustomNormalDialog>> dialogs;
    return dialogs;
}

// The first people the user shares a conversation with.
std::vector<quint64> somePeople(size_t count)
{
    std::vector<quint64> people;
    const quint64 me = CoreEngine::instance()->myUid();
    for (const ClusterInfoPtr &cluster : ContactsEngine::instance()->clusters()) {
        for (const auto &member : cluster->members) {
            // The limit is tested before each member, so the result does not exceed count; with
            // too few distinct people it is simply shorter. The search below is needed because one
            // person can belong to several clusters.
            if (people.size() == count)
                return people;
            const quint64 uid = member.first;
            if (uid != me && std::find(people.begin(), people.end(), uid) == people.end())
                people.push_back(uid);
        }
    }
    return people;
}

QPixmap cover()
{
    QPixmap picture(320, 180);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 320, 180);
    gradient.setColorAt(0, QColor(0x00, 0x92, 0x65));
    gradient.setColorAt(1, QColor(0x3A, 0x8B, 0xFF));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans"), 28, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("x + y"));
    return picture;
}

void showInDialog(QWidget *window, QWidget *form, const char *title)
{
    auto *dialog = new KivCustomNormalDialog(0, window, Qt::WindowFlags(), nullptr, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCenterWidget(form, true);
    // The title is a translation key looked up in the KivChat context; Qt returns the key itself
    // when there is no translation.
    dialog->setTitleText(QCoreApplication::translate("KivChat", title));
    dialog->adjustSize();
    // The size has to be settled first, as half of it is subtracted: a window centre of (500, 400)
    // and a 400 by 300 dialog, whose own centre is (199, 149), give a top-left of (301, 251).
    dialog->move(window->geometry().center() - dialog->rect().center());
    dialog->show();
    shown() << dialog;
}

} // namespace

namespace DemoForms {

void showCollectionForm(QWidget *window)
{
    auto info = std::make_shared<CollectionInfo>();
    info->isCreate = 0;
    info->collectionId = 31;
    info->name = QStringLiteral("Fractions, step by step");
    info->brief = QStringLiteral("Short lessons from halves to mixed numbers, one idea each.");
    info->cover = cover();
    info->collaborators = somePeople(3);
    // Both lists start equal, so the form opens with no collaborator added or removed.
    info->originalCollaborators = info->collaborators;
    auto *form = new CreateCollectionWidget(info);
    form->setCollaboratorCheckMax(5);
    showInDialog(window, form, "ID_Microlecture_EditCollection");
}

void showMicrolectureForm(QWidget *window)
{
    auto info = std::make_shared<MicrolectureInfo>();
    info->isEdit = 1;
    info->microlectureId = 7001;
    info->name = QStringLiteral("Adding fractions");
    info->brief = QStringLiteral("Same denominators first, then different ones.");
    info->collectionId = 31;
    info->collectionName = QStringLiteral("Fractions, step by step");
    info->isPublic = 0;
    info->cover = cover();
    showInDialog(window, new CreateMicrolectureWidget(info), "ID_Microlecture_EditMicrolectur");
}

void closeForms()
{
    for (const QPointer<KivCustomNormalDialog> &dialog : shown()) {
        if (dialog)
            dialog->close();
    }
    shown().clear();
}

} // namespace DemoForms
