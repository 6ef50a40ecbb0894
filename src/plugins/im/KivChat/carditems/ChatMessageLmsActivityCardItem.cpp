/*
 * Shows a message whose JSON content holds a title, a description, a cover address and a link as a
 * card of fixed width. The constructor parses the message first and then loads the cover, from the
 * image folder or by a download. titleHeight() and descHeight() measure the parsed texts, and both
 * contentSize() and drawContent() build on them, so row size and painted layout must change
 * together. A release of the left button leads to the menu, the link or the quoted message, and
 * links reach the host through openLink(). requestCollection() stands apart: it fetches a
 * micro-lecture's details and asks the host to open its page.
 */
#include "ChatMessageLmsActivityCardItem.h"

#include "common/ClassRoleLabel.h"
#include "common/CopySenderName.h"
#include "common/CoverCache.h"
#include "common/PeerPicture.h"
#include "common/RowStyle.h"
#include "common/ShortLinks.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/CommonPostParamPod.h>
#include <KivUtils/FileDownloader.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivUtils/ResponsePod.h>

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QTimer>
#include <QtDebug>
#include <QtMath>

using namespace KivEngine;
namespace Style = KivChat::RowStyle::LmsCard;

namespace {

const QString MoreIcon = QStringLiteral(":/im/images/chat/homeWork-more.svg");
const QString ShortUrlPath = QStringLiteral("/infra/short-url/api/get");
constexpr int ClickGuardMs = 150;

QFont cardFont(int pixelSize, int weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Width of the text set on one unwrapped line; the callers compare it with their box widths to
// find how many lines the wrapped text needs.
int textWidth(const QString &text, int pixelSize)
{
    return QFontMetrics(cardFont(pixelSize, Style::MeasureWeight)).boundingRect(text).width();
}

// QUrl gives the scheme in lower case, so "HTTPS" passes too. An address without a scheme yields
// an empty string and is refused.
bool isWebAddress(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// The order matters: loadCoverImageFile() reads _imgUrl, which analyzeMessage() fills. The virtual
// call made here runs this class's own version, since a derived part does not exist yet.
ChatMessageLmsActivityCardItem::ChatMessageLmsActivityCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , _clickTimer(new QTimer(this))
{
    _clickTimer->setSingleShot(true);
    _clickTimer->setInterval(ClickGuardMs);
    analyzeMessage();
    loadCoverImageFile();
}

ChatMessageLmsActivityCardItem::~ChatMessageLmsActivityCardItem() = default;

void ChatMessageLmsActivityCardItem::analyzeMessage()
{
    if (!m_chatMessage)
        return;
    // Content that is no JSON object leaves the fields as they were, so a new card stays without
    // texts, cover and link. The log gets the length, not the content.
    if (!m_chatMessage->contentJson().isObject()) {
        qWarning() << "LMS card content is no JSON, local id" << m_chatMessage->localID() << "length"
                   << m_chatMessage->content().size();
        return;
    }
    const QJsonObject &content = m_chatMessage->contentJson().object();
    _title = content.value(QStringLiteral("title")).toString();
    _linkDes = content.value(QStringLiteral("linkDes")).toString();
    _imgUrl = content.value(QStringLiteral("imgUrl")).toString();
    _linkUrl = content.value(QStringLiteral("linkUrl")).toString();
    _linkName = content.value(QStringLiteral("linkName")).toString();
    const QStringList parts = _linkDes.split(QLatin1Char('\n'));
    // One line break is enough: "a\nb" makes two parts with "b" as the second line, and "a\n" also
    // counts, with an empty second line. Of "a\nb\nc" just "b" is kept for measuring.
    if (parts.size() >= 2) {
        _hasTwoPartDesc = true;
        _descSecondLine = parts.at(1);
    }
}

ChatMessageItem::ItemType ChatMessageLmsActivityCardItem::type() const
{
    return ItemType::LmsActivityCard;
}

QString ChatMessageLmsActivityCardItem::getSenderName() const
{
    return m_chatMessage ? KivChat::copySenderName(*m_chatMessage) : QString();
}

QRect ChatMessageLmsActivityCardItem::getItemSize(const QRect &rect, const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    option.rect = rect;
    return shapeRect(option, index);
}

// ---- Measuring ----

int ChatMessageLmsActivityCardItem::calculatingHeaderWidth() const
{
    return textWidth(_title, 14);
}

// Measures the whole description as if it had no line breaks; descHeight() uses it for
// descriptions of one part.
int ChatMessageLmsActivityCardItem::calculatingDescribeWidth() const
{
    return textWidth(_linkDes, 13);
}

// Despite its name this measures the second line of a two-part description, which descHeight()
// turns into a number of wrapped lines.
int ChatMessageLmsActivityCardItem::calculatingNickNameWidth() const
{
    return textWidth(_descSecondLine, 13);
}

int ChatMessageLmsActivityCardItem::titleHeight() const
{
    return calculatingHeaderWidth() > Style::TitleOneLineWidth ? 2 * Style::TitleLine : Style::TitleLine;
}

// Height reserved for the description. A two-part text gets one line for its first part plus the
// lines its second part wraps to; other texts get two lines, or three once they are wider than
// DescOneBoxWidth.
int ChatMessageLmsActivityCardItem::descHeight() const
{
    if (_hasTwoPartDesc) {
        // The division is done in double so that qCeil sees the fraction: a second part 2.5 times
        // DescWidth wide needs 3 lines, which makes 4 with the first. qMax keeps one line for an
        // empty second part.
        const int lines = qMax(1, qCeil(calculatingNickNameWidth() / double(Style::DescWidth)));
        return Style::DescLine + Style::DescLine * lines;
    }
    return calculatingDescribeWidth() > Style::DescOneBoxWidth ? 3 * Style::DescLine : 2 * Style::DescLine;
}

QSize ChatMessageLmsActivityCardItem::contentSize() const
{
    return QSize(Style::Width, titleHeight() + descHeight() + Style::FixedHeight);
}

// ---- Painting ----

void ChatMessageLmsActivityCardItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    ChatMessageItem::drawShape(painter, option, index);
}

void ChatMessageLmsActivityCardItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    const QRect area = shapeRect(option, index).marginsRemoved(Style::CardPadding);
    QTextOption text(Qt::AlignLeft | Qt::AlignTop);
    // Breaking anywhere fills each line to its end, even in a long word or address, which keeps
    // the line counts taken from plain text widths close to what is painted.
    text.setWrapMode(QTextOption::WrapAnywhere);
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // The positions below chain on from this rectangle. QRect::bottom() is top + height - 1, so
    // the description at bottom() + 8 starts after 7 free pixel rows.
    const QRect title(area.topLeft(), QSize(area.width(), titleHeight()));
    painter->setFont(cardFont(14, Style::TitleWeight));
    painter->setPen(Style::Title);
    // The limit is the width of two lines less 15 pixels, which allows for the space lost where
    // the first line breaks. With a title box 290 wide, the text is cut at 565 pixels.
    painter->drawText(title, painter->fontMetrics().elidedText(_title, Qt::ElideRight, 2 * title.width() - 15), text);

    const QRect desc(QPoint(area.left(), title.bottom() + 8), QSize(Style::DescWidth, descHeight()));
    painter->setFont(cardFont(13, Style::TitleWeight));
    painter->setPen(Style::Description);
    // A two-part description is drawn whole, line break included, because descHeight() has
    // reserved lines for each part. Other texts are cut to three box widths less 15 pixels.
    const QString shown = _hasTwoPartDesc
        ? _linkDes
        : painter->fontMetrics().elidedText(_linkDes, Qt::ElideRight, 3 * desc.width() - 15);
    painter->drawText(desc, shown, text);

    const QRect cover(QPoint(desc.right() + 10, title.bottom() + 5), QSize(Style::CoverSide, Style::CoverSide));
    QPainterPath clip;
    clip.addRoundedRect(cover, 4, 4);
    painter->setClipPath(clip);
    // Until a cover has been read or downloaded the pixmap is null and its place stays empty; the
    // rest of the layout does not depend on it.
    if (!_coverPixmap.isNull())
        painter->drawPixmap(cover, _coverPixmap);
    // Drops the rounded clip, which would otherwise hide the rule and the footer, since they lie
    // outside the cover. The new save() pairs with the restore() at the end and also brings back
    // the caller's render hints.
    painter->restore();
    painter->save();

    const int ruleY = desc.bottom() + 10;
    painter->setOpacity(Style::RuleOpacity);
    painter->setPen(Qt::black);
    painter->drawLine(QPoint(area.left(), ruleY), QPoint(cover.right(), ruleY));
    // Without this reset the footer's text and the menu mark would be as faint as the rule.
    painter->setOpacity(1.0);

    // The text box ends 40 pixels before the area's right edge and the menu mark starts 20 pixels
    // before it, so a long link name is elided before it reaches the mark.
    const QRect foot(QPoint(area.left(), ruleY + 7), QSize(area.width() - 40, 17));
    painter->setFont(cardFont(12, Style::TitleWeight));
    painter->setPen(Style::Description);
    painter->drawText(foot, Qt::AlignLeft | Qt::AlignTop,
                      painter->fontMetrics().elidedText(_linkName, Qt::ElideRight, foot.width()));
    KivChat::drawCachedSvg(painter, MoreIcon, QRect(QPoint(area.right() - 20, ruleY + 5), QSize(20, 20)));
    painter->restore();
}

// ---- Click regions ----

QRect ChatMessageLmsActivityCardItem::quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect bubble = shapeRect(option, index);
    return QRect(bubble.left() + 15, bubble.top() + 8, bubble.width() - 30, m_quoteSize.height());
}

QRect ChatMessageLmsActivityCardItem::contentRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Keeps the quoted message out of the content area, so the two take clicks separately. With a
    // quote 40 high, quoteRect() starts 8 below the bubble's top and the content starts at 8 + 40
    // + 12 = 60.
    const int quote = m_quoteMessage ? m_quoteSize.height() + 12 : 0;
    return shapeRect(option, index).adjusted(15, 8 + quote, -15, -6);
}

QRect ChatMessageLmsActivityCardItem::getMoreRectRect(const QStyleOptionViewItem &option,
                                                      const QModelIndex &index) const
{
    const QRect area = shapeRect(option, index).marginsRemoved(Style::CardPadding);
    const QRect title(area.topLeft(), QSize(area.width(), 40));
    const QRect desc(QPoint(area.left(), title.bottom() + 5), QSize(210, 36));
    const QRect cover(QPoint(desc.right() + 5, title.bottom() + 5), QSize(36, 36));
    const int ruleY = cover.bottom() + 10;
    return QRect(QPoint(area.right() - 20, ruleY + 5), QSize(20, 20));
}

// ---- Mouse ----

bool ChatMessageLmsActivityCardItem::mousePressEvent(QEvent *event, QAbstractItemModel *model,
                                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Done for every event that arrives here, before the button or position is looked at.
    model->setData(index, QVariant(), ChatItemModelRole::ClearSelectingStateRole);
    auto *mouse = event->type() == QEvent::MouseButtonPress ? static_cast<QMouseEvent *>(event) : nullptr;
    if (mouse && mouse->button() == Qt::LeftButton && avatarRect(option).contains(mouse->pos())) {
        setIsAvatarPressed(true);
        return true;
    }
    // Clears the mark a former press on the avatar may have left. Presses of other buttons stop
    // after this and leave the pressed index and the selection alone, yet count as handled.
    setIsAvatarPressed(false);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return true;
    model->setData(index, QVariant::fromValue(index), ChatItemModelRole::PressIndexRole);
    model->setData(index, QVariant(), ChatItemModelRole::ClearSelectionRole);
    return true;
}

bool ChatMessageLmsActivityCardItem::mouseDoubleClickEvent(QEvent *event, QAbstractItemModel *,
                                                           const QStyleOptionViewItem &option,
                                                           const QModelIndex &index)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() != QEvent::MouseButtonDblClick || mouse->button() != Qt::LeftButton
        || !contentRect(option, index).contains(mouse->pos()))
        return false;
    // Qt sends press, release, double click, release. The first release has already acted as a
    // click; while this timer runs, mouseReleaseEvent() ignores the second, so the link is not
    // opened twice.
    _clickTimer->start();
    return true;
}

bool ChatMessageLmsActivityCardItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (_clickTimer->isActive())
        return false;
    // The base class goes first, and whatever it handles ends here. The type check must also come
    // before the cast to QMouseEvent below.
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index) || event->type() != QEvent::MouseButtonRelease)
        return true;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return true;
    const QPoint pos = mouse->pos();
    if (contentRect(option, index).contains(pos)) {
        // The 20 by 20 mark is widened to a target of 40 by 50 pixels. It is tested before the
        // link because it lies inside the content area, where a click would otherwise open the
        // page.
        if (getMoreRectRect(option, index).adjusted(-10, -15, 10, 15).contains(pos)) {
            model->setData(index, pos, ChatItemModelRole::ShowMenuRole);
        } else if (const ClusterInfoPtr info =
                       ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false)) {
            // Copied out as plain numbers because the reply to a short link comes later, when the
            // continuation needs them without the class info.
            const quint64 schoolId = info->schoolId;
            const quint64 clusterId = info->id.id();
            if (KivChat::isShortUrl(_linkUrl)) {
                const QString address = CoreEngine::instance()->apiBaseUrl() + ShortUrlPath;
                const auto task =
                    KivNetworkUtil::instance()->getPostByUrlEncodeTask(address, {{QStringLiteral("sUrl"), _linkUrl}});
                task->run().then(this, [this, schoolId, clusterId](KivNetworkTask::ResultPtr result) {
                    // A failed lookup is logged and nothing opens; the short address is not used
                    // in place of the long one.
                    if (!result || !result->isSuccess()) {
                        qInfo() << "errorMsg:" << (result ? result->getErrorString() : QString());
                        return;
                    }
                    // Each step of the chain yields an empty object or an undefined value when its
                    // key is missing, so a malformed reply ends at the isString() test instead of
                    // needing checks on the way.
                    const QJsonValue longUrl = QJsonDocument::fromJson(result->getBytesData())
                                                   .object()
                                                   .value(QStringLiteral("data"))
                                                   .toObject()
                                                   .value(QStringLiteral("lUrl"));
                    if (longUrl.isString())
                        openLink(longUrl.toString(), schoolId, clusterId);
                });
            } else {
                openLink(_linkUrl, schoolId, clusterId);
            }
            // Tracks the click, not its outcome: for a short link this runs without waiting for
            // the reply, and a link that openLink() refuses is counted too.
            messageOperationTrack(m_chatMessage, QStringLiteral("查看详情"), QString());
        }
    } else if (m_quoteMessage && quoteRect(option, index).contains(pos)) {
        model->setData(index, QVariant(), ChatItemModelRole::ViewQuoteMessageRole);
    }
    model->setData(index, QVariant(), ChatItemModelRole::ClearSelectionRole);
    return true;
}

void ChatMessageLmsActivityCardItem::openLink(const QString &url, quint64 schoolId, quint64 clusterId) const
{
    // The link comes from whoever shared the card: only web pages go to the host.
    if (url.isEmpty() || !isWebAddress(url)) {
        // The log names the scheme and the length but leaves out the address itself.
        qWarning() << "LMS card link not opened, scheme" << QUrl(url).scheme() << "length" << url.size();
        return;
    }
    // The card does not open the page itself. The signal hands the address on together with the
    // school and class it was clicked in.
    auto *bus = ImSignalObject::instance();
    emit bus->signalSharedCardClicked(url, schoolId, clusterId);
}

void ChatMessageLmsActivityCardItem::messageOperationTrack(const ChatMsgPtr &msg, const QString &operation,
                                                           const QString &multiselectId) const
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(msg->clusterID(), false);
    const quint64 me = CoreEngine::instance()->myUid();
    // Nothing is tracked when the class info is unknown or the user is not among its members,
    // since the name and role below need both.
    const ClusterMemberInfoPtr member = info ? info->getMember(me) : nullptr;
    if (!member)
        return;
    const ClusterType type = msg->clusterID().type();
    // Stays empty for conversations that are neither a course nor private. A private one counts as
    // a direct chat when the user is valid in it and it is marked friendly, otherwise as a
    // temporary session.
    QString chatType;
    if (type == ClusterType::Course)
        chatType = QStringLiteral("群聊");
    else if (type == ClusterType::Private)
        chatType = info->isValid(me) && info->isFriendly ? QStringLiteral("单聊") : QStringLiteral("临时会话");
    QMap<QString, QVariant> properties{
        {QStringLiteral("chat_type"), chatType},
        {QStringLiteral("operation_type"), operation},
        {QStringLiteral("msg_type"), QStringLiteral("链接卡片—%1").arg(_linkName)},
        {QStringLiteral("is_reply_msg"), msg->quoteMsgID() != 0},
        {QStringLiteral("msg_id"), QString::number(msg->msgID())},
        {QStringLiteral("class_name"), info->name},
        {QStringLiteral("class_id"), QString::number(msg->clusterID().id())},
        {QStringLiteral("class_role"), KivChat::classRoleLabel(*info, *member, me)}};
    // The two optional properties are left out rather than sent empty; a click on the card passes
    // no multiselect id.
    if (!multiselectId.isEmpty())
        properties.insert(QStringLiteral("multiselect_id"), multiselectId);
    if (type == ClusterType::Course)
        properties.insert(QStringLiteral("school_id"), QString::number(info->schoolId));
    KivTrack::instance()->track(QStringLiteral("MessageOperation"), properties);
}

// ---- Micro-lecture detail ----

void ChatMessageLmsActivityCardItem::requestCollection(const QString &id, quint64 lid)
{
    if (_isRequestingCollection)
        return;
    _isRequestingCollection = true;
    const quint64 messageId = m_chatMessage ? m_chatMessage->msgID() : 0;
    QPointer<ChatMessageLmsActivityCardItem> self(this);
    auto pod = QSharedPointer<CommonPostParamPod>::create(0, QPointer<QObject>(this), false, false);
    KivHttpManager::requestMicroLectureDetail(
        id, 1, 0, 0, 0, true,
        [self, lid, messageId](QSharedPointer<ResponsePod> reply) {
            // The card may be destroyed while the request is under way; the guarded pointer is
            // then null and the reply is dropped before a member is touched.
            if (!self)
                return;
            // Cleared ahead of the error checks, so a failed request does not block the next one.
            self->_isRequestingCollection = false;
            int errorNo = -1;
            // A missing reply counts as network error -1, so the branch for 0 can use reply
            // without testing it again.
            const int networkError = reply ? reply->networkError() : -1;
            QString errorString = reply ? reply->errorString() : QString();
            quint64 cid = 0;
            if (networkError == 0) {
                errorNo = reply->pareseErrorNo();
                errorString = reply->pareseErrorString();
                // The id is read just for errorNo 1. Any other number leaves cid at 0, and the
                // page is still opened, with cid=0 in its address. Going through QVariant accepts
                // the id as a number or as text.
                if (errorNo == 1)
                    cid = reply->getDataJsonObject().value(QStringLiteral("collectionId")).toVariant().toULongLong();
                const QString url = KivUtils::urlSplicing(
                    CoreEngine::instance()->webBaseUrl(),
                    QStringLiteral("/client/pages/microlecture/im/?routerTo=detail&cid=%1&lid=%2").arg(cid).arg(lid));
                auto *bus = ImSignalObject::instance();
                emit bus->openMicrolectureSubWidget(0, url, QSize(972, 376), messageId, nullptr);
            }
            if (networkError != 0 || errorNo != 1)
                qInfo().noquote() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                                         .arg(networkError)
                                         .arg(errorNo)
                                         .arg(errorString);
        },
        pod);
}

// ---- Cover ----

QString ChatMessageLmsActivityCardItem::generatingMD5() const
{
    return QString::fromLatin1(QCryptographicHash::hash(_imgUrl.toUtf8(), QCryptographicHash::Md5).toHex());
}

void ChatMessageLmsActivityCardItem::loadCoverImageFile()
{
    if (_imgUrl.isEmpty())
        return;
    // A relative address is completed with the web base first, because both the file name and the
    // download are made from the full one.
    if (!_imgUrl.startsWith(QLatin1String("http://")) && !_imgUrl.startsWith(QLatin1String("https://")))
        _imgUrl = KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(), _imgUrl);
    _coverFormat = _imgUrl.mid(_imgUrl.lastIndexOf(QLatin1Char('.')) + 1).toStdString();
    // A stored cover saves the download.
    if (KivChat::readCoverFile(ChatEngine::instance()->imagePath(generatingMD5()), _coverPixmap)) {
        update();
        return;
    }
    downloadCoverImg();
}

void ChatMessageLmsActivityCardItem::downloadCoverImg()
{
    _coverDownloader = new FileDownloader(QUrl(_imgUrl), this);
    // Both signals are connected before the download starts, so neither result can be missed. Each
    // handler releases the downloader and clears the pointer.
    connect(_coverDownloader, &FileDownloader::finished, this, &ChatMessageLmsActivityCardItem::onCoverImageDownloaded);
    connect(_coverDownloader, &FileDownloader::error, this, &ChatMessageLmsActivityCardItem::onShowDownloadErrorMsg);
    _coverDownloader->download(QNetworkRequest::PreferNetwork);
}

void ChatMessageLmsActivityCardItem::onCoverImageDownloaded()
{
    // Null once either handler has run, so a further signal from the same download does nothing.
    if (!_coverDownloader)
        return;
    const QByteArray bytes = _coverDownloader->downloadedData();
    // Deleted later, not at once, because this slot may be running inside the downloader's own
    // signal. The bytes are fetched before that.
    _coverDownloader->deleteLater();
    _coverDownloader = nullptr;
    _coverPixmap = QPixmap::fromImage(KivChat::decodePeerPicture(bytes));
    if (KivChat::writeCoverFile(ChatEngine::instance()->imagePath(generatingMD5()), bytes))
        update();
}

// The card stays usable without its cover: the pixmap remains null and drawContent() leaves the
// place empty.
void ChatMessageLmsActivityCardItem::onShowDownloadErrorMsg(int code, const QString &errorString)
{
    qWarning() << "ChatMessageLmsActivityCardItem::onShowDownloadErrorMsg" << code << errorString;
    if (_coverDownloader) {
        _coverDownloader->deleteLater();
        _coverDownloader = nullptr;
    }
}
