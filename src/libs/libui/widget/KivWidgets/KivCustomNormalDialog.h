#pragma once

#include "kivwidgets_export.h"

#include <QDialog>
#include <QMargins>
#include <QPointer>

class QLabel;
class QLayout;
class QVBoxLayout;

// The kit's framed modal dialog: a title bar (title, subtitle, a close button) over a centre
// widget. The type chooses the kit's look; the dialog only keeps it. exec() runs through
// KivModal and returns QDialog::Accepted when accepted.
class KIVWIDGETS_EXPORT KivCustomNormalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KivCustomNormalDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // titleBar: a title bar of the caller's in place of the kit's (none: the kit's).
    KivCustomNormalDialog(int dialogType, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags(),
                          QWidget *titleBar = nullptr, bool flag = false);
    KivCustomNormalDialog(bool flag, int dialogType, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags(),
                          QWidget *titleBar = nullptr);

    int dialogType() const { return m_dialogType; }
    // The widget under the title bar; with takeOver the dialog becomes its parent.
    void setCenterWidget(QWidget *widget, bool takeOver);
    QWidget *centerWidget() const { return m_center; }
    void setTitleText(const QString &text);
    QString titleText() const;
    void setSubTitleText(const QString &text);
    QString subTitleText() const;
    void setTitleTextFontSize(int pixelSize);
    // A fixed size for the whole dialog.
    void setCurrentFixSize(const QSize &size) { setFixedSize(size); }

    int exec() override;

    // The margins around the title bar and the centre widget, and those inside the title bar.
    void setCurrentMargin(const QMargins &margins);
    void setCurrentTitleMargin(const QMargins &margins);

public slots:
    void onAcceptBtnClicked() { accept(); }
    void onRejectBtnClicked() { reject(); }

private:
    void build(QWidget *titleBar);

    int m_dialogType = 0;
    QLabel *m_title = nullptr;
    QLabel *m_subTitle = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_center;
    QLayout *m_titleRow = nullptr; // the kit's title bar's row
};
