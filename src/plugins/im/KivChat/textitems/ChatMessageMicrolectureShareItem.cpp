/*
 * Shows a shared micro-lecture as a card of cover, title and author, and opens its detail page on
 * a click. analyzeMessage decodes the message, loads the cover and picks the height of the text
 * band; contentSize, drawContent and opensRect work from the result, so the band has to be settled
 * before the row is measured. The static helpers loadCover, drawCover and drawTwoLines keep no row
 * state, and the invitation card draws with them too. A click travels through openMicrolecture to
 * a signal on ImSignalObject.
 */
#include "ChatMessageMicrolectureShareItem.h"

#include "common/RowPictures.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>

#include <QCursor>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtDebug>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::Microlecture;

namespace {

// Used both to measure the lines and to draw them in drawTwoLines; the two must match or the text
// would break at different places. A word wider than the line may be split anywhere.
QTextOption titleOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

} // namespace

// The band starts at its short height, so contentSize is usable even when analyzeMessage returns
// early for a null message.
ChatMessageMicrolectureShareItem::ChatMessageMicrolectureShareItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_textBandHeight(Style::TextBand)
{
    analyzeMessage();
}

void ChatMessageMicrolectureShareItem::analyzeMessage()
{
    invalidateSize();
    if (!m_chatMessage)
        return;
    checkJsonContent();
    const ChatMsg &msg = *m_chatMessage;
    m_collectionId = msg.decodeFromContent(QStringLiteral("collectionId"), 0).toULongLong();
    m_lectureId = msg.decodeFromContent(QStringLiteral("lectureId"), 0).toULongLong();
    m_isCollection = msg.decodeFromContent(QStringLiteral("isCollection"), false).toBool();
    m_authorUid = msg.decodeFromContent(QStringLiteral("authorUid"), 0).toULongLong();
    m_title = msg.decodeFromContent(QStringLiteral("title"), QString()).toString();

    QFont titleFont;
    titleFont.setPixelSize(Style::TitlePixelSize);
    // The title is measured here, not in painting, because the row's height depends on it. A title
    // exactly OneLineTitleWidth wide still gets the short band; one pixel more gets the long one.
    m_textBandHeight = QFontMetrics(titleFont).boundingRect(m_title).width() > Style::OneLineTitleWidth
        ? Style::LongTextBand
        : Style::TextBand;

    m_cover = loadCover(msg);
    // An author the contacts engine cannot supply leaves the name as it was.
    if (const UserInfoPtr author = ContactsEngine::instance()->userInfo(m_authorUid, 0))
        m_authorName = author->displayName;
}

ChatMessageItem::ItemType ChatMessageMicrolectureShareItem::type() const
{
    return ItemType::MicrolectureShare;
}

QSize ChatMessageMicrolectureShareItem::contentSize() const
{
    return QSize(Style::CardWidth, m_textBandHeight + Style::CoverHeight);
}

// Every failure (no uuid, no thumbnail file, an image that cannot be read) gives a null pixmap,
// for which drawCover paints the built-in picture.
QPixmap ChatMessageMicrolectureShareItem::loadCover(const ChatMsg &msg)
{
    const QString uuid = msg.decodeFromExtra(QStringLiteral("uuid"), QString()).toString();
    if (uuid.isEmpty())
        return QPixmap();
    const QString path = ChatEngine::instance()->thumbnailPath(uuid);
    if (!QFileInfo(path).isFile())
        return QPixmap();
    // The cover comes from the sender: decoded at most at twice the card's size.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked before read(), so the scaling can be part of the decoding instead of
    // following a full-size decode.
    const QSize size = reader.size();
    const QSize limit = Style::CoverLimit;
    // Scaled down only, with proportions kept: were the limit 400 by 300, a 1600 by 900 picture
    // would be read at 400 by 225, and a 200 by 100 one left as it is.
    if (size.isValid() && (size.width() > limit.width() || size.height() > limit.height()))
        reader.setScaledSize(size.scaled(limit, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning() << "image load fail";
        return QPixmap();
    }
    return QPixmap::fromImage(image);
}

QPixmap ChatMessageMicrolectureShareItem::collectionTagPixmap(qreal devicePixelRatio)
{
    // Built on the first call, at that call's pixel ratio and in the language then set, and reused
    // afterwards.
    static const QPixmap tag = [devicePixelRatio]() {
        const QString text = tr("ID_ChatMessageMicrolectureShare_Collection");
        QFont font;
        font.setPixelSize(qMax(1, int(Style::TagPixelSize * devicePixelRatio)));
        QSize size = QFontMetrics(font).boundingRect(text).size();
        size.rwidth() += Style::TagPadding;
        // At least one pixel each way, as a painter cannot open on an empty image.
        QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(image.rect()), Style::TagRadius, Style::TagRadius);
        painter.setClipPath(clip);
        painter.fillRect(image.rect(), Style::Tag);
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        painter.end();
        QPixmap pixmap = QPixmap::fromImage(image);
        // The image was drawn in device pixels; the ratio set here tells the painter its logical
        // size.
        pixmap.setDevicePixelRatio(devicePixelRatio);
        return pixmap;
    }();
    return tag;
}

// Painted from the bottom up: cover, tag, play mark. A loaded cover is scaled to fill the
// rectangle. The caller sets any clip for rounded corners.
void ChatMessageMicrolectureShareItem::drawCover(QPainter *painter, const QRect &cover, const QPixmap &pixmap, bool tag)
{
    if (pixmap.isNull())
        KivChat::renderSvg(painter, QStringLiteral(":/chat/images/chat/microlecture_cover.svg"), cover);
    else
        painter->drawPixmap(cover, pixmap);
    if (tag) {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap label = collectionTagPixmap(dpr);
        // Back to logical pixels by the label's own ratio, not the painter's, as the label is a
        // shared one: 90 device pixels at 1.5 give 60.
        const int w = int(label.width() / label.devicePixelRatio());
        const int h = int(label.height() / label.devicePixelRatio());
        painter->drawPixmap(QRect(cover.right() - w - Style::TagInset, cover.top() + Style::TagInset, w, h), label);
    }
    const int side = Style::PlayMark;
    // Centred on the cover: a mark of 40 in a width of 300 starts 130 from the left.
    KivChat::drawCachedSvg(painter, QStringLiteral(":/chat/images/chat/microlecture_player.svg"),
                           QRect(cover.left() + (cover.width() - side) / 2, cover.top() + (cover.height() - side) / 2,
                                 side, side));
}

// Uses the painter's current font, so the caller sets it first. The first line is kept as laid out
// and everything after it is elided to one more line. With equal-width letters and room for ten,
// "alpha beta gamma delta" keeps "alpha beta" and shortens the rest to "gamma del…". A text that
// fits on one line passes unchanged.
void ChatMessageMicrolectureShareItem::drawTwoLines(QPainter *painter, const QRect &rect, const QString &text)
{
    const QTextOption option = titleOption();
    QTextLayout layout(text, painter->font());
    layout.setTextOption(option);
    layout.beginLayout();
    QString shown;
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        // The width decides where the line ends, so it is set before the length is read and the
        // second line created.
        first.setLineWidth(rect.width());
        shown = text.mid(first.textStart(), first.textLength());
        QTextLine second = layout.createLine();
        if (second.isValid())
            shown += painter->fontMetrics().elidedText(text.mid(second.textStart()), Qt::ElideRight, rect.width());
    }
    layout.endLayout();
    // Drawn as one string; the same font, width and option make it wrap again after the first
    // line.
    painter->drawText(QRectF(rect), shown, option);
}

void ChatMessageMicrolectureShareItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    const QRect rect = shapeRect(option, index);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, Style::Radius, Style::Radius);
    painter->setClipPath(clip);

    drawCover(painter, rect.adjusted(0, 0, 0, -m_textBandHeight), m_cover, m_isCollection);

    painter->setPen(Style::Title);
    painter->setFont(pixelFont(painter->font(), Style::TitlePixelSize));
    // The title's area starts below the cover and stops AuthorFoot above the card's bottom, clear
    // of the author.
    drawTwoLines(painter,
                 rect.adjusted(Style::TextInset, rect.height() - m_textBandHeight, -Style::TextInset,
                               -Style::AuthorFoot),
                 m_title);

    const QRect author = rect.adjusted(Style::TextInset, rect.height() - Style::AuthorRow, -Style::TextInset, 0);
    const int side = Style::Avatar;
    // The avatar is asked for at each painting, not stored in the row, and cut to a circle at the
    // painter's pixel ratio.
    const QPixmap avatar =
        KivChat::RowPictures::shapedPicture(AvatarManager::instance()->getUserAvatar(m_authorUid),
                                            KivChat::RowPictures::Shape::Circle, QSize(side, side),
                                            KivChat::RowPictures::pixelRatioOf(painter));
    painter->drawPixmap(QRect(author.left(), author.top() + (author.height() - side) / 2, side, side), avatar);
    painter->setPen(Style::Author);
    painter->setFont(pixelFont(painter->font(), Style::AuthorPixelSize));
    // The indent leaves room for the avatar; the name is elided to the width that remains.
    const QRect name = author.adjusted(Style::AuthorIndent, 0, 0, 0);
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(m_authorName, Qt::ElideRight, name.width()));
    painter->restore();
}

// The clickable part: the card without its lowest AuthorFoot pixels, so a click on the author's
// strip opens nothing. Release and move both use it and so stay in step.
QRect ChatMessageMicrolectureShareItem::opensRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return shapeRect(option, index).adjusted(0, 0, 0, -Style::AuthorFoot);
}

bool ChatMessageMicrolectureShareItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return releaseInArea(event, model, option, index, opensRect(option, index),
                         [&]() { openMicrolecture(const_cast<QWidget *>(option.widget)); });
}

bool ChatMessageMicrolectureShareItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return moveOverArea(event, model, option, index, opensRect(option, index));
}

void ChatMessageMicrolectureShareItem::openMicrolecture(QWidget *widget)
{
    Q_UNUSED(widget)
    const QString path = QStringLiteral("/client/pages/microlecture/im/?routerTo=detail&cid=%1&lid=%2")
                             .arg(m_collectionId)
                             .arg(m_lectureId);
    // Unlike the invitation's page, the address is made complete here with the web base.
    // Collection 7 and lecture 12 end it in "cid=7&lid=12".
    const QString url = KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(), path);
    qInfo() << "open micro-lecture, collection:" << m_collectionId << "lecture:" << m_lectureId;
    auto *bus = ImSignalObject::instance();
    // The message's id goes along with the address, or 0 when the row has no message.
    emit bus->openMicrolectureSubWidget(0, url, Style::DetailPage, m_chatMessage ? m_chatMessage->msgID() : 0,
                                        nullptr);
}
