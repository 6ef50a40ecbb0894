#pragma once

#include "kivwidgets_export.h"

#include <QWidget>

class QCheckBox;
class QLabel;

// The kit's check box whose text wraps onto at most a given number of rows.
class KIVWIDGETS_EXPORT KivWordWrapCheckBox : public QWidget
{
    Q_OBJECT
public:
    explicit KivWordWrapCheckBox(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setRowCount(int rows);
    int rowCount() const { return m_rows; }
    bool isChecked() const;
    void setChecked(bool checked);
    // What a user's click does: the box toggles and clicked is emitted.
    void click();

signals:
    void clicked(bool checked);

private:
    QCheckBox *m_box = nullptr;
    QLabel *m_label = nullptr;
    int m_rows = 1;
};
