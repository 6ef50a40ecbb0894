#pragma once

#include <KivWidgets/KivModal.h>

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

// Answers every modal run of the code under test with canned answers, in the order they were
// queued, and keeps what was asked. Runs beyond the queued answers get the defaults: a dialog
// returns 0 (KivMessageBox::NoButton, QDialog::Rejected), a menu is dismissed, a file dialog is
// cancelled, a drag is ignored. Construction empties KivModal's record of what was asked; the
// destructor puts back the hooks found at construction.
class ModalAnswerer
{
public:
    ModalAnswerer();
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer &) = delete;
    ModalAnswerer &operator=(const ModalAnswerer &) = delete;

    // The next dialog returns result (a KivMessageBox::StandardButton or a QDialog code).
    void answerDialog(int result);
    // The next dialog is answered by the function; it may click a button of the dialog.
    void answerDialog(std::function<int(QDialog *)> answer);
    // The next menu chooses the action with this text ('&' ignored, submenus searched); an
    // empty text dismisses it. A text the menu does not offer fails the test.
    void answerMenu(const QString &actionText);
    // The next file dialog returns these paths; none: cancelled.
    void answerFiles(const QStringList &paths);
    void answerDrag(Qt::DropAction action);

    // Queued answers not used yet.
    int pendingAnswers() const;

    // What was asked since construction (KivModal::asked()), oldest first.
    QList<KivModal::Asked> asked() const;
    QList<KivModal::Asked> asked(KivModal::Kind kind) const;
    // The full requests of the file dialogs.
    QList<KivModal::FileRequest> fileRequests() const { return m_fileRequests; }

private:
    KivModal::DialogAnswer m_oldDialog;
    KivModal::MenuAnswer m_oldMenu;
    KivModal::FileAnswer m_oldFile;
    KivModal::DragAnswer m_oldDrag;

    QQueue<std::function<int(QDialog *)>> m_dialogs;
    QQueue<QString> m_menus;
    QQueue<QStringList> m_files;
    QQueue<Qt::DropAction> m_drags;
    QList<KivModal::FileRequest> m_fileRequests;
};
