#pragma once

#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;

// The busy indicator of a page window while a page loads: the kit's spinner in the plug-in's
// look over the window, with a text, gone by itself after five minutes without an answer.
// Showing it again replaces the one shown; hiding it when none shows does nothing.
class PageSpinner : public QObject
{
    Q_OBJECT
public:
    explicit PageSpinner(QWidget *window);
    ~PageSpinner() override;

    void show(const QString &text);
    void hide();
    bool isShown() const;
    WaitingSpinnerWidget *spinner() const { return m_spinner; }

private:
    QWidget *m_window;
    QPointer<WaitingSpinnerWidget> m_spinner;
    QPointer<QTimer> m_watchdog;
};
