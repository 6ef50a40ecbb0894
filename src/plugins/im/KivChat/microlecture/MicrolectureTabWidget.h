#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <QString>
#include <QWidget>

// The micro-lecture page of the messages page: the user's micro-lectures and collections in
// tabs. Its tabs and pages are not built yet.
class KIVCHAT_EXPORT MicrolectureTabWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit MicrolectureTabWidget(QWidget *parent = nullptr);

    // Selects a tab and loads url in it when one is given.
    void setCurrentTab(int tab, const QString &url);

signals:
    // A draft was saved as a release.
    void completeDraftRecord(qulonglong id);
};
