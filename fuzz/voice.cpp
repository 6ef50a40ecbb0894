// A voice message with the voice data the server delivered: the row is built, painted and
// played through (its button, its track, its knob dragged, the clock moved), so that the data
// reaches the file it is written to and the player that reads it. The header fields "ticks" (how
// many steps the clock moves, each "step" milliseconds) and "seek" (where on the track, 0 to
// 100 per cent) steer the playback.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivChat/mediaitems/ChatMessageAudioItem.h>

#include <QMouseEvent>
#include <QPainter>

#include <memory>

using namespace KivEngine;

namespace {

QStyleOptionViewItem optionFor(ChatMessageItem *row, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 0);
    option.rect.setHeight(qMin(row->sizeHint(option, index).height(), 2000));
    return option;
}

void send(ChatMessageItem *row, FuzzHost::RowsModel &model, const QModelIndex &index, QEvent::Type type,
          const QPointF &pos, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, button, held, Qt::NoModifier);
    row->processEvent(&event, &model, optionFor(row, index), index);
}

void paint(ChatMessageItem *row, const QModelIndex &index)
{
    const QStyleOptionViewItem option = optionFor(row, index);
    QImage image(option.rect.size().boundedTo(QSize(600, 2000)), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    row->paint(&painter, option, index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::QuotingInput input(data, size);
    const FuzzInput::Section &header = input.header();
    FuzzHost::RowsModel model;
    const QModelIndex index = model.addRow(header.number("showname", 0) != 0);
    {
        auto row = std::make_unique<ChatMessageAudioItem>(input.msg, &model);
        FuzzHost::sizeAndPaint(row.get(), index);
        paint(row.get(), index);
        KIV_FUZZ_CHECK(row->durationText().isEmpty() || row->barWidth() > 0);

        send(row.get(), model, index, QEvent::MouseButtonRelease, QRectF(row->buttonArea()).center(), Qt::NoButton);
        const int ticks = int(qBound<qint64>(0, header.number("ticks", 3), 20));
        const qint64 step = qBound<qint64>(0, header.number("step", 700), 100000);
        for (int i = 0; i < ticks; ++i) {
            KivAVPlayer::advanceClock(step);
            paint(row.get(), index);
            if (KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer()) {
                KIV_FUZZ_CHECK(player->position() >= 0);
                KIV_FUZZ_CHECK(player->duration() < 0 || player->position() <= player->duration());
            }
        }
        const QRectF track = row->trackArea();
        const double share = qBound<qint64>(0, header.number("seek", 50), 100) / 100.0;
        const QPointF at(track.left() + track.width() * share, track.center().y());
        send(row.get(), model, index, QEvent::MouseButtonRelease, at, Qt::NoButton);
        send(row.get(), model, index, QEvent::MouseMove, row->knobArea().center(), Qt::LeftButton);
        send(row.get(), model, index, QEvent::MouseMove, at, Qt::LeftButton);
        KIV_FUZZ_CHECK(row->knobPosition() >= 0 && row->knobPosition() <= qMax(0.0, track.width()));
        send(row.get(), model, index, QEvent::MouseButtonRelease, at, Qt::NoButton);
        KivAVPlayer::advanceClock(step);
        paint(row.get(), index);
        send(row.get(), model, index, QEvent::MouseButtonRelease, QRectF(row->buttonArea()).center(), Qt::NoButton);
    }
    // The row is gone: whatever it played is paused, and the clock moves it no more.
    if (KivAVPlayer *player = ChatMessageAudioItem::sharedPlayer())
        KIV_FUZZ_CHECK(player->state() != KivAVPlayer::Playing);
    FuzzHost::finishInput();
    return 0;
}
