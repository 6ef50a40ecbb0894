#pragma once

#include "kivchat_export.h"

#include "notices/ClusterNoticAttachItemBase.h"

// The 317 x 71 card of a document, audio file or link: the file icon with its conversion
// badge, the name and the size (a link's title and address), the upload ring or the retry
// text, the download icon while the pointer is over a card in the cloud, and the close icon
// unless the record is read-only. The download icon saves the source file (the base asks the
// service for it, then the save dialog).
class KIVCHAT_EXPORT ClusterNoticAttachFileItem : public ClusterNoticAttachItemBase
{
    Q_OBJECT
public:
    explicit ClusterNoticAttachFileItem(QWidget *parent = nullptr);
    explicit ClusterNoticAttachFileItem(QSharedPointer<ClusterNoticAttachData> data, QWidget *parent = nullptr);

    static constexpr int Width = 317;
    static constexpr int Height = 71;
    QRect cardArea() const { return contentRect; }
    QRect closeArea() const { return closeRect; }
    QRect downloadArea() const { return downloadRect; }
    QRect reuploadArea() const { return reuploadRect; }
    // "%1MB" with two decimals, or "%1KB" below one MiB.
    static QString sizeText(double bytes);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void drawUploading(QPainter *painter, const QRect &card);
    void drawUploadFail(QPainter *painter, const QRect &card);
    void drawTransitioning(QPainter *painter, const QRect &card);
    void drawTransitionFail(QPainter *painter, const QRect &card);
    void drawTransitionNotSupport(QPainter *painter, const QRect &card);
    void drawDownloadIcon(QPainter *painter, const QRect &card);
    QRect badgeRect(const QRect &card) const;
    // The pointer is over the card.
    bool isHovered() const;
    // The width of the retry text at 14 pixels.
    int retryTextWidth() const;

    QRect contentRect;
    QRect closeRect;
    QRect downloadRect;
    QRect reuploadRect;
};
