#include "ChatMessageMoreItem.h"

#include "common/RowStyle.h"
#include "messagelist/ChatItemModelRole.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

using namespace KivChat::RowStyle;

namespace {

constexpr int PageSize = 30; // messages asked for by one click

QFont textFont(QFont font)
{
    font.setPixelSize(FlatPixelSize);
    return font;
}

} // namespace

ChatMessageMoreItem::ChatMessageMoreItem(QAbstractListModel *model)
    : ChatMessageItem(model)
    , m_text(tr("ID_showmore"))
{
}

ChatMessageItem::ItemType ChatMessageMoreItem::type() const
{
    return ItemType::More;
}

QMargins ChatMessageMoreItem::margins() const
{
    return LineMargins;
}

void ChatMessageMoreItem::startLoading()
{
    if (!m_movie) {
        m_movie = new QMovie(QStringLiteral(":/chat/images/chat/loading.gif"), QByteArray(), this);
        // Round again on the next turn, while loading: a picture that cannot be read finishes as
        // it starts.
        connect(
            m_movie, &QMovie::finished, this,
            [this]() {
                if (m_isLoading && m_movie->isValid())
                    m_movie->start();
            },
            Qt::QueuedConnection);
        connect(m_movie, &QMovie::frameChanged, this, &ChatMessageMoreItem::update, Qt::QueuedConnection);
    }
    m_isLoading = true;
    // Without its picture the row still loads; it shows its text meanwhile.
    if (m_movie->isValid() && m_movie->state() != QMovie::Running)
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
    Q_UNUSED(index)
    const QRect line = flatLineRect(option);
    painter->save();
    if (!m_isLoading || !m_movie->isValid()) {
        painter->setFont(textFont(painter->font()));
        painter->setPen(MoreText);
        painter->drawText(line, Qt::AlignCenter, m_text);
    } else {
        // While loading the animation stands in the text's place, in a strip as high as the line.
        const QRect strip = line.adjusted((line.width() - SpinnerWidth) / 2, 0, (SpinnerWidth - line.width()) / 2, 0);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawPixmap(strip, m_movie->currentPixmap());
    }
    painter->restore();
}

QSize ChatMessageMoreItem::contentSize() const
{
    const QFontMetrics fm(textFont(QFont()));
    return QSize(fm.horizontalAdvance(m_text) + LineAllowance, fm.height());
}

bool ChatMessageMoreItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *mouse = dynamic_cast<const QMouseEvent *>(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return ChatMessageItem::mouseReleaseEvent(event, model, option, index);
    // The model starts no second load while one runs, so the row need not check.
    if (model && textRect(option, index).contains(mouse->pos()))
        model->setData(index, PageSize, ChatItemModelRole::ShowMoreRole);
    return true;
}

bool ChatMessageMoreItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    Q_UNUSED(model)
    const auto *mouse = dynamic_cast<const QMouseEvent *>(event);
    const bool onText = !isLoading() && mouse && textRect(option, index).contains(mouse->pos());
    updateHandCursor(option.widget, onText);
    return true;
}

QRect ChatMessageMoreItem::textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    // The whole line the text is drawn in, as wide as the text.
    const QRect line = flatLineRect(option);
    const int w = QFontMetrics(textFont(option.font)).horizontalAdvance(m_text);
    return line.adjusted((line.width() - w) / 2, 0, (w - line.width()) / 2, 0);
}
