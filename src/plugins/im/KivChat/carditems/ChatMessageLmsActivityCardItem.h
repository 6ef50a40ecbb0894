#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QPixmap>
#include <QString>

#include <string>

class FileDownloader;
class QTimer;

// An LMS activity card: title, description, a small cover and a foot line with the link's name
// and a menu icon. A click opens the link through the host (a short link expanded first).
class KIVCHAT_EXPORT ChatMessageLmsActivityCardItem : public ChatMessageItem
{
    Q_OBJECT
    Q_PROPERTY(QColor _bgColor READ getBgColor WRITE setBgColor)
public:
    ChatMessageLmsActivityCardItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageLmsActivityCardItem() override;

    void analyzeMessage() override;
    ItemType type() const override;

    QString getSenderName() const;
    QString getTitle() const { return _title; }
    // The bubble the row would have in that row rectangle.
    QRect getItemSize(const QRect &rect, const QModelIndex &index) const;
    bool hasCover() const { return !_coverPixmap.isNull(); }
    // Opens the detail page of a micro-lecture; one request at a time.
    void requestCollection(const QString &id, quint64 lid);
    bool isRequestingCollection() const { return _isRequestingCollection; }

protected:
    void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                         const QModelIndex &index) override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseDoubleClickEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index) override;
    QSize contentSize() const override;

public:
    // The menu icon's place in the card's fixed layout, before its target is enlarged.
    QRect getMoreRectRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect contentRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

private slots:
    void onCoverImageDownloaded();
    void onShowDownloadErrorMsg(int code, const QString &errorString);

private:
    void downloadCoverImg();
    void loadCoverImageFile();
    QString generatingMD5() const;
    int calculatingHeaderWidth() const;
    int calculatingDescribeWidth() const;
    int calculatingNickNameWidth() const;
    int titleHeight() const;
    int descHeight() const;
    void openLink(const QString &url, quint64 schoolId, quint64 clusterId) const;
    void messageOperationTrack(const KivEngine::ChatMsgPtr &msg, const QString &operation,
                               const QString &multiselectId) const;

    QTimer *_clickTimer = nullptr;
    bool _isRequestingCollection = false;
    QString _title;
    QString _linkDes;
    QString _linkName;
    QString _imgUrl;
    QString _linkUrl;
    FileDownloader *_coverDownloader = nullptr;
    std::string _coverFormat = "JPG";
    QPixmap _coverPixmap;
    bool _hasTwoPartDesc = false;
    QString _descSecondLine;
};
