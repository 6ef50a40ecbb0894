#pragma once

#include "KivBaseLineEdit.h"
#include "kivwidgets_export.h"

#include <QSize>
#include <QString>

class QAction;

// The kit's search field: a magnifier at its left, a clear button at its right, and Escape
// empties it.
class KIVWIDGETS_EXPORT KivSearchLineEdit : public KivBaseLineEdit
{
    Q_OBJECT
public:
    explicit KivSearchLineEdit(QWidget *parent = nullptr);
    explicit KivSearchLineEdit(const QString &text, QWidget *parent = nullptr);

    // The picture at the field's left, drawn at that size.
    void setPlaceholderIcon(const QString &path, const QSize &size);
    void setPlaceholderText(const QString &text);
    void setText(const QString &text);

    QString placeholderIconPath() const { return m_iconPath; }
    QSize placeholderIconSize() const { return m_iconSize; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setUp();

    QAction *m_iconAction = nullptr;
    QAction *m_clearAction = nullptr;
    QString m_iconPath;
    QSize m_iconSize;
};
