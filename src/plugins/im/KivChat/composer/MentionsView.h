#pragma once

#include "kivchat_export.h"

#include <QListView>

// The list of the mention pop-up: scrolled by pixels, no horizontal bar, rows that show the
// pointer over them.
class KIVCHAT_EXPORT MentionsView : public QListView
{
    Q_OBJECT
public:
    explicit MentionsView(QWidget *parent = nullptr);
};
