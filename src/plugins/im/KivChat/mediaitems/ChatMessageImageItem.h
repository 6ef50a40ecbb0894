#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

class KivNetworkAccessManager;
class QNetworkReply;

// The row of a picture message: the local thumbnail fitted into at most 320 x 160 with rounded
// corners, or a placeholder while no thumbnail is on this computer; the quoted message above
// it; the pie of an upload, forward or save of a message not yet sent; the saved-to-cloud badge
// under it. A click previews the picture, a drag carries its file. The thumbnail of a picture
// sent from the cloud disk is fetched by the row itself from the web server and handed to the
// chat engine to store.
class KIVCHAT_EXPORT ChatMessageImageItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageImageItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageImageItem() override;

    void analyzeMessage() override;
    ItemType type() const override;
    // The picture for the clipboard or a drag: a copy of its file in the private picture folder
    // as a local-file URL (when the editor takes such files), the image data and the host's rich
    // form; empty data when the picture's file is missing.
    QMimeData *createMimeDataFromSelection() const override;
    // Picture transfers show their failure in the row (the faint pie): no box.
    void popupError(QWidget *parent, int errorNo) override;
    bool tellsError(int errorNo) const override;

    // The full-size picture when it is cached, else the thumbnail's file (which may not exist).
    QString filePath() const;
    // The picture's key for the engine's files (content "fileId").
    QString fileId() const { return m_fileId; }
    quint64 shareId() const { return m_shareId; }
    quint64 shareUid() const { return m_shareUid; }
    // The thumbnail's path below the web base, for a picture from the cloud disk.
    QString tumbnail() const { return m_thumbnail; }
    bool isCloudImage() const { return m_isCloudImage; }
    QString fileName() const { return m_fileName; }
    QString getFileName() const { return m_fileName; }
    // Fetches the thumbnail of a cloud picture from url, or from the web base and the extra
    // "thumbnail" when url is not valid; a picture from elsewhere asks nothing.
    void downloadTumbnail(const QUrl &url);
    // Only the thumbnail is on this computer, not the full-size picture.
    bool isThumbnail() const;
    // Where the picture is painted inside a bubble laid out for rect.
    QRect getItemSize(const QRect &rect, QModelIndex index);

    // What the last analysis found: a placeholder in place of the picture, which one, and the
    // picture as painted (fitted, and cut to the box when it is a long strip).
    bool isPlaceholder() const { return m_isPlaceholder; }
    QString placeholderPicture() const { return m_placeholderPicture; }
    QPixmap picture() const { return m_picture; }

protected:
    void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                         const QModelIndex &index) override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;
    QSize footSize() const override;
    // The pie of a running or failed transfer over the picture.
    virtual void drawProcess(QPainter *painter, const QRect &rect) const;
    // The saved-to-cloud badge under the bubble.
    virtual void drawFoot(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void startDrag(QWidget *widget);
    QRect quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect imageRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

private slots:
    void onDownloadThumbnail(QNetworkReply *reply);

private:
    bool hasQuote() const;
    bool showsBadge() const;
    void showPlaceholder();
    // Fits the thumbnail's picture by the size rule; sets the picture and the content size.
    void fitPicture(const QPixmap &picture);
    // The picture drawn unscaled into r: centred and cut when larger, at the top-left otherwise.
    void drawPictureIn(QPainter *painter, const QRect &r) const;
    // A failed download: the engine hears of it unless the row was only filling an empty file.
    void failDownload(const char *why);

    quint64 m_shareId = 0;
    quint64 m_shareUid = 0;
    QString m_fileId;
    QString m_thumbnail;
    bool m_isCloudImage = false;
    QPixmap m_picture;
    QSize m_contentSize;
    bool m_isSavedToCloud = false;
    QString m_fileName;
    bool m_isPlaceholder = false;
    QPoint m_pressPos;
    bool m_isEmptyThumbnail = false;
    bool m_pressedInside = false;
    QString m_placeholderPicture;
    KivNetworkAccessManager *m_manager = nullptr;
    int m_redirects = 0; // of the thumbnail being fetched
};
