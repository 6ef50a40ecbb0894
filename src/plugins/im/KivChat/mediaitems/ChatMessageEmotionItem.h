#pragma once

#include "messagelist/ChatMessageItem.h"

#include <KivWidgets/EmotionItem.h>

class StickerMovie;

// A sticker: its animation in a square without a bubble, or a placeholder while the sticker is
// not on this computer (it is downloaded then and the row fills itself in). An animation runs
// only while its row is in view (setMoviePlaying); its frames are decoded once for every row
// that shows the sticker at that size (StickerFrames).
class KIVCHAT_EXPORT ChatMessageEmotionItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageEmotionItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageEmotionItem() override;

    void analyzeMessage() override;
    ItemType type() const override;

    // Pauses or resumes an animated sticker (one of more than one frame); nothing otherwise.
    void setMoviePlaying(bool playing) override;

    // What the row shows: the sticker's movie once its picture is loaded, else the placeholder.
    bool showsSticker() const;
    bool isAnimating() const;
    const StickerMovie *movie() const { return m_movie; }
    // Whether the row waits for its sticker's download.
    bool isWaitingForDownload() const { return m_waiting; }

signals:
    void downloadFinished(int pkgID, int id);

protected slots:
    void onDownloadEmotionItemFinished(PEmotionItem item);

protected:
    void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    void loadRecord();

    StickerMovie *m_movie = nullptr;
    int m_pkgId = -1;
    int m_id = -1;
    PEmotionItem m_record;
    bool m_waiting = false;
};
