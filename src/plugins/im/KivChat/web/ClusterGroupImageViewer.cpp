/*
 * Paints the head-image banner of a course and decides when the change button and the tip pointing
 * at it appear. reset() binds a class, clears the flags that belong to the previous one and starts
 * the avatar and school requests, whose later answers are checked against the class bound by then.
 * changeButtonVisible() is the shared test behind painting, presses, the cursor and the tip, so
 * they agree on whether the button is there. What each user acknowledged lives in one map for the
 * whole process, read from and written to a setting.
 */
#include "web/ClusterGroupImageViewer.h"

#include "web/ClusterGroupImageViewerTipWidget.h"

#include "common/RowStyle.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTouchSupport/KivTouch.h>
#include <KivUtils/CommonPostParamPod.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivHttpResponseParser.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivPointHandleWidget.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtDebug>

#include <map>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;

namespace {

constexpr int PanelHeight = 111;
constexpr int SideMargin = 16;
constexpr int BottomMargin = 11;
constexpr int Radius = 10;
constexpr int TextLeft = 26;
constexpr int TitleTop = 25;
constexpr int SchoolTop = 58;
constexpr int TitlePixelSize = 20;
constexpr int TitleWeight = 63;
constexpr int SchoolPixelSize = 12;
constexpr int ButtonPixelSize = 11;
constexpr int ButtonPadding = 12;
constexpr int ButtonRight = 12;
constexpr int ButtonBottom = 8;
constexpr int TipWidth = 226;
constexpr int TipBaseHeight = 120;
constexpr int TipCutHeadWidth = 8;
constexpr int TipGap = 8;
const QColor TipArrow(0x4E, 0xE0, 0x6E);
const QColor ButtonText(0x8D, 0x9A, 0xA9);
const QString TipSetting = QStringLiteral("NeedShowClusterImageTip");
// The widest a low head image is grown to before it is scaled to the panel's width.
constexpr double MaxGrownWidth = 8192;
// The host's number of a school on the basic service: it shows no school name.
constexpr int BasicServiceVersion = 1;

// Whether each user still has the tip due, by user id; shared by every panel of the process.
std::map<quint64, bool> &tipMemory()
{
    static std::map<quint64, bool> memory;
    return memory;
}

// The setting is written whole on every acknowledgement, so the memory is read from it anew.
void loadTipMemory()
{
    // Cleared first, so a missing or unreadable setting leaves the map empty, which tipDue() takes
    // as the tip being due for everyone.
    tipMemory().clear();
    const QString text = KivSettings::instance(QString())->value(TipSetting, QString()).toString();
    if (text.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray()) {
        qWarning() << "head-image tip setting is not a list, length" << text.size();
        return;
    }
    for (const QJsonValue &entry : doc.array()) {
        const QJsonObject object = entry.toObject();
        bool ok = false;
        // Going through a variant accepts the id as text or as a number. An entry whose id does
        // not convert is dropped rather than filed under user 0.
        const quint64 uid = object.value(QStringLiteral("uid")).toVariant().toULongLong(&ok);
        if (ok)
            tipMemory()[uid] = object.value(QStringLiteral("isShow")).toBool();
    }
}

void storeTipMemory()
{
    // Writes all users, not just the current one, because the setting is replaced as a whole. Ids
    // go out as text since a JSON number is read as a double, which is exact only up to 2^53.
    QJsonArray entries;
    for (const auto &[uid, show] : tipMemory())
        entries.append(QJsonObject{{QStringLiteral("uid"), QString::number(uid)}, {QStringLiteral("isShow"), show}});
    KivSettings::instance(QString())
        ->setSetting(TipSetting, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

} // namespace

ClusterGroupImageViewer::ClusterGroupImageViewer(QWidget *parent)
    : QWidget(parent)
    , m_parent(parent)
{
    loadTipMemory();
    setFixedHeight(PanelHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // follow the pointer.
    setMouseTracking(true);
    // Queued, so the handler runs from the event loop and not inside the sender's emit.
    connect(KivTouch::instance(), &KivTouch::mousePressed, this, &ClusterGroupImageViewer::onTouchMousePressed,
            Qt::QueuedConnection);
    connect(Org::SchoolSettingManager::getInstance(), &Org::SchoolSettingManager::getSchoolSettingFinished, this,
            &ClusterGroupImageViewer::getSchoolSettingFinished);
    // Using the button also acknowledges the tip.
    connect(this, &ClusterGroupImageViewer::signalClickedChangedImageButton, this,
            &ClusterGroupImageViewer::onClickedTipOKButton);
    connect(ImSignalObject::instance(), &ImSignalObject::signalLMSShowTip, this,
            &ClusterGroupImageViewer::onRecvLMSShowTip);
}

void ClusterGroupImageViewer::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void ClusterGroupImageViewer::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ClusterGroupImageViewer::setBackgroundColor(const QString &colour)
{
    m_textColour = colour.isEmpty() ? QColor(255, 255, 255, 255) : QColor(colour);
    update();
}

void ClusterGroupImageViewer::closeTip()
{
    // Acknowledging is stored for good, so it is done only for a tip the user can see; a hidden
    // one stays due.
    if (m_tip && m_tip->isVisible())
        onClickedTipOKButton();
}

// ---- Geometry ----

QRect ClusterGroupImageViewer::contentRect() const
{
    // A panel 600 wide gives a content area from x = 16 to 584, 111 - 11 = 100 high.
    return rect().adjusted(SideMargin, 0, -SideMargin, -BottomMargin);
}

QRect ClusterGroupImageViewer::titleRect() const
{
    const QRect content = contentRect();
    const QFontMetrics metrics(pixelFont(font(), TitlePixelSize, TitleWeight));
    // As wide as the title's own text, so a press on the empty rest of the line does not count as
    // a press on the title.
    return QRect(content.x() + TextLeft, content.y() + TitleTop, metrics.horizontalAdvance(m_title), metrics.height());
}

QRect ClusterGroupImageViewer::buttonRectFor(const QString &text, bool evenHeight) const
{
    const QRect content = contentRect();
    const QFontMetrics metrics(pixelFont(font(), ButtonPixelSize));
    const int w = metrics.horizontalAdvance(text) + ButtonPadding;
    // An even height is reached by adding a pixel: a font height of 15 gives 17, then 18.
    int h = metrics.height() + 2;
    if (evenHeight && h % 2 != 0)
        ++h;
    // QRect::right() and bottom() name the last pixel inside, hence the + 1 to get the true edge.
    // With the content ending at x = 584 and y = 100, the button ends at 572 and 92.
    return QRect(content.right() + 1 - w - ButtonRight, content.bottom() + 1 - h - ButtonBottom, w, h);
}

QRect ClusterGroupImageViewer::changeButtonRect() const
{
    return buttonRectFor(tr("ID_ClusterImage_ChangedImage"), true);
}

bool ClusterGroupImageViewer::mayChangeImage() const
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    if (!info || m_clusterId.type() != ClusterType::Course)
        return false;
    // Having a valid class is not enough: the user must also be found among its members as a
    // teacher. Anyone not in the list gets no button.
    const quint64 me = CoreEngine::instance()->myUid();
    if (!info->isValid(me))
        return false;
    for (const ClusterMemberInfoPtr &member : info->vaildMmembers()) {
        if (member && member->id == me)
            return member->isTeacher();
    }
    return false;
}

bool ClusterGroupImageViewer::tipDue() const
{
    const auto found = tipMemory().find(CoreEngine::instance()->myUid());
    // A user with no entry has never acknowledged the tip, so it is due.
    return found == tipMemory().end() || found->second;
}

bool ClusterGroupImageViewer::changeButtonVisible() const
{
    if (!mayChangeImage())
        return false;
    // A due tip keeps the button up without hovering, since the tip needs something to point at.
    if (tipDue() && !m_tipSuppressed)
        return true;
    // On a touch screen the pointer's place says nothing about hovering, so there only
    // m_touchShown, flipped by touches, counts.
    const bool hovered = underMouse() && KivTouch::instance()->deviceType() != KivTouch::TouchScreen;
    return hovered || m_touchShown;
}

// ---- Binding ----

void ClusterGroupImageViewer::reset(const ClusterID &id)
{
    // The flags are cleared before the class is looked up, so for an unknown class or one that is
    // not a course, a later show or resize cannot bring the tip up.
    if (m_tip)
        m_tip->hideWidget();
    m_tipAllowed = false;
    m_touchShown = false;
    m_tipSuppressed = false;
    m_clusterId = id;
    update();

    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info || id.type() != ClusterType::Course)
        return;
    QString imageUrl;
    QString second;
    // Downloads only when an address could be formed and the manager has no head image for this
    // class yet. The picture itself reaches the panel through setImage().
    auto *avatars = AvatarManager::instance();
    if (KivUtils::generateClusterHeadImageUrl(info->avatarURL, imageUrl, second) && !imageUrl.isEmpty()
        && !avatars->hasHeadAavatar(id))
        avatars->downloadHeadImage(id, imageUrl, second);

    // Set ahead of the school check: a course without a school skips the attempt below but can
    // still get its tip on the next show or resize.
    m_tipAllowed = true;
    const quint64 schoolId = info->schoolId;
    if (schoolId == 0)
        return;
    KivHttpManager::requestGetSchoolAuthInfo(
        schoolId,
        [this, schoolId, id](HandlerParam reply) {
            KivHttpResponseParser::parseRequestGetSchoolAuthInfo(
                reply, [this, schoolId, id](const QByteArray &data, int networkError, int errorNo, const QString &) {
                    // The panel may have been bound to another class while the request ran;
                    // comparing the captured id drops such a late answer.
                    if (networkError != 0 || errorNo != 1 || id != m_clusterId)
                        return;
                    const QJsonObject school = QJsonDocument::fromJson(data).object();
                    // SID has to be a JSON string, such as "42" for school 42. A number there
                    // reads as empty text and the record is refused.
                    if (school.value(QStringLiteral("SID")).toString() != QString::number(schoolId)) {
                        qWarning() << "school record of another school, asked for" << schoolId;
                        return;
                    }
                    m_schoolName = school.value(QStringLiteral("name")).toString();
                    update();
                });
        },
        QSharedPointer<CommonPostParamPod>::create(schoolId, this, false, false));
    // Neither call waits for the school's name. The setting is read from what the manager has now,
    // and getSchoolSettingFinished() reads it again when a newer answer arrives.
    tryShowTip();
    readSchoolSetting(schoolId);
}

void ClusterGroupImageViewer::readSchoolSetting(quint64 schoolId)
{
    const QJsonObject setting = Org::SchoolSettingManager::getInstance()->getShoolSettingInfo(schoolId, false);
    // With no setting at hand the present choice stands; at the start that is to show the name.
    if (setting.isEmpty())
        return;
    // A missing serviceVersion reads as 0, which is not the basic service, so the name is shown.
    m_showSchoolName = setting.value(QStringLiteral("serviceVersion")).toInt() != BasicServiceVersion;
    update();
}

void ClusterGroupImageViewer::getSchoolSettingFinished(qulonglong schoolId)
{
    // The signal comes for whichever school was loaded. Id 0 is refused first because it would
    // match a class that has no school.
    if (schoolId == 0 || m_clusterId.type() != ClusterType::Course)
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    if (info && info->schoolId == schoolId)
        readSchoolSetting(schoolId);
}

// ---- The tip ----

void ClusterGroupImageViewer::tryShowTip()
{
    // Called on reset, show and resize, so every condition is tested anew each time. The parent is
    // needed because the bubble is its child and is placed in its coordinates.
    if (!m_tipAllowed || !tipDue() || !changeButtonVisible() || !m_parent)
        return;
    // An existing bubble is only moved and shown again. Closing deletes it through
    // WA_DeleteOnClose, which also empties the QPointer, so a later call builds a new one.
    if (!m_tip) {
        auto *content = new ClusterGroupImageViewerTipWidget(m_parent);
        m_tipExtraHeight = content->extraHeight();
        m_tip = new KivPointHandleWidget(m_parent, false);
        m_tip->setHasArrow(true, TipArrow);
        m_tip->setWindowFlags(Qt::Widget | Qt::NoDropShadowWindowHint);
        m_tip->setAttribute(Qt::WA_DeleteOnClose);
        m_tip->setCurrentAlignment(KivPointHandleWidget::Top);
        m_tip->setCentreWidget(content);
        m_tip->setCutHeadWidth(TipCutHeadWidth);
        m_tip->setCentreWidgetSize(QSize(TipWidth, m_tipExtraHeight + TipBaseHeight));
        // Puts the arrow under the button's centre, counted from the bubble's left side. If the
        // button is 80 wide in a content area ending at 584, its centre is 531, so the place is
        // 226 - (584 - 531) = 173. The distance to the right edge does not change with the panel's
        // width, so setting it once is enough.
        m_tip->setCutHeadPos(TipWidth - (contentRect().right() + 1 - changeButtonRect().center().x()));
        connect(content, &ClusterGroupImageViewerTipWidget::clickedOkButton, this,
                &ClusterGroupImageViewer::onClickedTipOKButton);
    }
    const QRect content = contentRect();
    // mapTo() requires m_parent to be an ancestor of this panel, so the panel has to stay inside
    // the widget it was constructed with.
    const QPoint corner = mapTo(m_parent, QPoint(content.right() + 1, content.bottom() + 1));
    m_tip->movePos(corner + QPoint(-TipWidth, TipGap));
    m_tip->show();
    m_tip->raiseWidget();
}

void ClusterGroupImageViewer::onClickedTipOKButton()
{
    // Stored before the bubble closes. This also runs when the change button is used, possibly
    // with no bubble there, hence the check below.
    tipMemory()[CoreEngine::instance()->myUid()] = false;
    storeTipMemory();
    if (m_tip)
        m_tip->close();
}

void ClusterGroupImageViewer::onRecvLMSShowTip(qulonglong schoolId, qulonglong courseId)
{
    Q_UNUSED(schoolId)
    if (m_clusterId.id() != courseId)
        return;
    // Blocks the tip for this binding only: nothing is stored, so the next reset() may show it
    // again.
    m_tipAllowed = false;
    if (m_tip && m_tip->isVisible()) {
        m_tip->hideWidget();
        m_touchShown = false;
        // With the tip still due, the button would otherwise stay up by itself; this sends it back
        // to hover and touch.
        m_tipSuppressed = true;
        update();
    }
}

// ---- Input ----

void ClusterGroupImageViewer::onTouchMousePressed(QWindow *w, QPoint p, bool isSynthesized)
{
    Q_UNUSED(w)
    if (KivTouch::instance()->deviceType() == KivTouch::TouchScreen && isSynthesized
        && QApplication::widgetAt(p) == this) {
        const QPoint local = mapFromGlobal(p);
        if (changeButtonVisible() && buttonRectFor(tr("ID_ChangedImage"), false).contains(local)) {
            update(); // the mouse press that follows handles the click
            return;
        }
        // Touches that get here flip the button: the first shows it, the next hides it.
        if (mayChangeImage()) {
            m_touchShown = !m_touchShown;
            update();
        }
        return;
    }
    // Reached by presses elsewhere and by those not made from a touch; they end the state a touch
    // had set.
    m_touchShown = false;
    update();
}

void ClusterGroupImageViewer::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // The button is tested first, so where a long title runs beneath it the button wins.
    if (changeButtonVisible() && changeButtonRect().contains(event->pos()))
        emit signalClickedChangedImageButton();
    else if (titleRect().contains(event->pos()))
        emit signalClickedTitle();
}

void ClusterGroupImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const bool overButton = changeButtonVisible() && changeButtonRect().contains(event->pos());
    const bool overTitle = underMouse() && titleRect().contains(event->pos());
    setCursor(overButton || overTitle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ClusterGroupImageViewer::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    // Hovering decides whether the button is painted, so entering and leaving both need a repaint.
    update();
}

void ClusterGroupImageViewer::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    update();
}

void ClusterGroupImageViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Also moves a tip already on show to the panel's new lower right corner.
    tryShowTip();
}

void ClusterGroupImageViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tryShowTip();
}

// ---- Painting ----

const QImage &ClusterGroupImageViewer::scaledImage(const QSize &content, qreal ratio)
{
    // cacheKey() changes with the image's contents, so a new image from setImage() makes the kept
    // copy stale without any explicit reset.
    if (m_scaledKey == m_image.cacheKey() && m_scaledFor == content && qFuzzyCompare(m_scaledRatio, ratio))
        return m_scaled;
    QImage image = m_image;
    const int wantedHeight = int(content.height() * ratio);
    // A low image is first brought up to the panel's height; a very wide, low one (a line of
    // pixels) would grow to hundreds of megabytes that way, and goes straight to the width.
    const double grownWidth = double(image.width()) * wantedHeight / image.height();
    // For a target height of 100, an image of 200 x 50 grows to 400 x 100 first, while one of 8000
    // x 20 would become 40000 wide and skips this step. The caller has ruled out a height of 0.
    if (wantedHeight > image.height() && grownWidth <= MaxGrownWidth)
        image = image.scaledToHeight(wantedHeight, Qt::SmoothTransformation);
    // Sized in device pixels to stay sharp on scaled screens; at least 1, as a width of 0 would
    // give a null image.
    m_scaled = image.scaledToWidth(qMax(1, int(content.width() * ratio)), Qt::SmoothTransformation);
    m_scaledKey = m_image.cacheKey();
    m_scaledFor = content;
    m_scaledRatio = ratio;
    return m_scaled;
}

void ClusterGroupImageViewer::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QRect content = contentRect();
    QPainterPath clip;
    clip.addRoundedRect(content, Radius, Radius);
    // Stays set for everything below, so picture, texts and button are all cut to the rounded
    // panel.
    painter.setClipPath(clip);

    if (!m_image.isNull() && m_image.width() > 0 && m_image.height() > 0 && content.width() > 0) {
        const QImage &image = scaledImage(content.size(), KivUtils::screenDeviceRatio(this));
        // In floating point: a portrait image must not divide by zero.
        const double aspect = double(image.width()) / double(image.height());
        // The picture always fills the width and is centred in height. At a content width of 568
        // an 800 x 400 image is drawn 284 high from y = 49 - 142 = -93, and the clip cuts what
        // lies outside; a very low one leaves white above and below.
        const int drawnHeight = int(content.width() / aspect);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(content.x(), content.center().y() - drawnHeight / 2, content.width(), drawnHeight),
                          image);
    }

    painter.setPen(m_textColour);
    painter.setFont(pixelFont(painter.font(), TitlePixelSize, TitleWeight));
    painter.drawText(QRect(QPoint(content.x() + TextLeft, content.y() + TitleTop), QPoint(width(), height())),
                     Qt::AlignLeft | Qt::AlignTop, m_title);
    if (m_showSchoolName) {
        painter.setFont(pixelFont(painter.font(), SchoolPixelSize, 50));
        painter.drawText(QRect(QPoint(content.x() + TextLeft, content.y() + SchoolTop), QPoint(width(), height())),
                         Qt::AlignLeft | Qt::AlignTop, m_schoolName);
    }

    if (changeButtonVisible()) {
        const QRect button = changeButtonRect();
        painter.setFont(pixelFont(painter.font(), ButtonPixelSize));
        painter.setPen(Qt::white);
        painter.setBrush(Qt::white);
        // The two white shapes overlap, so the inner area covers 0.7 + 0.3 * 0.7 = 0.91 and the
        // rim stays fainter. Opacity goes back to 1 before the label, which would otherwise be
        // see-through too.
        painter.setOpacity(0.7);
        painter.drawRoundedRect(button, 3, 3);
        painter.drawRoundedRect(button.adjusted(1, 1, -1, -1), 4, 4);
        painter.setOpacity(1.0);
        painter.setPen(ButtonText);
        painter.drawText(button, Qt::AlignCenter, tr("ID_ClusterImage_ChangedImage"));
    }
}
