/*
 * Stands between callers and Qt's own dialogs, menus, file choosers and drags. An entry point
 * first looks for an installed answer hook: without one the call goes on to Qt, with one the
 * question is recorded in asked and the hook answers it, so no nested event loop is started here.
 * Hooks and record live in one State shared by the whole process, which reset empties. The open
 * functions finish through a zero timer, so the caller gets the outcome after open has returned,
 * as with a real dialog.
 */
#include "KivModal.h"

#include <QAction>
#include <QDialog>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// An empty hook means that Qt handles that kind of question. The record grows until clearAsked or
// reset.
struct State
{
    KivModal::DialogAnswer dialog;
    KivModal::MenuAnswer menu;
    KivModal::FileAnswer file;
    KivModal::DragAnswer drag;
    QList<KivModal::Asked> asked;
};

State &state()
{
    // Created on first use, so it does not depend on the order in which static objects are set up.
    static State s;
    return s;
}

QVariantMap dynamicProperties(const QObject *object)
{
    QVariantMap result;
    const QList<QByteArray> names = object->dynamicPropertyNames();
    for (const QByteArray &name : names) {
        // Qt reserves dynamic property names that begin with _q_ for itself, so they are left out.
        if (!name.startsWith("_q_"))
            result.insert(QString::fromUtf8(name), object->property(name.constData()));
    }
    return result;
}

KivModal::Asked describe(const QDialog *dialog)
{
    KivModal::Asked asked;
    asked.kind = KivModal::Kind::Dialog;
    asked.what = QString::fromLatin1(dialog->metaObject()->className());
    asked.title = dialog->windowTitle();
    // Filled for dialogs with a text property, such as KivMessageBox; for others the invalid
    // variant turns into an empty string.
    asked.text = dialog->property("text").toString();
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (const QPushButton *b : buttons) {
        // The dialog is normally not shown yet, so isVisible() would be false for its buttons.
        // isVisibleTo tells whether a button would show along with the dialog.
        if (b->isVisibleTo(dialog))
            asked.choices << b->text();
    }
    asked.properties = dynamicProperties(dialog);
    return asked;
}

KivModal::Asked describe(const QMenu *menu)
{
    KivModal::Asked asked;
    asked.kind = KivModal::Kind::Menu;
    asked.what = QString::fromLatin1(menu->metaObject()->className());
    asked.title = menu->title();
    const QList<QAction *> actions = menu->actions();
    for (const QAction *a : actions) {
        // Disabled entries are listed too, although exec does not accept them as a choice.
        if (!a->isSeparator() && a->isVisible())
            asked.choices << a->text();
    }
    asked.properties = dynamicProperties(menu);
    return asked;
}

KivModal::Asked describe(const QDrag *drag)
{
    KivModal::Asked asked;
    asked.kind = KivModal::Kind::Drag;
    if (drag->source())
        asked.what = QString::fromLatin1(drag->source()->metaObject()->className());
    if (const QMimeData *data = drag->mimeData()) {
        asked.text = data->text();
        asked.choices = data->formats();
    }
    return asked;
}

QStringList askFiles(const KivModal::FileRequest &request, const char *function)
{
    KivModal::Asked asked;
    asked.kind = KivModal::Kind::File;
    asked.what = QString::fromLatin1(function);
    asked.title = request.caption;
    asked.text = request.dir;
    // Splitting an empty string would give one empty choice. "Images (*.png);;All (*)" gives two.
    if (!request.filter.isEmpty())
        asked.choices = request.filter.split(QStringLiteral(";;"));
    state().asked.append(asked);
    // The hook runs from a copy, so it may install another hook or call reset without destroying
    // itself while it runs. The callers have already checked that it is set.
    const KivModal::FileAnswer answer = state().file;
    return answer(request);
}

KivModal::FileRequest fileRequest(KivModal::FileKind kind, QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter, const QString *selectedFilter, QFileDialog::Options options)
{
    KivModal::FileRequest request;
    request.kind = kind;
    request.parent = parent;
    request.caption = caption;
    request.dir = dir;
    request.filter = filter;
    request.selectedFilter = selectedFilter ? *selectedFilter : QString();
    request.options = options;
    return request;
}

} // namespace

int KivModal::exec(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    const DialogAnswer answer = state().dialog;
    // The qualified call bypasses overrides. KivMessageBox::exec leads here, and a virtual call
    // would go back into it without end.
    if (!answer)
        return dialog->QDialog::exec();

    state().asked.append(describe(dialog));
    QPointer<QDialog> guard(dialog);
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    // Otherwise closing the dialog inside the hook could delete it before its result is read.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // The hook may finish the dialog itself (click a button); then the dialog's result stands.
    bool finished = false;
    const QMetaObject::Connection watch =
        QObject::connect(dialog, &QDialog::finished, [&finished] { finished = true; });
    int result = answer(dialog);
    // The lambda refers to a local variable, so the connection must not outlive this call.
    QObject::disconnect(watch);
    // The hook deleted the dialog, so its return value is the only answer left.
    if (!guard)
        return result;
    // If the hook clicked Ok in a KivMessageBox, the result is 0x400 whatever the hook returned.
    // If it only returned a value, done closes the dialog with that value and emits finished.
    if (finished)
        result = dialog->result();
    else
        dialog->done(result);
    if (deleteOnClose)
        delete dialog;
    return result;
}

QAction *KivModal::exec(QMenu *menu, const QPoint &pos)
{
    if (!menu)
        return nullptr;
    const MenuAnswer answer = state().menu;
    if (!answer)
        return menu->exec(pos);

    // Taken before the signal, because a slot of aboutToShow may delete the menu.
    QPointer<QMenu> guard(menu);
    // Menus are often filled just before they show.
    emit menu->aboutToShow();
    if (!guard)
        return nullptr;
    // Described only after aboutToShow, so that entries added by its slots are in the record.
    state().asked.append(describe(menu));
    QPointer<QAction> chosen = answer(menu, pos);
    if (guard)
        emit menu->aboutToHide();
    // The user cannot pick what the menu does not offer.
    if (!chosen || !chosen->isEnabled() || !chosen->isVisible())
        return nullptr;
    // Runs the action's slots as a real choice would. If one of them deletes the action, the
    // QPointer makes the return value null.
    chosen->activate(QAction::Trigger);
    return chosen;
}

Qt::DropAction KivModal::exec(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction)
{
    if (!drag)
        return Qt::IgnoreAction;
    const DragAnswer answer = state().drag;
    if (!answer)
        return drag->exec(supportedActions, defaultAction);

    state().asked.append(describe(drag));
    QPointer<QDrag> guard(drag);
    const Qt::DropAction result = answer(drag, supportedActions, defaultAction);
    // Qt disposes of a drag after a real exec, so the hooked path does too. Deletion is deferred,
    // so the caller can still read the drag right after this returns.
    if (guard)
        drag->deleteLater();
    return result;
}

QString KivModal::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                  QString *selectedFilter, QFileDialog::Options options)
{
    if (!state().file)
        return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
    const QStringList paths = askFiles(
        fileRequest(FileKind::OpenFile, parent, caption, dir, filter, selectedFilter, options), "getOpenFileName");
    // An empty list stands for a cancelled chooser and gives an empty string, as QFileDialog does.
    return paths.value(0);
}

QStringList KivModal::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                       const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    if (!state().file)
        return QFileDialog::getOpenFileNames(parent, caption, dir, filter, selectedFilter, options);
    return askFiles(fileRequest(FileKind::OpenFiles, parent, caption, dir, filter, selectedFilter, options),
                    "getOpenFileNames");
}

QString KivModal::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                  QString *selectedFilter, QFileDialog::Options options)
{
    if (!state().file)
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
    const QStringList paths = askFiles(
        fileRequest(FileKind::SaveFile, parent, caption, dir, filter, selectedFilter, options), "getSaveFileName");
    return paths.value(0);
}

QString KivModal::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                       QFileDialog::Options options)
{
    if (!state().file)
        return QFileDialog::getExistingDirectory(parent, caption, dir, options);
    const QStringList paths =
        askFiles(fileRequest(FileKind::ExistingDirectory, parent, caption, dir, QString(), nullptr, options),
                 "getExistingDirectory");
    return paths.value(0);
}

void KivModal::open(QFileDialog *dialog, QObject *receiver, const char *member)
{
    if (!dialog)
        return;
    if (!state().file) {
        dialog->open(receiver, member);
        return;
    }
    // The order of the tests matters: several files win over save mode, and save mode wins over
    // directory mode.
    const FileKind kind = dialog->fileMode() == QFileDialog::ExistingFiles ? FileKind::OpenFiles
        : dialog->acceptMode() == QFileDialog::AcceptSave                 ? FileKind::SaveFile
        : dialog->fileMode() == QFileDialog::Directory                    ? FileKind::ExistingDirectory
                                                                          : FileKind::OpenFile;
    // A save dialog opens on the name it proposes, in its folder.
    const QString start = dialog->acceptMode() == QFileDialog::AcceptSave
        ? dialog->selectedFiles().value(0, dialog->directory().absolutePath())
        : dialog->directory().absolutePath();
    // The hook is asked at once; only the delivery of its answer waits for the timer.
    const QStringList paths =
        askFiles(fileRequest(kind, dialog->parentWidget(), dialog->windowTitle(), start,
                             dialog->nameFilters().join(QStringLiteral(";;")), nullptr, dialog->options()),
                 "open");
    // The receiver may be gone when the timer fires; the pointer is then null and nothing is
    // delivered.
    QPointer<QObject> target(receiver);
    const QByteArray slot(member ? member : "");
    // The signal QFileDialog::open connects: the list for several files, else the one path.
    const bool several = dialog->fileMode() == QFileDialog::ExistingFiles;
    // With the dialog as context object, the timer does not fire once the dialog is deleted.
    QTimer::singleShot(0, dialog, [dialog, paths, target, slot, several]() {
        if (!paths.isEmpty() && target && !slot.isEmpty()) {
            // Connected just for this one emission and cut right after, so opening the dialog
            // again does not deliver twice.
            const QMetaObject::Connection delivery = several
                ? QObject::connect(dialog, SIGNAL(filesSelected(QStringList)), target, slot.constData())
                : QObject::connect(dialog, SIGNAL(fileSelected(QString)), target, slot.constData());
            if (several)
                emit dialog->filesSelected(paths);
            else
                emit dialog->fileSelected(paths.value(0));
            QObject::disconnect(delivery);
        }
        // QFileDialog makes done protected, while QDialog has it public. The call is virtual, so
        // the override of QFileDialog still runs.
        static_cast<QDialog *>(dialog)->done(paths.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
    });
}

void KivModal::open(QDialog *dialog)
{
    if (!dialog)
        return;
    if (!state().dialog) {
        dialog->QDialog::open();
        return;
    }
    // Recorded before open returns, while the hook itself runs only when the timer fires.
    state().asked.append(describe(dialog));
    QPointer<QDialog> guard(dialog);
    QTimer::singleShot(0, dialog, [guard]() {
        // Read again at this point, so a hook replaced since the call to open is the one that
        // answers; after a removal nothing is answered.
        const DialogAnswer answer = state().dialog;
        if (!guard || !answer)
            return;
        bool finished = false;
        const QMetaObject::Connection watch =
            QObject::connect(guard.data(), &QDialog::finished, [&finished] { finished = true; });
        const int result = answer(guard);
        if (!guard)
            return;
        QObject::disconnect(watch);
        // A dialog the hook has finished is not finished again, so its finished signal is not sent
        // twice.
        if (!finished)
            guard->done(result);
    });
}

void KivModal::setDialogAnswer(DialogAnswer answer)
{
    // Passing an empty hook gives dialogs back to Qt.
    state().dialog = std::move(answer);
}

void KivModal::setMenuAnswer(MenuAnswer answer)
{
    state().menu = std::move(answer);
}

void KivModal::setFileAnswer(FileAnswer answer)
{
    state().file = std::move(answer);
}

void KivModal::setDragAnswer(DragAnswer answer)
{
    state().drag = std::move(answer);
}

KivModal::DialogAnswer KivModal::dialogAnswer()
{
    // A copy, which can be kept and later put back with setDialogAnswer.
    return state().dialog;
}

KivModal::MenuAnswer KivModal::menuAnswer()
{
    return state().menu;
}

KivModal::FileAnswer KivModal::fileAnswer()
{
    return state().file;
}

KivModal::DragAnswer KivModal::dragAnswer()
{
    return state().drag;
}

QList<KivModal::Asked> KivModal::asked()
{
    // A snapshot: questions asked later do not appear in it.
    return state().asked;
}

void KivModal::clearAsked()
{
    state().asked.clear();
}

void KivModal::reset()
{
    // Drops the four hooks and the record together, so later calls go to Qt again.
    state() = State();
}
