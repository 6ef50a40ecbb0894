/*
 * Answers modal dialogs, menus, file choosers and drags from queues a test fills beforehand. The
 * constructor installs four handlers in KivModal; each takes the oldest queued answer of its kind,
 * or a default refusal when none is left. The destructor puts the earlier handlers back, so
 * instances nest if destroyed in reverse order.
 */
#include "ModalAnswerer.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Ampersands are dropped on both sides, so "Copy" finds "&Copy". This level is searched before any
// submenu, so a text found in both gives the outer action.
QAction *findAction(const QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *a : actions) {
        if (!a->isSeparator() && (a->text() == text || plain(a->text()) == plain(text)))
            return a;
    }
    for (QAction *a : actions) {
        if (a->menu()) {
            if (QAction *found = findAction(a->menu(), text))
                return found;
        }
    }
    return nullptr;
}

} // namespace

ModalAnswerer::ModalAnswerer()
    : m_oldDialog(KivModal::dialogAnswer())
    , m_oldMenu(KivModal::menuAnswer())
    , m_oldFile(KivModal::fileAnswer())
    , m_oldDrag(KivModal::dragAnswer())
{
    // The record belongs to KivModal, not to this object, so without clearing it could still hold
    // earlier questions.
    KivModal::clearAsked();
    // The answer leaves the queue before it runs, so one that opens a second dialog hands that the
    // next answer.
    KivModal::setDialogAnswer(
        [this](QDialog *dialog) { return m_dialogs.isEmpty() ? 0 : m_dialogs.dequeue()(dialog); });
    KivModal::setMenuAnswer([this](QMenu *menu, const QPoint &) -> QAction * {
        const QString text = m_menus.isEmpty() ? QString() : m_menus.dequeue();
        // An empty text dismisses the menu without complaint, whereas one that matches no action
        // fails the test.
        if (text.isEmpty())
            return nullptr;
        QAction *action = findAction(menu, text);
        if (!action) {
            const QByteArray message = "the menu offers no action " + text.toUtf8();
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        }
        return action;
    });
    KivModal::setFileAnswer([this](const KivModal::FileRequest &request) {
        m_fileRequests << request;
        return m_files.isEmpty() ? QStringList() : m_files.dequeue();
    });
    KivModal::setDragAnswer([this](QDrag *, Qt::DropActions, Qt::DropAction) {
        return m_drags.isEmpty() ? Qt::IgnoreAction : m_drags.dequeue();
    });
}

ModalAnswerer::~ModalAnswerer()
{
    KivModal::setDialogAnswer(m_oldDialog);
    KivModal::setMenuAnswer(m_oldMenu);
    KivModal::setFileAnswer(m_oldFile);
    KivModal::setDragAnswer(m_oldDrag);
}

void ModalAnswerer::answerDialog(int result)
{
    m_dialogs.enqueue([result](QDialog *) { return result; });
}

void ModalAnswerer::answerDialog(std::function<int(QDialog *)> answer)
{
    m_dialogs.enqueue(std::move(answer));
}

void ModalAnswerer::answerMenu(const QString &actionText)
{
    m_menus.enqueue(actionText);
}

void ModalAnswerer::answerFiles(const QStringList &paths)
{
    m_files.enqueue(paths);
}

void ModalAnswerer::answerDrag(Qt::DropAction action)
{
    m_drags.enqueue(action);
}

// Above zero at the end of a test, a question it expected was not asked.
int ModalAnswerer::pendingAnswers() const
{
    return m_dialogs.size() + m_menus.size() + m_files.size() + m_drags.size();
}

QList<KivModal::Asked> ModalAnswerer::asked() const
{
    return KivModal::asked();
}

QList<KivModal::Asked> ModalAnswerer::asked(KivModal::Kind kind) const
{
    QList<KivModal::Asked> result;
    for (const KivModal::Asked &a : asked()) {
        if (a.kind == kind)
            result << a;
    }
    return result;
}
