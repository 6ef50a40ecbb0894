/*
 * Resolves a sticker message to picture bytes and shows them through a movie, with a placeholder
 * for as long as that movie is not valid. A sticker the emotion manager already holds is loaded
 * during construction; otherwise a download is requested and the row is filled in when a matching
 * item arrives. Both ways end in loadRecord(), which checks the picture's limits before handing
 * frames to the movie. Size and painting both depend on the movie's validity, so a late arrival
 * has to invalidate the size as well as repaint.
 */
#include "ChatMessageEmotionItem.h"

#include "common/PeerPicture.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "mediaitems/StickerMovie.h"

#include <KivWidgets/EmotionManager.h>

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QWidget>
#include <QtDebug>

using namespace KivEngine;
namespace Style = KivChat::RowStyle::Sticker;

namespace {

const QString Placeholder = QStringLiteral(":/chat/images/chat/image_default.svg");

} // namespace

ChatMessageEmotionItem::ChatMessageEmotionItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_movie(new StickerMovie(this))
{
    // An animation loops without end; each new frame repaints the row.
    connect(m_movie, &StickerMovie::frameChanged, this, &ChatMessageEmotionItem::update, Qt::QueuedConnection);
    // Comes last because a stored sticker is loaded into m_movie, and may start animating, within
    // this call.
    analyzeMessage();
}

ChatMessageEmotionItem::~ChatMessageEmotionItem()
{
    m_movie->stop();
    m_record.reset();
}

ChatMessageItem::ItemType ChatMessageEmotionItem::type() const
{
    return ItemType::Emotion;
}

void ChatMessageEmotionItem::analyzeMessage()
{
    if (!m_chatMessage || !checkJsonContent())
        return;
    const PEmotionItem parsed = EmotionItem::fromJsonObject(m_chatMessage->contentJson().object());
    if (!parsed) {
        qWarning() << "sticker message describes no sticker, local id" << m_chatMessage->localID();
        return;
    }
    // Kept even when the sticker is not stored yet, since onDownloadEmotionItemFinished recognises
    // its item by these two ids.
    m_pkgId = parsed->pkgId();
    m_id = parsed->id();
    EmotionManager *manager = EmotionManager::instance();
    PEmotionItem stored;
    manager->queryEmotionItem(m_pkgId, m_id, stored);
    if (stored) {
        m_record = stored;
        loadRecord();
        return;
    }
    m_waiting = true;
    // Connected before the request, so an early answer is not missed. Being queued, the slot runs
    // from the event loop and not inside this call.
    connect(manager, &EmotionManager::downloadEmotionItemFinished, this,
            &ChatMessageEmotionItem::onDownloadEmotionItemFinished, Qt::QueuedConnection);
    manager->downloadEmotionItem(parsed);
}

void ChatMessageEmotionItem::onDownloadEmotionItemFinished(PEmotionItem item)
{
    // The signal reaches every waiting row, so both ids must match. A null item leaves this row
    // connected and waiting, with its placeholder.
    if (!item || item->pkgId() != m_pkgId || item->id() != m_id)
        return;
    // This row is filled in: later downloads of the same sticker are other rows' business.
    disconnect(EmotionManager::instance(), &EmotionManager::downloadEmotionItemFinished, this,
               &ChatMessageEmotionItem::onDownloadEmotionItemFinished);
    m_waiting = false;
    m_record = item;
    m_movie->stop();
    loadRecord();
    invalidateSize();
    update();
}

void ChatMessageEmotionItem::loadRecord()
{
    QIODevice *device = m_record ? m_record->data() : nullptr;
    if (!device || device->size() < 1)
        return;
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) {
        qWarning() << "open failed";
        return;
    }
    // The device belongs to the record and may have been read before, so it is rewound first, and
    // again afterwards for the next reader.
    device->seek(0);
    const QByteArray bytes = device->readAll();
    device->seek(0);
    // The sticker came from another person: its header may claim a picture of gigabytes.
    if (!KivChat::isPeerPictureWithinLimit(bytes))
        return;
    // The frames every row of these bytes shares; this row's movie only says which it shows.
    std::shared_ptr<StickerFrames> frames = StickerFrames::of(bytes);
    // Without frames the size is QSize(), whose sides of -1 pass the limit, and the movie receives
    // a null pointer. Oversized frames end the same way; the reset drops only this row's reference
    // to them.
    const QSize frame = frames ? frames->frameSize() : QSize();
    if (frame.width() > Style::LargestFrame || frame.height() > Style::LargestFrame) {
        qInfo() << "sticker frame too large:" << frame.width() << "x" << frame.height();
        frames.reset();
    }
    m_movie->setFrames(std::move(frames));
    if (m_movie->frameCount() >= 2)
        m_movie->start();
}

bool ChatMessageEmotionItem::showsSticker() const
{
    return m_movie->isValid();
}

bool ChatMessageEmotionItem::isAnimating() const
{
    // False for a paused animation too, as QMovie keeps Paused apart from Running.
    return m_movie->state() == QMovie::Running;
}

void ChatMessageEmotionItem::setMoviePlaying(bool playing)
{
    // Placeholders and single-frame stickers have nothing to pause; loadRecord() never starts them
    // either.
    if (!m_movie || !m_movie->isValid() || m_movie->frameCount() <= 1)
        return;
    m_movie->setPaused(!playing);
}

QSize ChatMessageEmotionItem::contentSize() const
{
    // One of two fixed sizes, whatever the dimensions of the sticker's own frames.
    return m_movie->isValid() ? Style::Content : Style::Placeholder;
}

void ChatMessageEmotionItem::drawShape(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // A sticker has no bubble.
}

void ChatMessageEmotionItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const QRect r = shapeRect(option, index);
    painter->save();
    if (m_movie->isValid()) {
        // A 120 x 120 rectangle at a ratio of 1.5 asks for a frame of 180 x 180 pixels, and
        // dividing by the ratio draws it at 120 x 120 again. A frame returned smaller than asked
        // keeps its proportions and sits at the top left.
        const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : painter->device()->devicePixelRatioF();
        // Scaled once per frame and size for every row of the sticker; drawn at the pixmap's own
        // size in device pixels, without touching the shared pixmap.
        const QPixmap frame = m_movie->currentFrame(r.size() * dpr);
        painter->drawPixmap(QRectF(QPointF(r.topLeft()), QSizeF(frame.size()) / dpr), frame, QRectF(frame.rect()));
    } else {
        KivChat::drawCachedSvg(painter, Placeholder, r);
    }
    painter->restore();
}
