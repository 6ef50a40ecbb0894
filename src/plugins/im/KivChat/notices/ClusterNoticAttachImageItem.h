#pragma once

#include "kivchat_export.h"

#include "notices/ClusterNoticAttachItemBase.h"

// The 103 x 103 tile of an image or video attachment: the 96 x 96 picture with its status
// veil, moderation, missing-file and play marks, and the close icon over its corner unless the
// record is read-only.
class KIVCHAT_EXPORT ClusterNoticAttachImageItem : public ClusterNoticAttachItemBase
{
    Q_OBJECT
public:
    explicit ClusterNoticAttachImageItem(QWidget *parent = nullptr);

    static constexpr int Side = 103;
    static constexpr int Tile = 96;
    QRect closeArea() const { return closeRect; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void drawUploading(QPainter *painter, const QRect &tile);
    void drawUploadFail(QPainter *painter, const QRect &tile);
    void drawTransitioning(QPainter *painter, const QRect &tile);
    void drawTransitionFail(QPainter *painter, const QRect &tile);
    void drawProcessStatusFunc(QPainter *painter, const QRect &tile, const QString &icon, const QString &text);
    void drawVideoPlayIcon(QPainter *painter, const QRect &tile);
    void drawModeration(QPainter *painter, const QRect &tile);
    void drawFileDelIcon(QPainter *painter, const QRect &tile);
    void drawNoAliasImage(QPainter *painter, const QRect &tile);
    void drawMark(QPainter *painter, const QRect &tile, const QString &resource);

    QRect closeRect{89, 1, 14, 14};
};
