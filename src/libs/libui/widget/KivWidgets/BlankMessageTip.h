#pragma once

#include "kivwidgets_export.h"

#include <QLabel>

class QTimer;

// The host kit's transient tip: a dark rounded label that shows a short text over its parent
// for a moment.
class KIVWIDGETS_EXPORT BlankMessageTip : public QLabel
{
    Q_OBJECT
public:
    static constexpr int ShowMs = 2000;

    // A tip over the parent, hidden.
    static BlankMessageTip *createInstance(QWidget *parent);

    // Sets the text and takes the size it needs, so that callers can place the tip by it.
    void setText(const QString &text);
    // Shows the tip with its top-left at pos (parent coordinates) for ShowMs, above its siblings.
    void showWidget(const QPoint &pos);

private:
    explicit BlankMessageTip(QWidget *parent);

    QTimer *m_hideTimer = nullptr;
};
