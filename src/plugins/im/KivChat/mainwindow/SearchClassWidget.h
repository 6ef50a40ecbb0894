#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <QWidget>

// The class search page: a class found by its number and joined. Its search box and results are not built yet.
class KIVCHAT_EXPORT SearchClassWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit SearchClassWidget(QWidget *parent = nullptr);
};
