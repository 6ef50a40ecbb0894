#pragma once

#include "kivwidgets_export.h"

#include <QFileDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QAction;
class QDialog;
class QDrag;
class QMenu;
class QWidget;

// Every blocking modal run of the kit and its users goes through here: dialogs, context menus,
// file dialogs and drags. Without a hook each call runs the real Qt modal function; with a hook
// installed the hook answers at once (no nested event loop) and the call is recorded, so a test
// can both answer and check what the user would have been asked.
// GUI thread only.
class KIVWIDGETS_EXPORT KivModal
{
public:
    enum class Kind {
        Dialog,
        Menu,
        File,
        Drag
    };
    enum class FileKind {
        OpenFile,
        OpenFiles,
        SaveFile,
        ExistingDirectory
    };

    // A file dialog as it was asked for.
    struct FileRequest
    {
        FileKind kind = FileKind::OpenFile;
        QWidget *parent = nullptr;
        QString caption;
        QString dir;
        QString filter;
        QString selectedFilter;
        QFileDialog::Options options;
    };

    // One recorded modal run.
    struct Asked
    {
        Kind kind = Kind::Dialog;
        // Class name of the dialog, menu or drag source; for files, the function's name.
        QString what;
        // Window title, menu title or file-dialog caption.
        QString title;
        // The dialog's "text" property, the drag's text, or the file dialog's folder.
        QString text;
        // Push-button texts of a dialog, action texts of a menu, file filters, drag formats.
        QStringList choices;
        // Dynamic properties of the dialog or menu.
        QVariantMap properties;
    };

    using DialogAnswer = std::function<int(QDialog *)>;
    using MenuAnswer = std::function<QAction *(QMenu *, const QPoint &)>;
    using FileAnswer = std::function<QStringList(const FileRequest &)>;
    using DragAnswer = std::function<Qt::DropAction(QDrag *, Qt::DropActions, Qt::DropAction)>;

    // QDialog::exec() (the base run: dialogs that override exec() call this from there).
    // Hooked, the dialog is finished with done(answer) and, with WA_DeleteOnClose, deleted, as
    // QDialog::exec() would.
    static int exec(QDialog *dialog);
    // QMenu::exec(pos). Hooked, the menu gets aboutToShow and aboutToHide, and the chosen
    // action is triggered; a disabled action counts as no choice.
    static QAction *exec(QMenu *menu, const QPoint &pos);
    // QDrag::exec(). Hooked, the drag is deleted later, as Qt does after a real drag.
    static Qt::DropAction exec(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction);

    // The QFileDialog static functions. Hooked, the single-path ones take the first path of the
    // answer (none: cancelled) and selectedFilter is left unchanged.
    static QString getOpenFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                   const QString &dir = QString(), const QString &filter = QString(),
                                   QString *selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QStringList getOpenFileNames(QWidget *parent = nullptr, const QString &caption = QString(),
                                        const QString &dir = QString(), const QString &filter = QString(),
                                        QString *selectedFilter = nullptr,
                                        QFileDialog::Options options = QFileDialog::Options());
    static QString getSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                   const QString &dir = QString(), const QString &filter = QString(),
                                   QString *selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QString getExistingDirectory(QWidget *parent = nullptr, const QString &caption = QString(),
                                        const QString &dir = QString(),
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // QFileDialog::open(receiver, member): the dialog shows window-modal and its chosen paths
    // reach member later (a SLOT() taking a QStringList for ExistingFiles, else a QString, as Qt
    // connects them). Hooked, the file hook answers at once (the request's dir is a save
    // dialog's proposed path, else its folder) and the paths arrive on the next event-loop
    // turn, when the dialog is finished (accepted with paths, else rejected).
    static void open(QFileDialog *dialog, QObject *receiver, const char *member);
    // QDialog::open(): the dialog shows window-modal and the caller goes on; its answer comes
    // through its own signals. Hooked, it is recorded at once and answered on the next
    // event-loop turn by the dialog hook (the hook may click a button; else done(answer)).
    static void open(QDialog *dialog);

    // Hooks; an empty function removes one.
    static void setDialogAnswer(DialogAnswer answer);
    static void setMenuAnswer(MenuAnswer answer);
    static void setFileAnswer(FileAnswer answer);
    static void setDragAnswer(DragAnswer answer);
    static DialogAnswer dialogAnswer();
    static MenuAnswer menuAnswer();
    static FileAnswer fileAnswer();
    static DragAnswer dragAnswer();

    // Runs answered by a hook, oldest first.
    static QList<Asked> asked();
    static void clearAsked();
    // Removes every hook and forgets what was asked.
    static void reset();
};
