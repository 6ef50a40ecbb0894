#pragma once

#include "FileNameDocument.h"
#include "messagelist/ChatMessageFileTransferItem.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>

class KivAVPlayer;
class QFontMetrics;
class QImage;

// The card of a file message: the file's icon, its name on one or two lines and a line below
// (the size, a kivdoc file's author, or the failure of the last transfer with its button); a
// video with a cover shows the cover with a play mark and its length instead. A quoted message
// sits above the card. Clicks become requests to the model; the pie shows a running transfer.
class KIVCHAT_EXPORT ChatMessageFileItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    // The text buttons of the file-like cards.
    enum class OperateButtonType : int {
        Upload = 0,
        CancelUpload = 1,
        Download = 2,
        CancelDownload = 3,
        Redownload = 4,
        Transmit = 5,
        Save = 6,
        Open = 7
    };
    struct OperateButton
    {
        explicit OperateButton(OperateButtonType type)
            : type(type)
        {
        }
        OperateButtonType type;
        QRect rect; // empty until laid out
    };
    // The kind of a file, as the host's file pickers name them.
    enum NembrixFileType : int { Image = 0, Video = 1, Document = 2, Unknown = 3 };

    ChatMessageFileItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageFileItem() override;

    void analyzeMessage() override;
    // The name's laid-out document goes when the view asks; it is laid out again when next painted.
    bool hasHeavyPart() const override;
    void unloadHeavyPart() override;
    ItemType type() const override;
    // The file as the editor pastes it, with the local file's URL when there is one.
    QMimeData *createMimeDataFromSelection() const override;
    QRect resendIconRect(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    quint64 fileId() const { return m_shareId; }
    QString fileName() const { return m_fileName; }
    quint64 fileSize() const { return quint64(qMax<qint64>(m_fileSize, 0)); }
    quint64 shareUid() const { return m_shareUid; }
    QString fileLocalPath() const { return m_localPath; }
    QString fileSuffix() const { return m_suffix; }
    // The kind set by the last icon lookup (a paint or a copy); Unknown before.
    NembrixFileType fileType() const { return NembrixFileType(m_fileType); }
    bool isKivText() const;
    bool isKivdoc() const;
    bool isKivppt() const;
    // Where the last mouse release inside the row landed; set before the base asks for the menu.
    bool mouseAtFileRect() const { return m_mouseAtFileRect; }
    bool mouseAtQuoteRect() const { return m_mouseAtQuoteRect; }
    QRect getItemSize(const QRect &rect, const QModelIndex &index);

    // The card as the last analysis sized it, the buttons it offers and the video's cover.
    QSize cardSize() const { return m_cardSize; }
    QList<OperateButtonType> buttonTypes() const;
    bool isCoverMissing() const { return m_coverMissing; }
    QPixmap cover() const { return m_cover; }
    uint videoLength() const { return m_videoLength; }
    // The icon resource of the file, by its suffix; sets fileType.
    QString suffixToImage() const;

    // The extra a forwarded copy carries: a finished transfer as it is, a running or absent one
    // as a share. msg itself is not changed.
    static QString makeShareExtra(KivEngine::ChatMsgPtr msg);
    // "mm:ss", or "hh:mm:ss" from one hour on; whole days are dropped.
    static QString formatDuration(quint64 seconds);
    static QString operateButtonTypeToString(OperateButtonType type);

    // ---- What the file-like cards (file, exam, homework) share ----
    // The message as the editor pastes it, with the local file's URL when a file is there.
    static QMimeData *fileMimeData(const KivEngine::ChatMsgPtr &msg, const QString &icon, const QString &name,
                                   qint64 size, const QString &text, const QString &localPath);
    // The request a click on the button sends.
    static int operateButtonRole(OperateButtonType type);
    // Lays the buttons out right to left from the inner rectangle's bottom-right corner.
    static void layOutButtons(QList<OperateButton> &buttons, const QFont &font, const QRect &inner);
    // The hit area of the three dots that open the menu, in the inner rectangle.
    static QRect menuButtonRect(const QRect &inner);
    // The three dots at the bottom right of the text rectangle.
    static void drawMenuDots(QPainter *painter, const QRect &text);
    // The pie of a running transfer over a plain card's icon.
    static void drawIconPie(QPainter *painter, const QRect &rect, int progress);
    // The failure line at the bottom of the text rectangle, with the first button's text.
    static void drawFailureLine(QPainter *painter, const QRect &text, const QString &failure, const QColor &pen,
                                const QList<OperateButton> &buttons, const QFont &buttonFont);

protected:
    void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;
    QSize footSize() const override;
    // The pie of a running transfer over the rectangle.
    virtual void drawProcess(QPainter *painter, const QRect &rect) const;
    // The saved-to-cloud tag under the bubble (not shown by file cards: their foot is empty).
    virtual void drawFoot(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    bool hasQuote() const;
    bool isVideoFile() const;
    bool paintsVideoCard() const;
    QRect quoteBgRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect fileRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect innerRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void calcButtons();
    void calcButtonsRect(QList<OperateButton> &buttons, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;
    const OperateButton *mouseAtButton(const QPoint &point) const;
    bool mouseAtMenuButton(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &point) const;
    // Whether a cover may be extracted from the local file (written into "isLoadCover").
    bool updateLoadCover();
    void findCover(bool mayExtract);
    bool loadCachedCover();
    void setCover(const QImage &image);
    void onPlayerLoaded();
    void onImageExtracted(const QImage &image);
    // Writes one extra key into the message and stores it.
    void saveExtra(const QString &key, const QVariant &value);
    void drawPlainCard(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                       const QRect &card) const;
    void drawVideoCard(QPainter *painter, const QRect &card) const;

    quint64 m_shareId = 0;
    QString m_fileName;
    qint64 m_fileSize = 0;
    QString m_suffix;
    quint64 m_shareUid = 0;
    quint64 m_authorUid = 0;
    bool m_isMicrolecture = false;
    bool m_mouseAtFileRect = false;
    bool m_mouseAtQuoteRect = false;
    QSize m_cardSize;
    QString m_localPath;
    bool m_isSavedToCloud = false;
    QString m_coverId;
    bool m_coverMissing = false;
    QPixmap m_cover;
    uint m_videoLength = 0;
    uint m_sourceType = 0;
    KivAVPlayer *m_player = nullptr;
    mutable int m_fileType = Unknown;
    QList<OperateButton> m_buttons;
    mutable FileNameDocument m_nameDocument;
};
