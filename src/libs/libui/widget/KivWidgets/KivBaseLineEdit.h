#pragma once

#include "kivwidgets_export.h"

#include <QLineEdit>

// The kit's line edit, the base of its special fields. The stand-in adds nothing to QLineEdit.
class KIVWIDGETS_EXPORT KivBaseLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KivBaseLineEdit(QWidget *parent = nullptr);
    explicit KivBaseLineEdit(const QString &text, QWidget *parent = nullptr);
};
