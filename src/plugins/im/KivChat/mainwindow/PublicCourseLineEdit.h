#pragma once

#include "kivchat_export.h"

#include <KivWidgets/KivSearchLineEdit.h>

// The field of the public-course search page: the kit's search field, but every key goes to the line
// edit itself (Escape does not empty it).
class KIVCHAT_EXPORT PublicCourseLineEdit : public KivSearchLineEdit
{
    Q_OBJECT
public:
    explicit PublicCourseLineEdit(QWidget *parent = nullptr);
    explicit PublicCourseLineEdit(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
