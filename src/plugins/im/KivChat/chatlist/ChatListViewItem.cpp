#include "ChatListViewItem.h"

#include "chatlist/ChatListModel.h"
#include "common/ConversationName.h"
#include "common/RowPictures.h"
#include "chatlist/TaskBandTexts.h"
#include "chatlist/LastLineCache.h"
#include "chatlist/LessonBandTexts.h"
#include "chatlist/TextShapes.h"
#include "common/EmojiText.h"
#include "common/FormatTime.h"
#include "common/MemberNames.h"
#include "common/MessageTexts.h"
#include "common/OncePerPeriod.h"
#include "common/RowStyle.h"

#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/UserDeviceManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivCourseEngine/CourseUtilities.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmoteManager.h>
#include <KivWidgets/KivModal.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDrag>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <QTextBlock>
#include <QTextFragment>
#include <QWidget>

#include <algorithm>

using namespace KivEngine;
using namespace KivChat;
using KivChat::RowStyle::hex;

namespace {

constexpr int BandHeight = 64; // contact, lesson and task bands
constexpr int ButtonWidth = 76;
constexpr int DragDelayMs = 100;   // the press is held this long before a move drags the row
constexpr int DragDistance = 5;    // more than this, in Manhattan length, drags the row
constexpr int DetachDistance = 64; // a drag this long opens the conversation in a window

constexpr QColor RowHover = hex(0xF4F6F8);
constexpr QColor RowReadOnly(255, 255, 255, 230);
constexpr QColor RowOutline = hex(0xE8E8E8);
constexpr QColor NameText = hex(0x000000);
constexpr QColor DarkText = hex(0x232323);
constexpr QColor LineText = hex(0x666666);
using KivChat::RowStyle::GreyText;
constexpr QColor MentionText = hex(0xFF6741);
constexpr QColor BadgeRed = hex(0xED4747);
constexpr QColor OfficialText = hex(0x82848B);
constexpr QColor OfficialOutline = hex(0xDADBE1);
constexpr QColor Green = hex(0x009265);
constexpr QColor GreenHover = hex(0x0C8962);
constexpr QColor GreenPressed = hex(0x00835A);
constexpr QColor GreenEntering = hex(0x98CBBB);

const QString BandPicture = QStringLiteral(":/chat/images/chat/item_bg.png");
const QString BandPictureHover = QStringLiteral(":/chat/images/chat/item_bg_hover.png");
const QString BandPictureSelected = QStringLiteral(":/chat/images/chat/item_bg_selected.png");

// The room a shortened text needs at least: its dots, and a pixel for the rounding of fractional
// advances.
int dotsWidth(const QFontMetrics &fm)
{
    return fm.horizontalAdvance(QChar(0x2026)) + 1;
}

// Line separators become line feeds and no-break spaces blanks; then every line break goes.
void toSingleLineText(QString &text)
{
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
}

QRect contentRectOf(const QRect &optionRect, int row)
{
    return optionRect.adjusted(10, row == 0 ? 4 : 3, -10, -3);
}

SnapshotLessons lessonsOf(const QModelIndex &index)
{
    return index.data(ChatListRole::LessonsRole).value<SnapshotLessons>();
}

ClusterID clusterIdOf(const QModelIndex &index)
{
    return index.data(ChatListRole::ClusterIdRole).value<ClusterID>();
}

bool isFakeRow(const QModelIndex &index)
{
    return index.data(ChatListRole::FakeSessionTypeRole).toInt() != int(FakeSessionType::None);
}

bool isSingleLessonRow(const ClusterID &id, const SnapshotLessons &lessons)
{
    return !lessons.isEmpty() && id.type() == ClusterType::SingleLessonCourse;
}

// The lesson bands of a course row: under the contact band, 64 px per lesson.
QRect lessonAreaOf(const QRect &content, int lessonRows)
{
    QRect area = content;
    area.setTop(content.top() + BandHeight);
    area.setBottom(area.top() + BandHeight * lessonRows);
    return area;
}

QRect lessonBandOf(const QRect &area, int lesson, int lessonRows)
{
    return area.adjusted(10, BandHeight * lesson, -10, -8 - BandHeight * (lessonRows - lesson - 1));
}

// The enter button: the right-most 76 px of its base, over the base's full height.
QRect buttonOf(const QRect &base)
{
    return base.adjusted(base.width() - ButtonWidth, 0, 0, 0);
}

QRect taskBandOf(const QRect &content, int lessonRows, int taskHeight)
{
    QRect band = content;
    band.setTop(content.top() + BandHeight * lessonRows + BandHeight);
    band.setBottom(band.top() + taskHeight);
    return band;
}

} // namespace

// The values in which the lesson bands of a course row and a single-lesson row differ.
struct ChatListViewItem::LessonLook
{
    bool courseRow;
    int textOffset;
    int nameInset; // from the text area's top and bottom
    int nameSize;
    QColor nameColour;
    int labelLift;
    int enterTickOffset;
    int timeLift;
    int tickOffset;
};

// A row's state, read once from the model's roles (and the records they name) before any part
// of the row is painted.
struct ChatListViewItem::RowPaint
{
    QModelIndex index;
    const QStyleOptionViewItem *option = nullptr;
    ClusterID id;
    int fakeType = int(FakeSessionType::None);
    SnapshotLessons lessons;
    bool singleLesson = false;
    int taskHeight = 0;
    // The contact band, for a row that shows one.
    SessionPtr session;
    bool muted = false;  // the conversation does not disturb
    bool pinned = false; // kept at the top of the list
    uint unread = 0;
    bool mentioned = false;
    bool draft = false;
};

// What a contact band shows besides its marks and badge, read before it is drawn: a kept row
// picture is found again by these.
struct ChatListViewItem::ContactTexts
{
    QPixmap avatar;
    QString name;
    bool nameTooltip = true; // false for names the engine makes up
    QString time;
    QString prefix;  // the label before the last-message line
    QString lineKey; // of the laid-out line; empty for a draft's, written afresh
};

namespace {

constexpr int CourseLessonTextOffset = 49;
constexpr int SingleLessonTextOffset = 50;

} // namespace

ChatListViewItem::ChatListViewItem(AbstractItemViewTooltiper *tooltiper, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_cursor(&m_document)
    , m_tooltiper(tooltiper)
{
    LastLineCache::configure(&m_document);
}

// ---- Size and paint ----

QSize ChatListViewItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(ChatListRole::DetachedRole).toBool())
        return QSize(0, 0);
    int height = index.row() == 0 ? 7 : 6;
    height += BandHeight;
    if (isFakeRow(index))
        return QSize(option.rect.width(), height);
    const ClusterID id = clusterIdOf(index);
    if (id.type() == ClusterType::Course)
        height += BandHeight * lessonsOf(index).size() + taskRowHeight(id);
    return QSize(option.rect.width(), height);
}

ChatListViewItem::RowPaint ChatListViewItem::rowPaintOf(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    RowPaint row;
    row.index = index;
    row.option = &option;
    row.id = clusterIdOf(index);
    row.fakeType = index.data(ChatListRole::FakeSessionTypeRole).toInt();
    if (row.fakeType != int(FakeSessionType::None))
        return row;
    row.lessons = lessonsOf(index);
    row.singleLesson = isSingleLessonRow(row.id, row.lessons);
    row.taskHeight = taskRowHeight(row.id);
    if (row.singleLesson)
        return row;
    row.session = index.data(ChatListRole::SessionRole).value<SessionPtr>();
    if (!row.session)
        return row;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(row.id, false);
    const ClusterUserConfigPtr config = info ? info->userConfig : ClusterUserConfigPtr();
    row.muted = config && config->isMsgFree;
    row.pinned = config && config->isMsgTop;
    row.unread = row.session->unreadCount();
    row.mentioned = row.session->isMentionMe();
    row.draft = !row.mentioned && ChatListModel::instance()->hasDraft(row.session->clusterID());
    return row;
}

void ChatListViewItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(ChatListRole::DetachedRole).toBool())
        return;
    if (m_tooltiper)
        m_tooltiper->resetTooltip(index);
    const QRect content = contentRectOf(option.rect, index.row());
    const RowPaint row = rowPaintOf(option, index);
    const QString key =
        m_keepRows && KeptRows::canKeep(painter, option.rect) ? keptRowKey(painter, row, content) : QString();
    if (key.isEmpty()) {
        drawRow(painter, row, content);
        return;
    }
    const auto addKeptTooltip = [this, &row](const QRect &area, const QString &text) {
        addTooltip(row.index, area, text);
    };
    if (m_keptRows.drawKept(painter, key, option.rect, addKeptTooltip))
        return;
    if (!m_keptRows.seenBefore(key)) {
        drawRow(painter, row, content);
        return;
    }
    m_keptRows.keepAndDraw(painter, key, option.rect, [&](QPainter *on, QVector<KeptRows::Tooltip> *tooltips) {
        m_keptTooltips = tooltips;
        drawRow(on, row, content);
        m_keptTooltips = nullptr;
    });
}

void ChatListViewItem::drawRow(QPainter *painter, const RowPaint &row, const QRect &content) const
{
    if (row.fakeType != int(FakeSessionType::None)) {
        drawBackground(painter, row, content, 0, 0);
        if (row.fakeType == int(FakeSessionType::AddFriendsTip))
            drawAddFriendItem(painter, content);
        return;
    }
    if (row.singleLesson) {
        drawBackground(painter, row, content, 0, row.taskHeight);
        drawSingleLessonItem(painter, row, content);
        return;
    }
    const int lessonRows = row.lessons.size();
    drawBackground(painter, row, content, lessonRows, row.taskHeight);
    drawContactItem(painter, row, content.adjusted(0, 0, 0, -(BandHeight * lessonRows + row.taskHeight)));
    drawClassItem(painter, row, lessonAreaOf(content, lessonRows));
    drawTaskItem(painter, row, taskBandOf(content, lessonRows, row.taskHeight));
}

void ChatListViewItem::setRowsKept(bool kept)
{
    m_keepRows = kept;
    m_keptRows.clear();
}

QString ChatListViewItem::keptRowKey(const QPainter *painter, const RowPaint &row, const QRect &content) const
{
    const QString gap(QChar(0x1f));
    const QStyle::State state =
        row.option->state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_ReadOnly);
    const QSize size = row.option->rect.size();
    QString key;
    key.reserve(256);
    key += QString::number(int(state)) + gap + QString::number(size.width()) + gap + QString::number(size.height())
        + gap + QChar(row.index.row() == 0 ? '1' : '0') + QChar(m_tooltiper ? '1' : '0')
        + QString::number(qRound(RowPictures::pixelRatioOf(painter) * 1000)) + gap + painter->font().key() + gap
        + QString::number(row.fakeType) + gap + QString::number(int(row.id.type())) + gap
        + QString::number(row.id.id());
    if (row.fakeType != int(FakeSessionType::None)) {
        if (row.fakeType == int(FakeSessionType::AddFriendsTip))
            key += gap + tr("ID_AddFriends") + gap + tr("ID_ChatList_InviteFriendsToStudy") + gap
                + tr("ID_ChatList_SearchFriendsOrShareYourQRC");
        return key;
    }
    const bool hovering = m_hoverIndex == row.index;
    const auto addLesson = [&](const SnapshotLessonPtr &lesson, bool courseRow, bool hovered) {
        key += gap + lessonBandTexts(lesson, courseRow).key() + gap + QChar(isEntering(row, lesson) ? '1' : '0')
            + QChar(hovered ? '1' : '0') + QChar(hovered && m_pressed ? '1' : '0');
    };
    if (row.singleLesson) {
        key += gap + QString::number(CourseEngine::instance()->coursePixmap(row.id.id()).cacheKey());
        addLesson(row.lessons.first(), false, hovering);
    } else {
        const int lessonRows = row.lessons.size();
        if (row.session) {
            const QRect band = content.adjusted(0, 0, 0, -(BandHeight * lessonRows + row.taskHeight));
            const ContactTexts texts = contactTextsOf(painter, row, band);
            key += gap + QString::number(texts.avatar.cacheKey()) + gap + QChar(row.muted ? '1' : '0')
                + QChar(row.pinned ? '1' : '0') + QChar(row.mentioned ? '1' : '0') + QString::number(row.unread) + gap
                + QChar(texts.nameTooltip ? '1' : '0') + texts.name + gap + texts.time + gap + texts.prefix + gap
                + texts.lineKey;
            // A draft's line is written afresh, so its row is kept by the drafts' revision.
            if (texts.lineKey.isEmpty())
                key += gap + QString::number(ChatListModel::instance()->draftsRevision());
            if (row.id.type() == ClusterType::Assistant)
                key += gap + QChar(ContactsEngine::instance()->isChineseLanguage() ? '1' : '0');
        }
        if (row.id.type() == ClusterType::Course) {
            for (int i = 0; i < lessonRows; ++i)
                addLesson(row.lessons.at(i), true, hovering && m_hoverLesson == i);
        }
    }
    if (row.id.type() == ClusterType::Course && TaskSyncManager::instance()->isSynced()) {
        const ExamInfoPtr exam = ExamManager::instance()->findExam(row.id.id());
        const HomeworkInfoPtr homework = HomeworkManager::instance()->findHomework(row.id.id());
        if (exam || homework) {
            if (const std::optional<TaskBandTexts> texts = taskBandTexts(homework, exam))
                key += gap + texts->title + gap + texts->subtitle + gap + texts->extra + gap + texts->badge + gap
                    + texts->counts;
        }
    }
    key += gap + tr("ID_Enter_StartClass");
    return key;
}

void ChatListViewItem::addTooltip(const QModelIndex &index, const QRect &area, const QString &text) const
{
    if (!m_tooltiper)
        return;
    m_tooltiper->addTooltip(index, area, text);
    if (m_keptTooltips)
        m_keptTooltips->append({area, text});
}

void ChatListViewItem::drawBackground(QPainter *painter, const RowPaint &row, const QRect &rect, int lessonRows,
                                      int taskHeight) const
{
    const QStyleOptionViewItem &option = *row.option;
    QColor fill = Qt::white;
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        fill = RowHover;
    else if (option.state & QStyle::State_ReadOnly)
        fill = RowReadOnly;
    // The outline reaches half a pixel beyond the rectangle on every side.
    const QSize size = rect.size() + QSize(2, 2);
    const QPixmap background =
        RowPictures::paintedPicture(QStringLiteral("kivchat/row/%1").arg(fill.rgba()), size,
                                    RowPictures::pixelRatioOf(painter), [&rect, &fill](QPainter *on) {
                                        on->setRenderHint(QPainter::Antialiasing);
                                        QPainterPath path;
                                        path.addRoundedRect(QRectF(1, 1, rect.width(), rect.height()), 5, 5);
                                        on->fillPath(path, fill);
                                        on->strokePath(path, QPen(RowOutline));
                                    });
    const QPoint origin = rect.topLeft() - QPoint(1, 1);
    constexpr int Edge = 7; // the outline and the rounded corners lie within this many pixels of the edge
    if (fill.alpha() == 255 && size.width() > 2 * Edge && size.height() > 2 * Edge) {
        // Only the edges need blending: the inside is the plain colour.
        const qreal dpr = background.devicePixelRatio();
        const auto copy = [&](const QRect &part) {
            painter->drawPixmap(QRectF(part.translated(origin)), background,
                                QRectF(part.x() * dpr, part.y() * dpr, part.width() * dpr, part.height() * dpr));
        };
        copy(QRect(0, 0, size.width(), Edge));
        copy(QRect(0, size.height() - Edge, size.width(), Edge));
        copy(QRect(0, Edge, Edge, size.height() - 2 * Edge));
        copy(QRect(size.width() - Edge, Edge, Edge, size.height() - 2 * Edge));
        painter->fillRect(QRect(origin + QPoint(Edge, Edge), size - QSize(2 * Edge, 2 * Edge)), fill);
    } else {
        painter->drawPixmap(origin, background);
    }

    const QString &picture = (option.state & QStyle::State_Selected) ? BandPictureSelected
        : (option.state & QStyle::State_MouseOver)                   ? BandPictureHover
                                                                     : BandPicture;
    if (lessonRows <= 0 && taskHeight < 1)
        return;
    // The picture stretched to a band, kept at that size.
    const auto drawBand = [painter, &picture](const QRect &target) {
        const QPixmap band = RowPictures::cachedPicture(
            QStringLiteral("kivchat/band/") + picture, target.size(), RowPictures::pixelRatioOf(painter), [&]() {
                const qreal dpr = RowPictures::pixelRatioOf(painter);
                QPixmap stretched =
                    QPixmap(picture).scaled(QSize(qCeil(target.width() * dpr), qCeil(target.height() * dpr)));
                stretched.setDevicePixelRatio(dpr);
                return stretched;
            });
        painter->drawPixmap(target.topLeft(), band);
    };
    for (int i = 0; i < lessonRows; ++i)
        drawBand(rect.adjusted(6, BandHeight + BandHeight * i, -6, -(BandHeight * (lessonRows - i - 1) + taskHeight)));
    if (taskHeight >= 1)
        drawBand(rect.adjusted(6, BandHeight * lessonRows + BandHeight, -6, 0));
}

QString ChatListViewItem::formatTime(qint64 secs, bool withClock)
{
    return KivChat::formatTime(secs, withClock);
}

// ---- Input ----

int ChatListViewItem::lessonButtonAt(const QModelIndex &index, const QPoint &point, const QRect &optionRect)
{
    if (isFakeRow(index))
        return -1;
    const QRect content = contentRectOf(optionRect, index.row());
    const SnapshotLessons lessons = lessonsOf(index);
    if (isSingleLessonRow(clusterIdOf(index), lessons))
        return buttonOf(content).contains(point) ? 0 : -1;
    const int lessonRows = lessons.size();
    const QRect area = lessonAreaOf(content, lessonRows);
    for (int i = 0; i < lessonRows; ++i) {
        if (buttonOf(lessonBandOf(area, i, lessonRows)).contains(point))
            return i;
    }
    return -1;
}

bool ChatListViewItem::isOnTaskItem(const QModelIndex &index, const QPoint &point, const QRect &optionRect)
{
    if (isFakeRow(index))
        return false;
    const int taskHeight = taskRowHeight(clusterIdOf(index));
    if (taskHeight == 0)
        return false;
    const QRect content = contentRectOf(optionRect, index.row());
    return taskBandOf(content, lessonsOf(index).size(), taskHeight).contains(point);
}

bool ChatListViewItem::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseMove)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const bool realRow = !isFakeRow(index);
    const ClusterID id = clusterIdOf(index);

    // Touch input, which the window system turns into mouse events, never drags a row out.
    if (realRow && mouse->source() != Qt::MouseEventSynthesizedBySystem) {
        const auto now = std::chrono::steady_clock::now();
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_pressTime = now;
            m_pressPos = mouse->pos();
            m_pressIndex = index;
        } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)
                   && now - m_pressTime >= std::chrono::milliseconds(DragDelayMs)
                   && (mouse->pos() - m_pressPos).manhattanLength() > DragDistance) {
            startDrag(m_pressIndex, option.rect, option.widget);
        }
    }

    if (realRow && id.type() != ClusterType::Private) {
        m_hoverLesson = lessonButtonAt(index, mouse->pos(), option.rect);
        m_hoverTask = isOnTaskItem(index, mouse->pos(), option.rect);
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            m_pressed = false;
            if (m_hoverLesson != -1) {
                enterLesson(model, index);
                return true;
            }
            if (m_hoverTask)
                return true;
        } else if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && m_hoverLesson != -1) {
            m_pressed = true;
            return true;
        } else if (type == QEvent::MouseMove) {
            if (m_hoverLesson == -1 && !m_hoverTask) {
                const bool wasHovering = m_hoverIndex.isValid();
                m_hoverIndex = QModelIndex();
                return wasHovering;
            }
            m_pressed = mouse->buttons().testFlag(Qt::LeftButton);
            m_hoverIndex = index;
            return true;
        }
    } else {
        m_hoverLesson = -1;
        m_hoverIndex = QModelIndex();
    }

    // The view neither selects nor makes current a row pressed with the right button.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton)
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void ChatListViewItem::enterLesson(QAbstractItemModel *model, const QModelIndex &index)
{
    auto *listModel = qobject_cast<ChatListModel *>(model);
    if (!listModel)
        return;
    const SnapshotLessonPtr lesson = listModel->getLesson(index.row(), m_hoverLesson);
    if (!lesson || !CourseEngine::instance()->canEnterClassroom(lesson->classId))
        return;
    // A second click while the classroom starts does nothing.
    const QList<quint64> entering = index.data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>();
    if (entering.contains(lesson->classId))
        return;
    KivTrack::instance()->setEnterClassForwardPage(QStringLiteral("Nembrix首页"));
    emit enterClassRoom(lesson->schoolId, lesson->classId, clusterIdOf(index).id());
}

void ChatListViewItem::startDrag(const QModelIndex &index, const QRect &rect, const QWidget *widget)
{
    if (!widget || !index.isValid())
        return;
    // Read before the drag: the list may change while it runs.
    ClusterID id = clusterIdOf(index);
    const QPoint start = QCursor::pos();
    QPixmap picture = dragPixmap(index, widget);
    qreal scale = 1.0;
    if (!QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling)) {
        scale = KivUtils::winMonitorScale(start);
        picture = picture.scaled(QSize(qRound(picture.width() * scale), qRound(picture.height() * scale)),
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QPoint corner = widget->mapToGlobal(rect.topLeft());

    auto *drag = new QDrag(const_cast<QWidget *>(widget));
    drag->setMimeData(new QMimeData);
    drag->setPixmap(picture);
    const QPointF hotSpot = QPointF(start - corner) * scale;
    drag->setHotSpot(QPoint(qRound(hotSpot.x()), qRound(hotSpot.y())));
    // The pointer stays an arrow over places that take nothing.
    drag->setDragCursor(QPixmap(QStringLiteral(":/chat/images/chat/cursor-arrow.png")), Qt::IgnoreAction);
    KivModal::exec(drag, Qt::MoveAction, Qt::MoveAction);

    const QPoint end = QCursor::pos();
    if ((start - end).manhattanLength() < DetachDistance)
        return;
    if (id.type() == ClusterType::SingleLessonCourse)
        id.setType(ClusterType::Course);
    emit ImSignalObject::instance()->showSingleChat(id);
}

QPixmap ChatListViewItem::dragPixmap(const QModelIndex &index, const QWidget *widget) const
{
    const qreal dpr = widget->devicePixelRatioF();
    QStyleOptionViewItem option;
    option.initFrom(widget);
    option.state = QStyle::State_ReadOnly;
    QRect rect(0, 0, option.rect.width(), BandHeight);
    QPixmap picture(QSize(qRound(rect.width() * dpr), qRound(rect.height() * dpr)));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    rect.adjust(10, 0, -10, 0);
    const RowPaint row = rowPaintOf(option, index);
    drawBackground(&painter, row, rect, 0, 0);
    if (row.id.type() != ClusterType::SingleLessonCourse)
        drawContactItem(&painter, row, rect);
    else
        drawSingleLessonItem(&painter, row, rect);
    painter.end();
    return picture;
}

// ---- The contact band ----

namespace {

QPixmap avatarOf(const ClusterID &id, qreal dpr)
{
    auto *avatars = AvatarManager::instance();
    const QSize size(36, 36);
    switch (id.type()) {
    case ClusterType::Private: {
        const UserInfoPtr peer = ContactsEngine::instance()->targetUserInfo(id);
        return RowPictures::shapedPicture(avatars->getUserAvatar(peer ? peer->uid : 0), RowPictures::Shape::Circle,
                                          size, dpr);
    }
    case ClusterType::SchoolTeacher:
        return RowPictures::shapedPicture(avatars->getUserAvatar(id.id()), RowPictures::Shape::Circle, size, dpr);
    case ClusterType::Questionnaire:
        return RowPictures::shapedPicture(QPixmap(QStringLiteral(":/chat/images/chat/questionnaires_avatar.png")),
                                          RowPictures::Shape::Circle, size, dpr);
    case ClusterType::Assistant:
        return RowPictures::shapedPicture(avatars->getOfficialGroupAvatar(id), RowPictures::Shape::Circle, size, dpr);
    default:
        return RowPictures::shapedPicture(avatars->getClusterAvatar(id, false), RowPictures::Shape::RoundedSquare, size,
                                          dpr);
    }
}

} // namespace

namespace {

QRect contactInnerOf(const QRect &rect)
{
    return rect.adjusted(10, 12, -10, -12);
}

QRect contactTextOf(const QRect &rect)
{
    return contactInnerOf(rect).adjusted(50, 0, 0, 0);
}

QRect nameRectOf(const QRect &text, bool muted)
{
    return text.adjusted(0, 0, -(8 + (muted ? 12 : 0)), 0);
}

} // namespace

ChatListViewItem::ContactTexts ChatListViewItem::contactTextsOf(const QPainter *painter, const RowPaint &row,
                                                                const QRect &rect) const
{
    ContactTexts texts;
    if (!row.session)
        return texts;
    texts.avatar = avatarOf(row.id, RowPictures::pixelRatioOf(painter));
    const QRect text = contactTextOf(rect);
    const QFontMetrics nameMetrics(TextShapes::pixelFont(painter->font(), 15), painter->device());
    texts.name = conversationName(row.id, nameMetrics, nameRectOf(text, row.muted).width(), texts.nameTooltip);
    texts.time = formatTime(row.session->msgTime(), false);

    const QFont lineFont = TextShapes::pixelFont(painter->font(), 12);
    const QFontMetrics lineMetrics(lineFont, painter->device());
    const int lineWidth =
        text.width() - (TextShapes::advance(TextShapes::pixelFont(painter->font(), 10), texts.time) + 6);
    // The label leaves the message at least its dots.
    const auto shortLabel = [&](const QString &label) {
        const int room = lineWidth - dotsWidth(lineMetrics);
        return TextShapes::advance(lineFont, label) > room ? TextShapes::elided(lineFont, label, room) : label;
    };
    if (row.draft)
        texts.prefix = shortLabel(tr("ID_MeetingChatList_Draft"));
    else if (row.mentioned)
        texts.prefix = shortLabel(tr("ID_MeetingChatList_HasMentionMe"));
    else if (row.muted && row.unread > 1)
        texts.prefix = shortLabel(tr("ID_ChatList_item", nullptr, int(row.unread)));
    texts.lineKey = lineKey(row, lineFont, lineWidth, texts.prefix);
    return texts;
}

void ChatListViewItem::drawContactItem(QPainter *painter, const RowPaint &row, const QRect &rect) const
{
    drawContactItem(painter, row, rect, contactTextsOf(painter, row, rect));
}

void ChatListViewItem::drawContactItem(QPainter *painter, const RowPaint &row, const QRect &rect,
                                       const ContactTexts &texts) const
{
    if (!row.session)
        return;
    const QRect inner = contactInnerOf(rect);
    const QRect avatar = inner.adjusted(0, 2, 36 - inner.width(), -2);
    painter->drawPixmap(avatar, texts.avatar);

    const QRect text = contactTextOf(rect);
    if (row.muted)
        RowPictures::renderSvg(painter, QStringLiteral(":/common/images/common/mute.svg"),
                               text.adjusted(text.width() - 12, 4, 0, 18 - text.height()));
    if (row.pinned)
        RowPictures::renderSvg(painter, QStringLiteral(":/common/images/common/top.svg"),
                               rect.adjusted(rect.width() - 10, 0, 0, 10 - rect.height()));

    painter->save();
    drawName(painter, row, text, texts);
    painter->save();
    const int timeWidth = drawTime(painter, texts, text);
    drawLastMessageLine(painter, row, text.adjusted(0, 0, -(timeWidth + 6), 0), texts);
    painter->restore();
    drawBadge(painter, row, avatar.topRight());
    painter->restore();
}

void ChatListViewItem::drawName(QPainter *painter, const RowPaint &row, const QRect &text,
                                const ContactTexts &texts) const
{
    const QFont nameFont = TextShapes::pixelFont(painter->font(), 15);
    painter->setFont(nameFont);
    painter->setPen(NameText);
    const QRect nameRect = nameRectOf(text, row.muted);
    const bool tooltipAllowed = texts.nameTooltip;
    const QString &name = texts.name;
    int nameWidth = nameRect.width();
    QString officialLabel;
    const QFont labelFont = TextShapes::pixelFont(painter->font(), 11);
    if (row.id.type() == ClusterType::Assistant) {
        officialLabel =
            ContactsEngine::instance()->isChineseLanguage() ? QStringLiteral("官方") : QStringLiteral("Official");
        nameWidth -= TextShapes::advance(labelFont, officialLabel) + 14;
    }
    const QString shown = TextShapes::limited(painter->font(), name, nameWidth).simplified();
    if (tooltipAllowed && shown != name)
        addTooltip(row.index, nameRect.adjusted(0, 0, 0, painter->fontMetrics().height() - nameRect.height()), name);
    TextShapes::draw(painter, nameRect, Qt::AlignLeft | Qt::AlignTop, shown);
    // The name's length, not the name: logs leave the machine with support requests.
    const QString drawn = QStringLiteral("name: %1 id: %2 type: %3 ")
                              .arg(QStringLiteral("(%1 characters)").arg(shown.size()), QString::number(row.id.id()),
                                   QString::number(int(row.id.type())));
    KIV_INFO_ONCE_PER(KivChat::RepeatedLogPeriodSecs, drawn) << "draw contacts" << drawn;

    if (officialLabel.isEmpty())
        return;
    const int shownWidth = TextShapes::advance(nameFont, shown);
    const QFontMetrics labelMetrics(labelFont);
    const int labelWidth = TextShapes::advance(labelFont, officialLabel);
    const QRect labelRect = nameRect.adjusted(shownWidth + 8, 3, labelWidth + shownWidth + 14 - nameRect.width(),
                                              labelMetrics.height() + 2 - nameRect.height());
    painter->setFont(labelFont);
    painter->setPen(OfficialText);
    TextShapes::draw(painter, labelRect, Qt::AlignCenter, officialLabel);
    painter->setPen(OfficialOutline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(labelRect, 3, 3);
}

int ChatListViewItem::drawTime(QPainter *painter, const ContactTexts &texts, const QRect &text) const
{
    painter->setFont(TextShapes::pixelFont(painter->font(), 10));
    painter->setPen(GreyText);
    const QString &time = texts.time;
    TextShapes::draw(painter, text, Qt::AlignRight | Qt::AlignBottom, time);
    return TextShapes::advance(painter->font(), time);
}

void ChatListViewItem::drawLastMessageLine(QPainter *painter, const RowPaint &row, QRect line,
                                           const ContactTexts &texts) const
{
    painter->setFont(TextShapes::pixelFont(painter->font(), 12));
    painter->setPen(LineText);
    const QFont font = painter->font();
    const QFontMetrics fm = painter->fontMetrics();
    const QString &prefix = texts.prefix;

    // A line is laid out once for what it shows; a draft's is written afresh each time.
    const QString &key = texts.lineKey;
    const QTextDocument *doc = key.isEmpty() ? nullptr : m_lines.find(key);
    if (!doc) {
        QTextDocument *written = key.isEmpty() ? &m_document : m_lines.add(key);
        if (written->defaultFont() != font)
            written->setDefaultFont(font);
        m_cursor = QTextCursor(written);
        m_cursor.beginEditBlock();
        m_cursor.select(QTextCursor::Document);
        m_cursor.removeSelectedText();
        m_cursor.setCharFormat(QTextCharFormat());
        if (row.draft) {
            m_cursor.insertText(prefix);
        } else {
            QTextCharFormat format = m_cursor.charFormat();
            format.setForeground(row.mentioned ? MentionText : LineText);
            m_cursor.insertText(prefix, format);
        }
        msgToString(row.session, fm, line.width() - TextShapes::advance(font, prefix));
        m_cursor.endEditBlock();
        m_cursor = QTextCursor(&m_document);
        doc = written;
    }
    line.setTop(line.top() + int(line.height() - doc->size().height() + 1));
    painter->translate(line.topLeft());
    const QRect clip(0, 0, line.width(), line.height());
    painter->setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, LineText);
    doc->documentLayout()->draw(painter, context);
}

QString ChatListViewItem::lineKey(const RowPaint &row, const QFont &font, int width, const QString &prefix) const
{
    const ClusterID &id = row.session->clusterID();
    if (row.draft || ChatListModel::instance()->hasDraft(id))
        return QString();
    // Everything msgToString reads of the conversation and the engines.
    const MessageTexts::Message message = MessageTexts::Message::of(*row.session);
    const quint64 me = CoreEngine::instance()->myUid();
    QString name;
    if (!message.undone && id.type() != ClusterType::Private && message.talker != me
        && MessageTexts::sender(MessageTexts::Place::List, message.type) == MessageTexts::Sender::Before)
        name = memberNameOr(id, message.talker, MemberNameOptions::nickname(), message.strTalker);
    const bool walksText = !message.undone && message.type == int(ChatMsgType::Text);
    const QChar gap(0x1f);
    return font.key() + gap + QString::number(width) + gap + prefix + gap + QString::number(int(row.mentioned)) + gap
        + name + gap + QString::number(int(walksText)) + gap
        + (walksText ? message.content.text() : MessageTexts::summary(MessageTexts::Place::List, message));
}

// The unread badge at the avatar's corner, or a dot for a conversation that does not disturb.
void ChatListViewItem::drawBadge(QPainter *painter, const RowPaint &row, const QPoint &corner) const
{
    if (row.unread < 1)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.muted) {
        QPainterPath dot;
        dot.addEllipse(QPointF(corner), 3, 3);
        painter->fillPath(dot, BadgeRed);
    } else {
        const QString count = row.unread <= 99 ? QString::number(row.unread) : QStringLiteral("99+");
        const QRectF box(corner.x() - 12, corner.y() - 8, 23, 16);
        QPainterPath shape;
        if (row.unread <= 99)
            shape.addEllipse(box.center(), 8, 8);
        else
            shape.addRoundedRect(box, 8, 8);
        painter->fillPath(shape, BadgeRed);
        painter->setPen(Qt::white);
        painter->setFont(TextShapes::pixelFont(painter->font(), 10));
        TextShapes::draw(painter, shape.boundingRect(), Qt::AlignCenter, count);
    }
    painter->restore();
}

// ---- The last-message line ----

void ChatListViewItem::toSingleLine(QString &text) const
{
    toSingleLineText(text);
}

void ChatListViewItem::msgToString(const SessionPtr &session, const QFontMetrics &fm, int width) const
{
    QTextCharFormat fmt = m_cursor.charFormat();
    fmt.setForeground(LineText);
    const ClusterID &id = session->clusterID();
    // A draft hides the last message, a recalled one too.
    if (ChatListModel::instance()->hasDraft(id)) {
        draftToString(session, fm, width);
        return;
    }
    const auto insertElided = [&](const QString &text, int room) {
        m_cursor.insertText(fm.elidedText(text, Qt::ElideRight, room), fmt);
    };
    const MessageTexts::Message message = MessageTexts::Message::of(*session);
    const bool fromMe = message.talker == CoreEngine::instance()->myUid();
    if (!message.undone && id.type() != ClusterType::Private && !fromMe
        && MessageTexts::sender(MessageTexts::Place::List, message.type) == MessageTexts::Sender::Before) {
        const QString name = memberNameOr(id, message.talker, MemberNameOptions::nickname(), message.strTalker);
        const QString colon = QStringLiteral(": ");
        // A long name is shortened so that the body keeps at least its dots.
        const int nameRoom = width - fm.horizontalAdvance(colon) - dotsWidth(fm);
        const QString shown =
            fm.horizontalAdvance(name) > nameRoom ? fm.elidedText(name, Qt::ElideRight, nameRoom) : name;
        if (!shown.isEmpty()) {
            const QString prefix = shown + colon;
            m_cursor.insertText(prefix, fmt);
            width -= fm.horizontalAdvance(prefix);
        }
    }
    if (!message.undone && message.type == int(ChatMsgType::Text)) {
        layEmojiLine(message.content.text(), fm, width, toSingleLineText, &m_cursor, fmt);
        return;
    }
    insertElided(MessageTexts::summary(MessageTexts::Place::List, message), width);
}

void ChatListViewItem::draftToString(const SessionPtr &session, const QFontMetrics &fm, int width) const
{
    QString shown; // what was written so far, emoji by their codes
    int used = 0;
    QTextDocument draft;
    QTextCursor(&draft).insertFragment(ChatListModel::instance()->draft(session->clusterID()));
    const QSize emojiSize = EmoteManager::emojiSize(EmoteManager::Small);

    // One piece of text; false once the width is used up (the piece is then shortened).
    const auto addText = [&](QString piece) {
        const int advance = fm.horizontalAdvance(piece);
        used += advance;
        if (used >= width) {
            const int room = shown.isEmpty() ? width : width - (used - advance);
            m_cursor.insertText(KivUtilsHelper::limitString(fm, piece, room, Qt::ElideRight));
            return false;
        }
        m_cursor.insertText(piece);
        shown += piece;
        return true;
    };

    for (QTextBlock block = draft.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == EmojiObjectType) {
                for (int i = 0; i < fragment.length(); ++i) {
                    used += emojiSize.width();
                    // The first emoji shows even when it alone is wider than the line.
                    if (used >= width && !shown.isEmpty()) {
                        m_cursor.insertText(QStringLiteral("..."));
                        return;
                    }
                    QTextCharFormat emoji = format;
                    emoji.setProperty(ChatObjectProperty::EmojiSizeProperty, emojiSize);
                    emoji.setProperty(ChatObjectProperty::EmojiFlagProperty, 0);
                    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), emoji);
                    if (used >= width)
                        return;
                    shown += format.property(ChatObjectProperty::EmojiCodeProperty).toString();
                }
            } else if (format.isImageFormat()) {
                for (int i = 0; i < fragment.length(); ++i) {
                    QString piece;
                    switch (format.property(ChatObjectProperty::KindProperty).toInt()) {
                    case ChatObjectKind::Image:
                        piece = tr("ID_MeetingChatList_Image");
                        break;
                    case ChatObjectKind::File:
                        piece = tr("ID_MeetingChatList_File");
                        break;
                    case ChatObjectKind::Mention:
                        piece = format.property(ChatObjectProperty::MentionTextProperty).toString();
                        break;
                    default:
                        continue;
                    }
                    if (!addText(piece))
                        return;
                }
            } else {
                QString piece = fragment.text();
                toSingleLine(piece);
                if (!addText(piece))
                    return;
            }
        }
    }
}

// ---- Course and single-lesson rows ----

void ChatListViewItem::drawClassItem(QPainter *painter, const RowPaint &row, const QRect &rect) const
{
    if (row.id.type() != ClusterType::Course)
        return;
    static const LessonLook look{true, CourseLessonTextOffset, 9, 13, NameText, 22, 34, 25, 33};
    const int lessonRows = row.lessons.size();
    for (int i = 0; i < lessonRows; ++i) {
        const QRect band = lessonBandOf(rect, i, lessonRows);
        const bool hovered = m_hoverIndex == row.index && m_hoverLesson == i;
        drawLesson(painter, row, row.lessons.at(i), look, band, band.adjusted(0, 1, 0, 0), band, hovered);
    }
}

void ChatListViewItem::drawSingleLessonItem(QPainter *painter, const RowPaint &row, const QRect &rect) const
{
    if (row.lessons.isEmpty())
        return;
    static const LessonLook look{false, SingleLessonTextOffset, 0, 15, DarkText, 26, 38, 26, 38};
    drawLesson(painter, row, row.lessons.first(), look, rect.adjusted(10, 12, -10, -12), rect.adjusted(0, 1, -1, -1),
               rect, m_hoverIndex == row.index);
}

void ChatListViewItem::drawLesson(QPainter *painter, const RowPaint &row, const SnapshotLessonPtr &lesson,
                                  const LessonLook &look, const QRect &band, const QRect &clip, const QRect &buttonBase,
                                  bool hovered) const
{
    drawLesson(painter, row, lesson, look, band, clip, buttonBase, hovered, lessonBandTexts(lesson, look.courseRow));
}

void ChatListViewItem::drawLesson(QPainter *painter, const RowPaint &row, const SnapshotLessonPtr &lesson,
                                  const LessonLook &look, const QRect &band, const QRect &clip, const QRect &buttonBase,
                                  bool hovered, const LessonBandTexts &texts) const
{
    const QModelIndex &index = row.index;
    const ClusterID &id = row.id;
    painter->save();
    // The band's rounded corners touch only the enter button, which is clipped to them below.
    painter->setClipRect(clip);

    // Picture and the mark of a device of the user's that is in the classroom.
    QRect picture;
    QRect device;
    if (look.courseRow) {
        picture = band.adjusted(12, 13, 42 - band.width(), -13);
        RowPictures::renderSvg(painter, QStringLiteral(":/chat/images/chat/course_icon.svg"), picture);
        device = QRect(picture.right() - 12, picture.bottom() - 15, 16, 16);
    } else {
        picture = band.adjusted(0, 2, 36 - band.width(), -2);
        painter->drawPixmap(picture,
                            RowPictures::shapedPicture(CourseEngine::instance()->coursePixmap(id.id()),
                                                       RowPictures::Shape::RoundedSquare, picture.size(),
                                                       RowPictures::pixelRatioOf(painter)));
        device = QRect(picture.right() - 15, picture.bottom() - 12, 16, 14);
    }
    if (!texts.deviceIcon.isEmpty())
        RowPictures::renderSvg(painter, texts.deviceIcon, device);

    // Name, teacher and length.
    const QRect textArea = band.adjusted(look.textOffset, 0, 0, 0);
    const QString &name = texts.name;
    const QRect nameRect = textArea.adjusted(0, look.nameInset, -80, -look.nameInset);
    painter->setFont(TextShapes::pixelFont(painter->font(), look.nameSize));
    painter->setPen(look.nameColour);
    const QString shown = TextShapes::limited(painter->font(), name, nameRect.width());
    if (shown != name)
        addTooltip(index, nameRect.adjusted(0, 0, 0, painter->fontMetrics().height() - nameRect.height()), name);
    TextShapes::draw(painter, nameRect, Qt::AlignLeft | Qt::AlignTop, shown);

    const bool canEnter = texts.canEnter;
    painter->setFont(TextShapes::pixelFont(painter->font(), 12));
    painter->setPen(GreyText);
    const QFont small = painter->font();
    // The suffix alone may be wider than the line.
    TextShapes::draw(painter, nameRect, Qt::AlignLeft | Qt::AlignBottom,
                     TextShapes::elided(small,
                                        TextShapes::limited(small, texts.teacher,
                                                            nameRect.width() - TextShapes::advance(small, texts.suffix))
                                            + texts.suffix,
                                        nameRect.width()));

    if (look.courseRow) {
        const QString lessonText = CourseUtilities::snapshotLessonToString(lesson);
        KIV_INFO_ONCE_PER(KivChat::RepeatedLogPeriodSecs, lessonText)
            << "draw class" << lessonText << " name" << QStringLiteral("(%1 characters)").arg(shown.size())
            << " canEnter" << canEnter;
    }

    // The enter button, or the start time and what is left until it. A text too wide for its room
    // is drawn smaller, down to its least size, then shortened, with a tooltip of the whole.
    const QRect button = buttonOf(buttonBase);
    const auto drawFitted = [&](const QString &text, const QRect &area, Qt::Alignment alignment, int size,
                                int leastSize, int room) {
        while (size > leastSize && TextShapes::advance(TextShapes::pixelFont(painter->font(), size), text) > room)
            --size;
        painter->setFont(TextShapes::pixelFont(painter->font(), size));
        QString drawn = text;
        if (TextShapes::advance(painter->font(), text) > room) {
            drawn = TextShapes::elided(painter->font(), text, room).simplified();
            addTooltip(index, button, text);
        }
        TextShapes::draw(painter, area, alignment, drawn);
    };
    constexpr int TickSize = 11;
    if (canEnter) {
        QColor colour = Green;
        if (isEntering(row, lesson))
            colour = GreenEntering;
        else if (hovered && m_pressed)
            colour = GreenPressed;
        else if (hovered)
            colour = GreenHover;
        painter->save();
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(clip), 4, 4);
        painter->setClipPath(rounded);
        painter->fillRect(button, colour);
        painter->restore();
        painter->setFont(TextShapes::pixelFont(painter->font(), 18));
        painter->setPen(Qt::white);
        TextShapes::draw(painter, button.adjusted(0, 0, 0, -look.labelLift), Qt::AlignHCenter | Qt::AlignBottom,
                         tr("ID_Enter_StartClass"));
        drawFitted(texts.tick, button.adjusted(0, look.enterTickOffset, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   TickSize, 9, button.width());
    } else {
        painter->setPen(Green);
        drawFitted(texts.startTime, button.adjusted(0, 0, 0, -look.timeLift), Qt::AlignHCenter | Qt::AlignBottom, 18,
                   TickSize, button.width());
        painter->setFont(TextShapes::pixelFont(painter->font(), TickSize));
        const QRect tickArea = button.adjusted(0, look.tickOffset, 0, 0);
        if (texts.listedSoon) {
            const QString &tick = texts.tick;
            if (TextShapes::advance(painter->font(), tick) <= button.width())
                TextShapes::draw(painter, tickArea, Qt::AlignHCenter | Qt::AlignTop, tick);
            else // the countdown may reach 20 px into the text area
                drawFitted(tick, tickArea.adjusted(-20, 0, 0, 0), Qt::AlignRight | Qt::AlignTop, TickSize, TickSize,
                           button.width() + 20);
        } else {
            drawFitted(texts.startDate, tickArea, Qt::AlignHCenter | Qt::AlignTop, TickSize, TickSize, button.width());
        }
    }
    painter->restore();
}

bool ChatListViewItem::isEntering(const RowPaint &row, const SnapshotLessonPtr &lesson)
{
    const QList<quint64> entering = row.index.data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>();
    return entering.contains(lesson->classId);
}

// ---- Task band and add-friends row ----

int ChatListViewItem::taskRowHeight(const ClusterID &id)
{
    if (id.type() != ClusterType::Course || !TaskSyncManager::instance()->isSynced())
        return 0;
    const bool hasTask =
        ExamManager::instance()->findExam(id.id()) || HomeworkManager::instance()->findHomework(id.id());
    return hasTask ? BandHeight : 0;
}

void ChatListViewItem::drawTaskItem(QPainter *painter, const RowPaint &row, const QRect &rect) const
{
    const ClusterID &id = row.id;
    if (id.type() != ClusterType::Course || !TaskSyncManager::instance()->isSynced())
        return;
    const ExamInfoPtr exam = ExamManager::instance()->findExam(id.id());
    const HomeworkInfoPtr homework = HomeworkManager::instance()->findHomework(id.id());
    if (!exam && !homework)
        return;
    const QRect band = rect.adjusted(10, 0, -10, -8);
    painter->save();
    RowPictures::renderSvg(painter, QStringLiteral(":/chat/images/chat/hw_icon.svg"),
                           band.adjusted(12, 13, 42 - band.width(), -13));
    const QRect area = band.adjusted(49, 9, -12, -9);

    const std::optional<TaskBandTexts> found = taskBandTexts(homework, exam);
    if (!found) {
        painter->restore();
        return;
    }
    const TaskBandTexts &texts = *found;

    const QFont small = TextShapes::pixelFont(painter->font(), 12);
    const int reserve = std::max(TextShapes::advance(small, texts.badge), TextShapes::advance(small, texts.counts));
    painter->setFont(TextShapes::pixelFont(painter->font(), 13));
    painter->setPen(NameText);
    TextShapes::draw(painter, area, Qt::AlignLeft | Qt::AlignTop,
                     TextShapes::limited(painter->font(), texts.title, area.width() - reserve));
    painter->setFont(small);
    painter->setPen(GreyText);
    const QString subtitle = TextShapes::limited(small, texts.subtitle, area.width() - reserve);
    TextShapes::draw(painter, area, Qt::AlignLeft | Qt::AlignBottom, subtitle);
    if (!texts.extra.isEmpty()) {
        TextShapes::draw(painter, area.adjusted(TextShapes::advance(small, subtitle) + 10, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignBottom, texts.extra);
    }
    if (texts.counts.isEmpty()) {
        painter->setFont(TextShapes::pixelFont(painter->font(), 11));
        painter->setPen(Green);
        TextShapes::draw(painter, area, Qt::AlignRight | Qt::AlignVCenter, texts.badge);
    } else {
        TextShapes::draw(painter, area, Qt::AlignRight | Qt::AlignBottom, texts.counts);
        painter->setFont(TextShapes::pixelFont(painter->font(), 11));
        painter->setPen(Green);
        TextShapes::draw(painter, area, Qt::AlignRight | Qt::AlignTop, texts.badge);
    }
    painter->restore();
}

void ChatListViewItem::drawAddFriendItem(QPainter *painter, const QRect &rect) const
{
    const QRect area = rect.adjusted(12, 10, -12, -10);
    painter->save();
    constexpr int gap = 8;
    const QString link = tr("ID_AddFriends");
    const QFont small = TextShapes::pixelFont(painter->font(), 12);
    const int room = area.width() - TextShapes::advance(small, link) - gap;

    painter->setFont(TextShapes::pixelFont(painter->font(), 15));
    painter->setPen(DarkText);
    TextShapes::draw(painter, area, Qt::AlignLeft | Qt::AlignTop,
                     TextShapes::elided(painter->font(), tr("ID_ChatList_InviteFriendsToStudy"), room));
    painter->setFont(small);
    painter->setPen(GreyText);
    TextShapes::draw(painter, area, Qt::AlignLeft | Qt::AlignBottom,
                     TextShapes::elided(small, tr("ID_ChatList_SearchFriendsOrShareYourQRC"), room));
    painter->setPen(Green);
    TextShapes::draw(painter, area, Qt::AlignRight | Qt::AlignVCenter, link);
    painter->restore();
}
