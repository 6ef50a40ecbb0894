#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QString>

class KivAVPlayer;
class QMouseEvent;

// A voice message: a play button, the length (the elapsed time while it plays), a track whose
// length grows with the message's and a knob on it, and a red dot beside another person's
// message never played. Every voice row shares one player, so one message sounds at a time;
// one that plays to its end starts the next voice row below when that one was never played.
class KIVCHAT_EXPORT ChatMessageAudioItem : public ChatMessageItem
{
    Q_OBJECT
public:
    class QtAudioPlayer;

    ChatMessageAudioItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    // Pauses whatever the shared player plays.
    ~ChatMessageAudioItem() override;

    void analyzeMessage() override;
    ItemType type() const override;

    // Pauses the voice message that sounds, whichever row started it, and puts this row's knob
    // back to the start.
    void stopPlaying() override;

    QString durationText() const { return m_durationText; }
    QString audioId() const { return m_audioId; }
    int barWidth() const { return m_barWidth; }
    qint64 duration() const { return m_duration; }
    double msPerPixel() const { return m_msPerPixel; }
    double knobPosition() const { return m_knobPosition; }
    // Where the last paint put the button, the track and the knob.
    QRect buttonArea() const { return m_buttonRect; }
    QRectF trackArea() const { return m_trackPath.boundingRect(); }
    QRectF knobArea() const { return m_knobPath.boundingRect(); }
    // Whether this row owns the shared playback.
    bool isCurrent() const;
    // The player every voice row shares; null until the first playback.
    static KivAVPlayer *sharedPlayer();

protected:
    void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                         const QModelIndex &index) override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override { return m_contentSize; }

private slots:
    // The playback of this row ended by itself: the next voice row may start.
    void onAudioPlayerFinished();

private:
    enum Area : int { NoArea = 0, ButtonArea = 1, KnobArea = 2, TrackArea = 3 };

    void play(qint64 position);
    void togglePlay(int area, qint64 position);
    int hitArea(const QMouseEvent *event) const;
    void onPlayerStopped();
    void onPositionChanged(qint64 position);
    bool isPlayed() const;
    // "m:ss", or "mm:ss" from a minute on.
    static QString formatLength(qint64 seconds);

    QSize m_contentSize;
    QString m_durationText;
    QString m_audioId;
    double m_msPerPixel = 0;
    double m_knobPosition = 0;
    int m_barWidth = 0;
    qint64 m_duration = 0;
    bool m_dragging = false;
    // Where the last paint put the knob, the track and the button.
    mutable QPainterPath m_knobPath;
    mutable QPainterPath m_trackPath;
    mutable QRect m_buttonRect;
};
