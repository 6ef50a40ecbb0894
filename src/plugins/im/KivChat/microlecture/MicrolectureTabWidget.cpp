#include "microlecture/MicrolectureTabWidget.h"

#include <QtDebug>

MicrolectureTabWidget::MicrolectureTabWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MicrolectureTabWidget"));
}

void MicrolectureTabWidget::setCurrentTab(int tab, const QString &url)
{
    qInfo() << "micro-lecture page not built yet: tab" << tab << url;
}
