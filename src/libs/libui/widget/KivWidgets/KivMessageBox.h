#pragma once

#include "kivwidgets_export.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSharedPointer>
#include <QString>

class QCheckBox;
class QLabel;

// Extra content of a message box. The caller keeps the pointer: the box writes the state of
// the check box back into it, so it can be read after the box has deleted itself.
struct CustomMessageBoxPod
{
    // Shown between the text and the buttons; the box takes ownership.
    QPointer<QWidget> content;
    // A check box under the text ("do not ask again"); none when empty.
    QString checkBoxText;
    bool checked = false;
};

// The kit's modal message box: a title bar, a text and a row of standard buttons.
//
// exec() returns the StandardButton that closed the box. Closing it without a button (Escape,
// the close control, reject()) returns NoButton, and clickedButton() is then null.
// exec() runs through KivModal, so tests can answer it without a nested event loop. open()
// shows it without blocking (through KivModal as well); the answer comes as buttonClicked,
// which every way of closing the box emits (NoButton when closed without a button).
class KIVWIDGETS_EXPORT KivMessageBox : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    // The values are those of QMessageBox::StandardButton.
    enum StandardButton {
        NoButton = 0x00000000,
        Ok = 0x00000400,
        Save = 0x00000800,
        SaveAll = 0x00001000,
        Open = 0x00002000,
        Yes = 0x00004000,
        YesToAll = 0x00008000,
        No = 0x00010000,
        NoToAll = 0x00020000,
        Abort = 0x00040000,
        Retry = 0x00080000,
        Ignore = 0x00100000,
        Close = 0x00200000,
        Cancel = 0x00400000,
        Discard = 0x00800000,
        Help = 0x01000000,
        Apply = 0x02000000,
        Reset = 0x04000000,
        RestoreDefaults = 0x08000000,
    };
    Q_ENUM(StandardButton)
    Q_DECLARE_FLAGS(StandardButtons, StandardButton)
    Q_FLAG(StandardButtons)

    enum Theme {
        PlainTheme = 0,
        // The look of the application's own pages.
        KivTheme = 1,
    };
    Q_ENUM(Theme)

    KivMessageBox(QWidget *parent, Theme theme, const QString &title, const QString &text, StandardButtons buttons = Ok,
                  StandardButton defaultButton = NoButton, QSharedPointer<CustomMessageBoxPod> pod = {});
    ~KivMessageBox() override;

    Theme theme() const { return m_theme; }
    QString title() const;
    void setTitle(const QString &title);
    QString text() const;
    void setText(const QString &text);
    QSharedPointer<CustomMessageBoxPod> pod() const { return m_pod; }

    StandardButtons standardButtons() const;
    // The button for a standard button of the box, or null; callers may relabel it.
    QPushButton *button(StandardButton which) const;
    StandardButton standardButton(const QAbstractButton *button) const;
    StandardButton defaultButton() const { return m_defaultButton; }
    // The button that closed the box, null when it was closed without one.
    QPushButton *clickedButton() const { return m_clicked; }

    // What a log line says of a box: the text ids of its title and text, as the host's
    // translator knows them, or their lengths; never the texts, which may hold names.
    static QString logLine(const QString &title, const QString &text);

    // Runs the box modally; returns the StandardButton pressed (NoButton when closed without).
    int exec() override;
    void open() override;

signals:
    void buttonClicked(KivMessageBox::StandardButton button);

private:
    void addButtons(StandardButtons buttons);

    Theme m_theme;
    QSharedPointer<CustomMessageBoxPod> m_pod;
    StandardButton m_defaultButton = NoButton;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QCheckBox *m_checkBox = nullptr;
    QMap<StandardButton, QPushButton *> m_buttons;
    QPointer<QPushButton> m_clicked;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KivMessageBox::StandardButtons)
