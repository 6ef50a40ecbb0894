#pragma once

#include "kivchat_export.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

// The tip over the composer's temporary-classroom button while the classroom is not open to the
// user: a black box with an arrow under it, shown for three seconds.
class KIVCHAT_EXPORT TempClassTip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ShowMs = 3000;

    explicit TempClassTip(QWidget *page);

    // Shown at the place for ShowMs; a tip already shown keeps its place and its time.
    void showAt(const QPoint &topLeft);
    // Hidden at once, its time dropped.
    void hideNow();

private:
    QTimer m_timer;
};
