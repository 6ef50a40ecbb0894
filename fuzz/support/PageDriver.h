#pragma once

// What the targets that drive whole pages share: the user's answers to every menu, dialog and
// file dialog read from the input's bytes, and the windows an input opened closed at its end.
#include "FuzzInput.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivWidgets/KivModal.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <utility>

namespace PageDriver {

// Every menu chooses one of its enabled entries (submenus' included) or none, every dialog
// answers one of a few buttons, and every file dialog a path in the input's own data folder, as
// the next byte says. The hooks found are put back on destruction.
class ModalScript
{
public:
    explicit ModalScript(FuzzInput::Bytes &bytes)
        : m_bytes(bytes)
        , m_menu(KivModal::menuAnswer())
        , m_dialog(KivModal::dialogAnswer())
        , m_file(KivModal::fileAnswer())
    {
        KivModal::setMenuAnswer([this](QMenu *menu, const QPoint &) { return choose(menu); });
        KivModal::setDialogAnswer([this](QDialog *) {
            // Rejected, accepted, and KivMessageBox's Ok, Yes and No.
            static const int answers[] = {0, 1, 0x400, 0x4000, 0x10000};
            return answers[m_bytes.next() % 5];
        });
        KivModal::setFileAnswer([this](const KivModal::FileRequest &request) {
            const int pick = m_bytes.next();
            if (pick % 4 == 0)
                return QStringList();
            const QDir saved(KivEngine::ChatEngine::instance()->dataDir() + QStringLiteral("/picked"));
            saved.mkpath(QStringLiteral("."));
            if (request.kind == KivModal::FileKind::ExistingDirectory)
                return QStringList{saved.path()};
            return QStringList{saved.filePath(QStringLiteral("file-%1.png").arg(pick % 3))};
        });
    }
    ~ModalScript()
    {
        KivModal::setMenuAnswer(m_menu);
        KivModal::setDialogAnswer(m_dialog);
        KivModal::setFileAnswer(m_file);
    }
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    // The entries of the menus answered, each as the menu offered it.
    const QStringList &chosen() const { return m_chosen; }

private:
    static void collect(QMenu *menu, QList<QAction *> &into)
    {
        for (QAction *action : menu->actions()) {
            if (action->menu())
                collect(action->menu(), into);
            else if (action->isEnabled() && !action->isSeparator())
                into << action;
        }
    }
    QAction *choose(QMenu *menu)
    {
        QList<QAction *> actions;
        collect(menu, actions);
        const int pick = m_bytes.next();
        if (actions.isEmpty() || pick == 0)
            return nullptr;
        QAction *action = actions.at((pick - 1) % actions.size());
        m_chosen << action->text();
        return action;
    }

    FuzzInput::Bytes &m_bytes;
    KivModal::MenuAnswer m_menu;
    KivModal::DialogAnswer m_dialog;
    KivModal::FileAnswer m_file;
    QStringList m_chosen;
};

// The windows open when it was made; on destruction, every window opened since is closed and
// deleted (previews, cards, pickers the input's clicks opened).
class WindowsOfInput
{
public:
    WindowsOfInput()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            m_before.insert(widget);
    }
    ~WindowsOfInput() { closeNew(); }
    WindowsOfInput(const WindowsOfInput &) = delete;
    WindowsOfInput &operator=(const WindowsOfInput &) = delete;

    void closeNew()
    {
        QList<QPointer<QWidget>> opened;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!m_before.contains(widget))
                opened << widget;
        }
        for (const QPointer<QWidget> &widget : std::as_const(opened)) {
            if (widget)
                delete widget.data();
        }
    }

private:
    QSet<QWidget *> m_before;
};

// What others do to a stored message, as the next byte says: recalled, blocked (by a member or
// by the system), recovered, deleted or marked as suspected fraud.
inline void othersChange(FuzzInput::Bytes &bytes, const KivEngine::ClusterID &id, quint64 msgID)
{
    auto *chat = KivEngine::ChatEngine::instance();
    switch (bytes.next() % 5) {
    case 0:
        chat->recallMessage(id, msgID);
        break;
    case 1:
        chat->shieldMessage(id, msgID, bytes.next() & 1);
        break;
    case 2:
        chat->recoverMessage(id, msgID);
        break;
    case 3:
        chat->deleteMessage(id, msgID);
        break;
    default:
        chat->markFraudSuspect(id, msgID);
        break;
    }
}

// The item of a model's row.
inline ChatMessageItem *itemAt(const QAbstractItemModel *model, int row)
{
    return model->index(row, 0).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
}

} // namespace PageDriver
