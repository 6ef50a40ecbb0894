/*
 * Turns the JSON of a voice message into a length text, a bar width and a time scale, paints the
 * row and drives playback on the shared player. Painting stores the button, track and knob shapes,
 * and the mouse handlers test the pointer against them, so input depends on the last paint. Clicks
 * and drags go through togglePlay(), which starts, pauses, seeks or takes the player over from
 * another row, while play() writes the sound to a file and connects the player's signals. The
 * player's owner decides what a stop means: a row that still owns it goes on to the next voice
 * row, so code that interrupts a playback clears the owner first.
 */
#include "ChatMessageAudioItem.h"

#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/MediaManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;
namespace Style = KivChat::RowStyle::Voice;

namespace {

// Also stands for a paused row: drawContent picks the other icon only in the Playing state.
const QString IdleIcon = QStringLiteral(":/chat/images/chat/chat_player_pause.svg");
const QString PlayingIcon = QStringLiteral(":/chat/images/chat/chat_player_ing.svg");
// A day: longer lengths come from broken or hostile content and would overflow the geometry.
constexpr qint64 LongestSeconds = 86400;

} // namespace

// The player all voice rows share, with the row that owns its playback.
class ChatMessageAudioItem::QtAudioPlayer : public KivAVPlayer
{
public:
    QtAudioPlayer(QObject *parent, const QMap<QString, QVariant> &options)
        : KivAVPlayer(parent, options)
    {
    }
    void setCurrentItem(ChatMessageAudioItem *item) { m_current = item; }
    void clearCurrentItem() { m_current = nullptr; }
    bool isCurrentItem(const ChatMessageAudioItem *item) const { return m_current == item; }

private:
    // Only compared by address, not followed. It stays set when a voice plays to its end, which is
    // how onPlayerStopped tells that from a stop forced by another row.
    ChatMessageAudioItem *m_current = nullptr;
};

namespace {

// Made at the first playback and kept for the life of the process.
ChatMessageAudioItem::QtAudioPlayer *s_player = nullptr;

} // namespace

ChatMessageAudioItem::ChatMessageAudioItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

ChatMessageAudioItem::~ChatMessageAudioItem()
{
    stopPlaying();
    // A row that played to its end stays the owner: no row made later at the same address
    // may take its place.
    if (s_player && s_player->isCurrentItem(this))
        s_player->clearCurrentItem();
}

KivAVPlayer *ChatMessageAudioItem::sharedPlayer()
{
    return s_player;
}

bool ChatMessageAudioItem::isCurrent() const
{
    return s_player && s_player->isCurrentItem(this);
}

void ChatMessageAudioItem::analyzeMessage()
{
    // Comes before the early returns, so the cached size is dropped even when the content turns
    // out to be unusable.
    invalidateSize();
    if (!m_chatMessage)
        return;
    if (!m_chatMessage->contentJson().isObject()) {
        qWarning() << "voice message content is no JSON object, local id" << m_chatMessage->localID()
                   << "length" << m_chatMessage->content().size();
        return;
    }
    const QJsonObject &content = m_chatMessage->contentJson().object();
    if (content.contains(QStringLiteral("length"))) {
        const qint64 length = content.value(QStringLiteral("length")).toVariant().toLongLong();
        // A length of -5 becomes 0, and 100000 becomes 86400, shown as "1440:00". A length of 0
        // leaves m_msPerPixel at 0, which onPositionChanged tests before it divides.
        const qint64 seconds = qBound<qint64>(0, length, LongestSeconds);
        if (seconds != length)
            qWarning() << "voice message length out of range, local id" << m_chatMessage->localID() << length;
        // Messages up to ShortSeconds share one bar width; longer ones grow with each second. The
        // same width sets the row's size and the time scale that turns knob offsets into
        // milliseconds and back.
        m_barWidth = seconds <= Style::ShortSeconds ? Style::ShortBar : int(seconds * Style::BarPerSecond);
        m_contentSize = QSize(Style::ContentBase + m_barWidth, Style::ContentHeight);
        m_duration = seconds * 1000;
        m_msPerPixel = double(m_duration / m_barWidth);
        m_durationText = formatLength(seconds);
    }
    if (content.contains(QStringLiteral("audioID")))
        m_audioId = content.value(QStringLiteral("audioID")).toString();
}

QString ChatMessageAudioItem::formatLength(qint64 seconds)
{
    // Minutes are not split into hours, and they take two digits only from a full minute on: 5
    // gives "0:05", 65 gives "01:05" and 3725 gives "62:05".
    const qint64 minutes = seconds / 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, seconds >= 60 ? 2 : 1, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ChatMessageItem::ItemType ChatMessageAudioItem::type() const
{
    return ItemType::Audio;
}

bool ChatMessageAudioItem::isPlayed() const
{
    // Read from the message's extra data at each call, with no copy kept in the row. Without a
    // message or without the flag the answer is false.
    return m_chatMessage && m_chatMessage->decodeFromExtra(QStringLiteral("IsPlayed"), false).toBool();
}

// ---- Playback ----

void ChatMessageAudioItem::stopPlaying()
{
    if (s_player) {
        // This row stops listening before the pause, so nothing the pause emits reaches its slots.
        // Clearing the owner does the same job for another row that was sounding: its
        // onPlayerStopped will not go on to the next voice.
        disconnect(s_player, nullptr, this, nullptr);
        if (s_player->isPlaying()) {
            s_player->clearCurrentItem();
            s_player->pause(true);
        }
    }
    m_knobPosition = 0;
}

void ChatMessageAudioItem::play(qint64 position)
{
    if (!m_chatMessage)
        return;
    // Marked at the first try, found or not.
    if (!isPlayed())
        ChatEngine::instance()->setAudioPlayed(m_chatMessage, true);

    const QByteArray data = MediaManager::instance().queryChatVoice(m_audioId);
    if (data.isEmpty()) {
        qWarning() << "ChatMessageAudioItem::play"
                   << "audio is not exists: " << m_audioId;
        stopPlaying();
        return;
    }
    const QString server = KivUtils::getServer2path();
    const QString folder = server.isEmpty() ? QString() : QDir(server).filePath(QStringLiteral("audiofile"));
    // A fresh profile has no such folder yet.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qInfo() << "open file failed";
        return;
    }
    // One file per user, overwritten at each playback, so the player has to be given the file and
    // load it again each time, even for the same message.
    const QString path = QStringLiteral("%1/audiofile/%2.aac").arg(server).arg(CoreEngine::instance()->myUid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qInfo() << "open file failed";
        return;
    }
    file.write(data);
    file.close();

    if (!s_player) {
        // Without a parent, the player outlives the row that happened to create it. Asynchronous
        // loading is off because the result of load() is acted on immediately below.
        s_player = new QtAudioPlayer(nullptr, {});
        s_player->setAsyncLoad(false);
    }
    s_player->setFile(path);
    if (!s_player->load()) {
        // Nothing plays: the row neither owns the player nor hears it.
        qInfo() << "voice file cannot be played, audio id" << m_audioId << "bytes" << data.size();
        s_player->clearCurrentItem();
        return;
    }
    // Ownership is set before play(), so that slots and painting that run from then on already see
    // this row as current. The connections serve one playback: onPlayerStopped and stopPlaying
    // drop them.
    s_player->setCurrentItem(this);
    connect(s_player, &KivAVPlayer::stopped, this, &ChatMessageAudioItem::onPlayerStopped);
    connect(s_player, &KivAVPlayer::positionChanged, this, &ChatMessageAudioItem::onPositionChanged);
    s_player->setStartPosition(std::min(position, m_duration));
    s_player->play();
    update();
}

void ChatMessageAudioItem::togglePlay(int area, qint64 position)
{
    // With nothing sounding, whatever was hit starts this row at the given position. The pause
    // branch below can resume a voice only because isPlaying() still holds while it is paused.
    if (!s_player || !s_player->isPlaying()) {
        play(position);
        return;
    }
    if (!s_player->isCurrentItem(this)) {
        // Another row plays: it stops (without starting a next one) and this row starts then.
        connect(s_player, &KivAVPlayer::stopped, this, [this, position]() {
            disconnect(s_player, nullptr, this, nullptr);
            play(position);
        });
        // The owner is cleared before stop(), or the other row's onPlayerStopped would take this
        // for a natural end and start the row below it. The connection above is made first so that
        // a signal emitted within stop() is not missed.
        s_player->clearCurrentItem();
        s_player->stop();
        return;
    }
    if (area == ButtonArea) {
        s_player->pause(!s_player->isPaused());
        update();
        return;
    }
    // A click on the knob without a drag changes nothing. A drag counts wherever it is released,
    // even outside every area, which is why mouseReleaseEvent resets m_dragging only after calling
    // this.
    if (!m_dragging && area != TrackArea)
        return;
    s_player->setStartPosition(0);
    s_player->seek(std::min(position, m_duration));
    if (s_player->isPaused())
        s_player->pause(false);
    update();
}

void ChatMessageAudioItem::onPlayerStopped()
{
    // play() connects anew for each playback, so a connection left over here would run the slots
    // twice next time.
    disconnect(s_player, nullptr, this, nullptr);
    m_knobPosition = 0;
    update();
    // Still the owner: the message played to its end rather than being stopped.
    if (s_player->isCurrentItem(this))
        onAudioPlayerFinished();
}

void ChatMessageAudioItem::onPositionChanged(qint64 position)
{
    // During a drag the knob follows the pointer, not the playback.
    if (m_dragging || s_player->isPaused() || m_msPerPixel <= 0)
        return;
    // At 50 ms per pixel, position 3000 puts the knob 60 pixels along. The cap keeps it on the
    // track as last painted, and an unchanged knob costs no repaint.
    const double knob = std::min(position / m_msPerPixel, m_trackPath.boundingRect().width());
    if (knob == m_knobPosition)
        return;
    m_knobPosition = knob;
    update();
}

void ChatMessageAudioItem::onAudioPlayerFinished()
{
    const QModelIndex idx = itemIndex();
    QAbstractItemModel *model = itemModel();
    if (!idx.isValid() || !model)
        return;
    // Rows of other kinds are skipped, and the search ends at the first voice row whether or not
    // it starts. As play() marks a message as played, a chain runs downwards until it meets a
    // voice already heard.
    for (QModelIndex next = model->index(idx.row() + 1, 0, idx.parent()); next.isValid();
         next = model->index(next.row() + 1, 0, idx.parent())) {
        auto *item = next.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        if (!item || item->type() != ItemType::Audio)
            continue;
        // Only the first voice row below, and only when it was never played.
        auto *voice = static_cast<ChatMessageAudioItem *>(item);
        if (!voice->isPlayed())
            voice->togglePlay(ButtonArea, 0);
        return;
    }
}

// ---- Input ----

int ChatMessageAudioItem::hitArea(const QMouseEvent *event) const
{
    // The shapes are empty before the first paint, so nothing is hit then. The knob is tested
    // before the track it lies on, or it could not be grabbed there.
    const QPoint pos = event->pos();
    if (m_buttonRect.contains(pos))
        return ButtonArea;
    if (m_knobPath.contains(pos))
        return KnobArea;
    if (m_trackPath.contains(pos))
        return TrackArea;
    return NoArea;
}

bool ChatMessageAudioItem::mousePressEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return ChatMessageItem::mousePressEvent(event, model, option, index);
}

bool ChatMessageAudioItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool handled = ChatMessageItem::mouseReleaseEvent(event, model, option, index);
    if (handled) {
        m_dragging = false;
        return true;
    }
    auto *mouse = event->type() == QEvent::MouseButtonRelease ? static_cast<QMouseEvent *>(event) : nullptr;
    if (!mouse || mouse->button() != Qt::LeftButton) {
        m_dragging = false;
        return handled;
    }
    const int area = hitArea(mouse);
    const qreal trackLeft = m_trackPath.boundingRect().left();
    // The button wins even at the end of a drag. A drag counts as at least one pixel: at 200 ms
    // per pixel, a knob pulled to 0 gives position 200.
    if (area == ButtonArea)
        togglePlay(ButtonArea, 0);
    else if (m_dragging)
        togglePlay(area, qint64(std::max(m_knobPosition, 1.0) * m_msPerPixel));
    else if (area == TrackArea)
        togglePlay(TrackArea, qint64(int(mouse->pos().x() - trackLeft) * m_msPerPixel));
    m_dragging = false;
    return true;
}

bool ChatMessageAudioItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseMove)
        return true;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const int area = hitArea(mouse);
    updateHandCursor(option.widget, area != NoArea);
    // A drag begins only on the knob with the left button held; once begun, it goes on wherever
    // the pointer moves.
    if (!m_dragging && !(area == KnobArea && (mouse->buttons() & Qt::LeftButton)))
        return true;
    m_dragging = true;
    const QRectF track = m_trackPath.boundingRect();
    // Pointer positions beyond either end stick to that end: with the track starting at x = 100, a
    // pointer at 90 gives 0.
    m_knobPosition = std::clamp<double>(int(mouse->pos().x() - track.left()), 0, track.width());
    return true;
}

// ---- Painting ----

void ChatMessageAudioItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    ChatMessageItem::drawShape(painter, option, index);
}

void ChatMessageAudioItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QRect r = shapeRect(option, index);
    QRect inner = r.adjusted(Style::Inset, Style::Inset, -Style::Inset, -Style::Inset);
    const bool playing = isCurrent() && s_player->state() == KivAVPlayer::Playing;
    m_buttonRect = QRect(inner.left(), inner.top(), Style::ButtonSide, inner.height());
    KivChat::drawCachedSvg(painter, playing ? PlayingIcon : IdleIcon, m_buttonRect);

    inner.setLeft(inner.left() + Style::ButtonAdvance);
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(Style::PixelSize);
    painter->setFont(font);
    painter->setPen(Style::Text);
    const bool elapsed = isCurrent() && s_player->position() != 0;
    painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                      elapsed ? formatLength(s_player->position() / 1000) : m_durationText);

    // Measured on the full length even while the elapsed time is shown, so the track does not
    // shift as that text changes.
    inner.setLeft(inner.left() + painter->fontMetrics().horizontalAdvance(m_durationText) + Style::TextGap);
    // Leaves a thin line in the middle: a height of 20 gives a shrink of 9 and a track 2 pixels
    // high, a height of 21 one of 3.
    const int shrink = (inner.height() - 2) / 2;
    const QRect track = inner.adjusted(0, shrink, 0, -shrink);
    m_trackPath = QPainterPath();
    m_trackPath.addRoundedRect(track, Style::TrackRadius, Style::TrackRadius);
    painter->fillPath(m_trackPath, Style::Track);

    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF knob(track.x() + m_knobPosition, track.center().y() + 0.5);
    m_knobPath = QPainterPath();
    m_knobPath.addEllipse(knob, Style::KnobRadius, Style::KnobRadius);
    painter->fillPath(m_knobPath, Style::Knob);

    // The dot lies to the right of the bubble, outside the shape rectangle.
    if (isAlignLeft() && !isPlayed()) {
        QPainterPath dot;
        dot.addEllipse(QPointF(r.right() + Style::DotGap, inner.center().y()), Style::DotRadius, Style::DotRadius);
        painter->fillPath(dot, Style::Unplayed);
    }
    painter->restore();
}
