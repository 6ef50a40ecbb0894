#pragma once

#include "kivwidgets_export.h"

#include <QLineEdit>

class QToolButton;

// The kit's line edit with a button at its right end (here: a clear button that empties it).
class KIVWIDGETS_EXPORT KivCustomLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KivCustomLineEdit(QWidget *parent = nullptr);

    void setButtonIcon(const QString &iconPath);
    void setButtonSize(const QSize &size);
    // The spelling is the kit's.
    void setRightButtonEnabel(bool enabled);
    bool isRightButtonEnabled() const;
    QToolButton *rightButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton();

    QToolButton *m_button = nullptr;
};
