#pragma once

#include "kivwidgets_export.h"

#include <QListView>

// The kit's list view: frameless, so that the view and its viewport share one coordinate
// system.
class KIVWIDGETS_EXPORT KivListView : public QListView
{
    Q_OBJECT
public:
    explicit KivListView(QWidget *parent = nullptr);
};
