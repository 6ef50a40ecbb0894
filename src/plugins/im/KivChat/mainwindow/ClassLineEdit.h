#pragma once

#include "kivchat_export.h"

#include <KivWidgets/KivSearchLineEdit.h>

// The field of the class search page: the kit's search field, but every key goes to the line
// edit itself (Escape does not empty it).
class KIVCHAT_EXPORT ClassLineEdit : public KivSearchLineEdit
{
    Q_OBJECT
public:
    explicit ClassLineEdit(QWidget *parent = nullptr);
    explicit ClassLineEdit(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
