#pragma once

#include "kivchat_export.h"

#include <QWidget>

class MentionsView;

// The mention pop-up: a frameless tool-tip window (it never takes the keyboard focus from the
// editor) with a painted shadow around the list where its screen composes translucent windows,
// else a plain border (the window masked to the list and its border). While it shows, it watches the whole
// application: Up and Down move through the rows and Enter or Return choose one (the view's
// clicked), Escape, a mouse press outside it or the application's (de)activation hides it.
class KIVCHAT_EXPORT MentionsWidget : public QWidget
{
    Q_OBJECT
public:
    // Room for the painted shadow around the list, and around the rows inside it.
    static constexpr QMargins ShadowMargins{20, 16, 20, 24};
    static constexpr QMargins ListMargins{0, 3, 0, 3};

    explicit MentionsWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MentionsWidget() override;

    MentionsView *view() const { return m_view; }
    // Whether the shadow is painted; else the plain border.
    bool hasShadow() const { return m_shadow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The list with its plain border around it.
    QRect borderRect() const;

    MentionsView *m_view = nullptr;
    bool m_shadow = false;
};
