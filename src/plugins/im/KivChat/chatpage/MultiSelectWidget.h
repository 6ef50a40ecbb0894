#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <QWidget>

// The bar that takes the composer's place while messages are being ticked: forward, save as
// files, save to the cloud disk, close. Its buttons are not built yet; it only carries the
// requests the chat page body listens to.
class KIVCHAT_EXPORT MultiSelectWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit MultiSelectWidget(QWidget *parent = nullptr);

signals:
    void closeSelectWidget();
    void batchForward();
    void batchSaveAs();
    void batchSaveTocloud();
};
