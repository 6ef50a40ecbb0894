#pragma once

#include "kivchat_export.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

// The bar that takes the composer's place while messages are being ticked: three painted
// circles (forward, save as files, save to the cloud disk) with their labels, and the close
// icon. Its geometry follows the width, scaled from a 713-pixel design; the hit areas and the
// host's list of items are those of the last paint (none before the first).
class KIVCHAT_EXPORT MultiSelectWidget : public QWidget
{
    Q_OBJECT
public:
    // One item of the bar: "forward", "saveas", "savetocloud" or "close", with its icon's
    // rectangle in screen coordinates.
    struct MenuItemUIInfo
    {
        QString id;
        QRect rect;
    };

    explicit MultiSelectWidget(QWidget *parent = nullptr);

    // The items of the last paint, in bar order; for the host.
    QList<MenuItemUIInfo> getMenuItemUIInfo() const { return m_menuItemInfos; }

signals:
    void closeSelectWidget();
    void batchForward();
    void batchSaveAs();
    void batchSaveTocloud();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MenuItemUIInfo> m_menuItemInfos;
    QString m_forwardText;
    QString m_saveAsText;
    QString m_saveToCloudText;
    QRect m_forwardRect;
    QRect m_saveAsRect;
    QRect m_saveToCloudRect;
    QRect m_closeRect;
    int m_iconDiameter = 48;
    int m_textSpacing = 10;
};
