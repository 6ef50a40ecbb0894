/*
 * Shows the questionnaire card and opens the questionnaire in the browser. analyzeMessage takes
 * the address, texts and picture id from the manager, not from the message; painting then fetches
 * the picture through two caches. The button's rect is the one area that reacts to the pointer,
 * and a click there joins the stored address with an openid worked out at that moment.
 */
#include "ChatMessageSurveyItem.h"

#include "common/RowStyle.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivSettings.h>

#include <QCursor>
#include <QDesktopServices>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPainterPath>
#include <QUrl>
#include <QtDebug>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::Survey;

namespace {

// The weights of the openid's check character, unless the settings give the service's own.
constexpr int TensWeight = 3;
constexpr int UnitsWeight = 7;

// The digits are 0 to 9 and then a to v, so value must lie between 0 and 31.
QChar base32Digit(int value)
{
    return QLatin1Char(value < 10 ? char('0' + value) : char('a' + value - 10));
}

// The lowest digit comes first and each next one is put before it: 1000 leaves 8, then 31, which
// reads "v8". Zero gives an empty string.
QString base32(quint64 value)
{
    QString digits;
    for (; value > 0; value /= 32)
        digits.prepend(base32Digit(int(value % 32)));
    return digits;
}

// The service's own address when the manager gives none, or one the browser must not take.
QString defaultAddress()
{
    return KivSettings::instance()
        ->value(QStringLiteral("Survey/DefaultAddress"), QStringLiteral("https://survey.example.com/questionnaire"))
        .toString();
}

// Asks for a host as well as the scheme: a file address fails on its scheme, a bare "http:" on its
// empty host.
bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

ChatMessageSurveyItem::ChatMessageSurveyItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageSurveyItem::analyzeMessage()
{
    const SurveyManager *manager = SurveyManager::instance();
    m_address = manager->getSurveyInfo(SurveyManager::Address);
    // Only a web page goes to the system opener: a file or a program never starts from a click.
    if (!isWebAddress(m_address)) {
        // An empty address only means that the manager has none, which is not worth a warning. The
        // log gets the length, not the address.
        if (!m_address.isEmpty())
            qWarning() << "questionnaire address is not a web address, length:" << m_address.size();
        m_address = defaultAddress();
    }
    m_text = manager->getSurveyInfo(SurveyManager::CardText);
    m_buttonLabel = manager->desc(SurveyManager::ButtonLabel);
    m_pictureId = manager->getSurveyInfo(SurveyManager::PictureId);
}

ChatMessageItem::ItemType ChatMessageSurveyItem::type() const
{
    return ItemType::Survey;
}

// Uid 1234 is "16i" in base 32. Its last two digits 3 and 4 give 3 * 3 + 4 * 7 = 37 with the
// default weights, and 37 % 32 = 5, so the openid is "16i5".
QString ChatMessageSurveyItem::openId(quint64 uid)
{
    QString id = base32(uid);
    // A uid of one digit has no tens digit and gets no check character.
    if (uid >= 10) {
        const KivSettings *settings = KivSettings::instance();
        // A negative weight from the settings counts as 0 below; converted to unsigned as it is,
        // it would become a huge number.
        const int tensWeight = settings->value(QStringLiteral("Survey/CheckWeightTens"), TensWeight).toInt();
        const int unitsWeight = settings->value(QStringLiteral("Survey/CheckWeightUnits"), UnitsWeight).toInt();
        const quint64 tens = (uid / 10) % 10;
        const quint64 units = uid % 10;
        // The check digit 0 is written as nothing, as base 32 writes 0.
        id += base32((tens * quint64(qMax(0, tensWeight)) + units * quint64(qMax(0, unitsWeight))) % 32);
    }
    return id;
}

QSize ChatMessageSurveyItem::contentSize() const
{
    return Style::CardSize;
}

QRect ChatMessageSurveyItem::buttonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect card = shapeRect(option, index);
    // Moving the top down by all but ButtonHeight leaves the bottom strip of the card.
    return card.adjusted(0, card.height() - Style::ButtonHeight, 0, 0);
}

// Looks first at the row's own pixmap, then in the application's pixmap cache, and decodes the
// file last. Both caches go by the same key, so a changed file or ratio misses in both.
QPixmap ChatMessageSurveyItem::picture(qreal dpr) const
{
    // In device pixels, so the picture stays sharp on a scaled screen.
    const QSize target(qRound(Style::PictureSize.width() * dpr), qRound(Style::PictureSize.height() * dpr));
    // The file is looked at on every paint, so a picture that comes later shows; it is decoded
    // and scaled again only when it or the ratio changed.
    const QFileInfo info(m_pictureId.isEmpty() ? QString() : ChatEngine::instance()->imagePath(m_pictureId));
    // A missing file has size -1 and time 0, so the key changes as soon as the file appears.
    const PictureKey key{info.filePath(), info.exists() ? info.size() : -1,
                         info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0, dpr};
    if (!m_picture.isNull() && key == m_pictureKey)
        return m_picture;
    // Every questionnaire card shows the one picture: decoded once for them all.
    const QString shared =
        QStringLiteral("kivchat/survey/%1/%2/%3@%4")
            .arg(key.path, QString::number(key.size), QString::number(key.modified), QString::number(dpr));
    QPixmap pixmap;
    if (QPixmapCache::find(shared, &pixmap)) {
        m_pictureKey = key;
        m_picture = pixmap;
        return pixmap;
    }
    if (!m_pictureId.isEmpty()) {
        QFile file(info.filePath());
        // A file that is absent, empty, locked or not an image ends as a null pixmap and gets the
        // built-in picture below.
        if (file.size() > 0 && file.open(QIODevice::ReadOnly) && pixmap.loadFromData(file.readAll()))
            pixmap = pixmap.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        else
            pixmap = QPixmap();
    }
    if (pixmap.isNull()) {
        pixmap = QPixmap(QStringLiteral(":/chat/images/chat/survey@2x.png"))
                     .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Set after the scaling, because target already counts device pixels.
    pixmap.setDevicePixelRatio(dpr);
    // The built-in picture is cached too, under the key of the file that could not be used. A file
    // that arrives later has another key and is decoded.
    QPixmapCache::insert(shared, pixmap);
    m_pictureKey = key;
    m_picture = pixmap;
    return pixmap;
}

void ChatMessageSurveyItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QRect card = shapeRect(option, index);
    painter->save();
    QPainterPath clip;
    clip.addRoundedRect(card, Style::Radius, Style::Radius);
    // The clip gives the picture its round upper corners and the button its round lower ones; both
    // are drawn as plain rectangles.
    painter->setClipPath(clip);
    const QRect area = card.adjusted(0, 0, 0, -Style::ButtonHeight);

    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QRect(area.left(), area.top(), area.width(), Style::PictureSize.height()), picture(dpr));

    painter->setPen(Style::TextColour);
    painter->setFont(pixelFont(painter->font(), Style::TextPixelSize));
    // The text is centred in height between the picture and the button.
    painter->drawText(area.adjusted(Style::TextInset, Style::PictureSize.height(), -Style::TextInset, 0),
                      Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, m_text);

    const QRect button = buttonRect(option, index);
    painter->fillRect(button, Style::Button);
    painter->setPen(Qt::white);
    painter->setFont(pixelFont(painter->font(), Style::ButtonPixelSize));
    painter->drawText(button, Qt::AlignCenter, m_buttonLabel);
    painter->restore();
}

bool ChatMessageSurveyItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return releaseInArea(event, model, option, index, buttonRect(option, index), [this]() {
        // Worked out at the click, so it belongs to the user signed in now. Only its length is
        // logged.
        const QString id = openId(CoreEngine::instance()->myUid());
        qInfo() << "open questionnaire, openid length:" << id.size();
        QDesktopServices::openUrl(QUrl(QStringLiteral("%1?openid=%2").arg(m_address, id), QUrl::TolerantMode));
    });
}

bool ChatMessageSurveyItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return moveOverArea(event, model, option, index, buttonRect(option, index));
}
