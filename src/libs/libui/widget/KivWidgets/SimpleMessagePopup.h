#pragma once

#include "kivwidgets_export.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// The host's transient pop-up: a short text over a window that goes by itself after a while.
// It takes no input and blocks nothing. Every pop-up is also recorded, so a test can see what
// the user was told. GUI thread only.
class KIVWIDGETS_EXPORT SimpleMessagePopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultMs = 1500;

    // What was shown, over which widget, for how long.
    struct Shown
    {
        QString text;
        QPointer<QWidget> parent;
        int msecs = DefaultMs;
        QRect area; // what the size-and-position form was centred over
    };

    // Shows text centred over parent's window (or the screen without one) for msecs (0: the
    // default time).
    static void popupSimpleMessage(const QString &text, QWidget *parent = nullptr, int msecs = DefaultMs);
    // The same, centred over a rectangle of the screen (where a window was that has gone); it
    // is recorded without a parent.
    static void popupSimpleMessage(const QString &text, const QSize &size, const QPoint &position,
                                   int msecs = DefaultMs);

    static QList<Shown> shown();
    static void clearShown();

private:
    SimpleMessagePopup(const QString &text, QWidget *parent);
};
