/*
 * Shows a sticker as a still picture and plays its GIF while the mouse is over it. The label
 * covers the whole cell, so its events are caught by eventFilter(): Enter starts the movie, Leave
 * stops it and restores the still, and a left release emits clicked(). m_hovered and
 * m_framesThisRun together decide whether a finished movie runs again. A null item gives a blank
 * cell that never animates but still reports clicks.
 */
#include "EmotionItemWidget.h"

#include <KivUtils/KivSettings.h>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>

const QString EmotionItemWidget::LabelStyle =
    QStringLiteral("QLabel{background:transparent;border:none;padding:8px;border-radius:3px;}"
                   "QLabel:hover{background:#ECECEC;}");

EmotionItemWidget::EmotionItemWidget(const PEmotionItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    setFixedSize(CellSize, CellSize);
    m_label = new QLabel(this);
    m_label->setFixedSize(CellSize, CellSize);
    m_label->installEventFilter(this);
    if (m_item) {
        // The label must exist by now, since scaledForLabel() asks it for the pixel ratio.
        m_still = scaledForLabel(m_item->image());
        const auto names = m_item->names();
        const bool chinese = KivSettings::instance()->getUiLocaleLang().language() == QLocale::Chinese;
        m_label->setToolTip(names.value(chinese ? QLocale::Chinese : QLocale::English));
    }
    showStill();
}

QPixmap EmotionItemWidget::scaledForLabel(const QPixmap &picture) const
{
    if (picture.isNull())
        return QPixmap();
    // At a ratio of 2 the picture is scaled to twice PictureSize in pixels and then marked with
    // that ratio, so it is drawn at the same size but sharper.
    const qreal ratio = m_label->devicePixelRatioF();
    QPixmap scaled =
        picture.scaled(QSize(PictureSize, PictureSize) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

void EmotionItemWidget::showStill()
{
    m_label->setPixmap(m_still);
}

bool EmotionItemWidget::isAnimating() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

void EmotionItemWidget::startAnimation()
{
    if (!m_item)
        return;
    // The movie is created on the first hover and kept for later ones, so cells never hovered do
    // not open their file.
    if (!m_movie) {
        m_movie = new QMovie(m_item->filePath(), "gif", this);
        // It loops while the mouse stays, from the next turn: a file that ends at once (no
        // frames, or one) restarting itself on the spot would never return.
        connect(m_movie, &QMovie::finished, this, [this]() {
            if (m_hovered && m_framesThisRun > 1)
                QMetaObject::invokeMethod(this, [this]() { runAnimation(); }, Qt::QueuedConnection);
        });
        connect(m_movie, &QMovie::frameChanged, this, [this]() {
            ++m_framesThisRun;
            m_label->setPixmap(scaledForLabel(m_movie->currentPixmap()));
        });
    }
    runAnimation();
}

void EmotionItemWidget::runAnimation()
{
    // Checked again here because the queued restart runs a turn later: the mouse may have left, or
    // a new hover may already have started the movie.
    if (!m_hovered || !m_movie || !m_movie->isValid() || m_movie->state() != QMovie::NotRunning)
        return;
    // Reset before start(), which can deliver the first frame before it returns; resetting
    // afterwards would lose that frame from the count.
    m_framesThisRun = 0;
    m_movie->start();
}

bool EmotionItemWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label) {
        switch (event->type()) {
        case QEvent::Enter:
            m_hovered = true;
            startAnimation();
            break;
        case QEvent::Leave:
            // Cleared first, so a restart already queued finds it false and does nothing. The
            // still is set after stop(), replacing the last movie frame.
            m_hovered = false;
            if (m_movie)
                m_movie->stop();
            showStill();
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The label keeps receiving the mouse while the button is held, so a release may lie
            // outside it; dragging off the cell cancels the click.
            if (mouse->button() == Qt::LeftButton && m_label->rect().contains(mouse->pos()))
                emit clicked(m_item);
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
