#pragma once

#include "kivwidgets_export.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QVBoxLayout;

// The kit's framed dialog: a title line over one centre widget that the caller supplies (a
// picker, a form). exec() runs through KivModal, so tests answer it without a nested loop.
class KIVWIDGETS_EXPORT KivCustomNormalDialog : public QDialog
{
    Q_OBJECT
public:
    // type 1 is the plain frame; with titleBar the window's own title bar is kept;
    // closeOnEscape lets Escape reject the dialog.
    KivCustomNormalDialog(int type, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                          bool titleBar = true, bool closeOnEscape = false);

    void setTitleText(const QString &title);
    QString titleText() const;
    // The centre widget; with takeOver the dialog owns and deletes it.
    void setCenterWidget(QWidget *widget, bool takeOver);
    QWidget *centerWidget() const { return m_center; }

    int exec() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_type;
    bool m_closeOnEscape;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_center;
};
