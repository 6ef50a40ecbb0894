#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <QWidget>

// The public-course search page: a public course found by its number and joined. Its search box and results are not built yet.
class KIVCHAT_EXPORT SearchPublicCourseWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit SearchPublicCourseWidget(QWidget *parent = nullptr);
};
