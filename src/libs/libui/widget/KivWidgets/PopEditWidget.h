#pragma once

#include "kivwidgets_export.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The kit's pop-up text editor: a text of at most a given length, a count of what is typed,
// and OK (ok).
class KIVWIDGETS_EXPORT PopEditWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PopEditWidget(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }
    void setReadOnly(bool readOnly);
    QString text() const;

    // What the user does (tests, demo): types a text (cut at the length), clicks OK.
    void typeText(const QString &text);
    void clickOk();

signals:
    void ok();

private:
    void enforceLength();

    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_ok = nullptr;
    int m_maxLength = 0;
};
