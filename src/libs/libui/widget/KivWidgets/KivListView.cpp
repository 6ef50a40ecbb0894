#include "KivListView.h"

KivListView::KivListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
}
