#include "ChatMessageMoreItem.h"

#include "messagelist/ChatItemModelRole.h"

#include <QAbstractItemModel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

namespace {

constexpr int SpinnerSize = 16;

} // namespace

ChatMessageMoreItem::ChatMessageMoreItem(QAbstractListModel *model)
    : ChatMessageItem(model)
{
    m_text = tr("ID_showmore");
}

ChatMessageItem::ItemType ChatMessageMoreItem::type() const
{
    return ItemType::More;
}

QMargins ChatMessageMoreItem::margins() const
{
    return KivChat::RowStyle::LineMargins;
}

void ChatMessageMoreItem::startLoading()
{
    if (!m_movie) {
        m_movie = new QMovie(QStringLiteral(":/chat/images/chat/loading.gif"), QByteArray(), this);
        connect(m_movie, &QMovie::finished, m_movie, &QMovie::start);
        connect(m_movie, &QMovie::frameChanged, this, &ChatMessageMoreItem::update, Qt::QueuedConnection);
    }
    m_isLoading = true;
    if (m_movie->state() != QMovie::Running)
        m_movie->start();
    update();
}

void ChatMessageMoreItem::stopLoading()
{
    if (!m_isLoading)
        return;
    m_isLoading = false;
    m_movie->stop();
    update();
}

bool ChatMessageMoreItem::isLoading() const
{
    return m_isLoading;
}

void ChatMessageMoreItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!m_isLoading || !m_movie->isValid()) {
        drawPlaceholder(painter, option, index, m_text);
        return;
    }
    // While loading the spinner stands in the text's place.
    const QRect a = availableRect(option);
    const QRect spinner(a.center().x() - SpinnerSize / 2, a.center().y() - SpinnerSize / 2, SpinnerSize, SpinnerSize);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(spinner, m_movie->currentPixmap());
    painter->restore();
}

QSize ChatMessageMoreItem::contentSize() const
{
    return placeholderSize(m_text);
}

bool ChatMessageMoreItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse || mouse->button() != Qt::LeftButton || !model || !option.rect.contains(mouse->pos()))
        return false;
    model->setData(index, QVariant(), ChatItemModelRole::ShowMoreRole);
    return true;
}
