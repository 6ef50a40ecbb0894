#pragma once

#include "kivwidgets_export.h"

#include <QPointer>
#include <QToolButton>

// The host kit's tool button that reports the pointer entering and leaving it, and can carry a
// pop-up of its own (a menu shown while the pointer is over it).
class KIVWIDGETS_EXPORT KivHoverButton : public QToolButton
{
    Q_OBJECT
public:
    explicit KivHoverButton(QWidget *parent = nullptr);

    // The button's picture leaves out the kit's shadow margin.
    void setIsSubtractShadow(bool subtract) { m_subtractShadow = subtract; }
    bool isSubtractShadow() const { return m_subtractShadow; }

    // The registered pop-up, or null; the button does not own it.
    QWidget *popupWidget() const { return m_popup; }
    void registerPopupWidget(QWidget *popup);
    void unRegisterPopupWidget();
    // Shows the registered pop-up with its top-left at pos (its parent's coordinates).
    void showPopupWidget(const QPoint &pos);
    // Hides the registered pop-up; with destroy, deletes it too (later).
    void hidePopupWidget(bool destroy);

signals:
    // The pointer entered (true) or left (false) the button; moving from the button onto its
    // shown pop-up is not leaving, leaving the pop-up (not for the button) is.
    void hover(bool isHover);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool popupUnderPointer() const;

    bool m_subtractShadow = false;
    QPointer<QWidget> m_popup;
};
