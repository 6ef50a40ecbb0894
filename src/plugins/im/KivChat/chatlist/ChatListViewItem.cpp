/*
 * Lays out, paints and handles the mouse for one row of the conversation list. Painting first
 * gathers a row's data into a RowPaint, turns that into a text key, and then either replays a kept
 * picture for the key or draws the row part by part. Size hint, painting and hit tests share the
 * same rectangle helpers, so a change to one band's geometry has to reach all three. Mouse events
 * update the hover and pressed members, which the next paint and its key read back. Dragging a row
 * far enough asks for its conversation to be shown in a window, using a picture made by the same
 * drawing methods.
 */
#include "ChatListViewItem.h"

#include "chatlist/ChatListViewItemParts.h"

#include "chatlist/ChatListModel.h"
#include "common/ConversationName.h"
#include "common/RowPictures.h"
#include "chatlist/TaskBandTexts.h"
#include "chatlist/LastLineCache.h"
#include "chatlist/LessonBandTexts.h"
#include "common/FormatTime.h"

#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>
#include <KivWidgets/KivModal.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringBuilder>
#include <QtMath>
#include <QWidget>

using namespace KivEngine;
using namespace KivChat;
using namespace ChatListViewItemParts;

namespace {

constexpr int DragDelayMs = 100;   // the press is held this long before a move drags the row
constexpr int DragDistance = 5;    // more than this, in Manhattan length, drags the row
constexpr int DetachDistance = 64; // a drag this long opens the conversation in a window
constexpr QColor RowHover = hex(0xF4F6F8);
// Alpha 230 lets about a tenth of what lies beneath show through; this translucency is also what
// makes drawBackground blend the whole picture instead of filling the inside.
constexpr QColor RowReadOnly(255, 255, 255, 230);
constexpr QColor RowOutline = hex(0xE8E8E8);
const QString BandPicture = QStringLiteral(":/chat/images/chat/item_bg.png");
const QString BandPictureHover = QStringLiteral(":/chat/images/chat/item_bg_hover.png");
const QString BandPictureSelected = QStringLiteral(":/chat/images/chat/item_bg_selected.png");

// The insets must add up to the extra height in sizeHint: 4 + 3 = 7 for the first row, 3 + 3 = 6
// for the others. What remains is then exactly the bands, for instance 64 px for a row with a
// contact band alone.
QRect contentRectOf(const QRect &optionRect, int row)
{
    return optionRect.adjusted(10, row == 0 ? 4 : 3, -10, -3);
}

// A row that gives no value for the role yields an empty list, so callers can take its size
// without a check.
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

// Both conditions count: a single-lesson course whose lesson list is empty is treated as an
// ordinary conversation row, with a session and a contact band.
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

// The contact band: the content above the lesson and task bands.
QRect contactBandOf(const QRect &content, int lessonRows, int taskHeight)
{
    // Only the bottom edge moves. With two lessons and a task band, 256 px of content lose 64 * 2
    // + 64 = 192 and leave the 64 px contact band.
    return content.adjusted(0, 0, 0, -(BandHeight * lessonRows + taskHeight));
}

QRect taskBandOf(const QRect &content, int lessonRows, int taskHeight)
{
    // The task band follows the contact band and the lessons: with two lessons it starts 192 px
    // below the content's top. QRect's bottom is inclusive, so a height of 0 still gives a
    // rectangle one pixel high; isOnTaskItem returns before using that.
    QRect band = content;
    band.setTop(content.top() + BandHeight * lessonRows + BandHeight);
    band.setBottom(band.top() + taskHeight);
    return band;
}

} // namespace

// m_cursor is built on m_document, so the document has to stay declared before the cursor in the
// class.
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
    // A detached conversation keeps its row in the model but takes no room; paint makes the same
    // test and draws nothing.
    if (index.data(ChatListRole::DetachedRole).toBool())
        return QSize(0, 0);
    // These are the vertical insets that contentRectOf takes off again. The first row of a course
    // with two lessons and no task comes to 7 + 64 + 128 = 199 px, of which 192 are content.
    int height = index.row() == 0 ? 7 : 6;
    height += BandHeight;
    if (isFakeRow(index))
        return QSize(option.rect.width(), height);
    const ClusterID id = clusterIdOf(index);
    // Only course rows grow by lesson and task bands; a single-lesson row shows its lesson inside
    // the one 64 px band.
    if (id.type() == ClusterType::Course)
        height += BandHeight * lessonsOf(index).size() + taskRowHeight(id);
    return QSize(option.rect.width(), height);
}

// Fills in only what the kind of row needs and returns early, leaving the other members at their
// defaults. Fake rows stop after their type and single-lesson rows before the session, so a null
// session tells paint that there are no contact texts to read.
ChatListViewItem::RowPaint ChatListViewItem::rowPaintOf(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    RowPaint row;
    row.index = index;
    // Only the address is stored: the option must outlive the RowPaint.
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
    // Either the cluster info or its user config may be missing, in which case the row counts as
    // neither muted nor pinned.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(row.id, false);
    const ClusterUserConfigPtr config = info ? info->userConfig : ClusterUserConfigPtr();
    row.muted = config && config->isMsgFree;
    row.pinned = config && config->isMsgTop;
    row.unread = row.session->unreadCount();
    row.mentioned = row.session->isMentionMe();
    // A mention takes precedence over a draft: while the user is mentioned, the drafts are not
    // even asked for.
    row.draft = !row.mentioned && ChatListModel::instance()->hasDraft(row.session->clusterID());
    return row;
}

void ChatListViewItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(ChatListRole::DetachedRole).toBool())
        return;
    // Clears what the previous paint registered for this row before any text is measured again;
    // every path below registers its tooltips anew.
    if (m_tooltiper)
        m_tooltiper->resetTooltip(index);
    const QRect content = contentRectOf(option.rect, index.row());
    RowPaint row = rowPaintOf(option, index);
    // The contact band's and the lessons' texts are read once: for the key and for drawing.
    if (row.session) {
        row.texts = contactTextsOf(painter, row, contactBandOf(content, row.lessons.size(), row.taskHeight));
        row.hasTexts = true;
    }
    if (row.singleLesson || row.id.type() == ClusterType::Course) {
        // The texts are appended in the order of row.lessons, and lessonTextsOf relies on equal
        // positions in the two lists.
        for (const SnapshotLessonPtr &lesson : qAsConst(row.lessons))
            row.lessonTexts << lessonBandTexts(lesson, !row.singleLesson);
    }
    // An empty key means the row is not to be kept, either because keeping is switched off or
    // because canKeep refuses this painter and rectangle.
    const QString key = m_keepRows && KeptRows::canKeep(painter, option.rect) ? keptRowKey(painter, row) : QString();
    if (key.isEmpty()) {
        drawRow(painter, row, content);
        return;
    }
    // A replayed picture runs no text drawing, so its tooltips have to be registered from the
    // stored list. m_keptTooltips is null at this point, so they are not recorded a second time.
    const auto addKeptTooltip = [this, &row](const QRect &area, const QString &text) {
        addTooltip(row.index, area, text);
    };
    if (m_keptRows.drawKept(painter, key, option.rect, addKeptTooltip))
        return;
    // A key that has not been seen before is drawn straight to the painter; making a picture is
    // left for a key that comes up again.
    if (!m_keptRows.seenBefore(key)) {
        drawRow(painter, row, content);
        return;
    }
    m_keptRows.keepAndDraw(painter, key, option.rect, [&](QPainter *on, QVector<KeptRows::Tooltip> *tooltips) {
        // While this pointer is set, addTooltip also records into the picture's list. It has to be
        // reset after drawRow, or tooltips of rows drawn later would go into this row's list.
        m_keptTooltips = tooltips;
        drawRow(on, row, content);
        m_keptTooltips = nullptr;
    });
}

void ChatListViewItem::drawRow(QPainter *painter, const RowPaint &row, const QRect &content) const
{
    // Every fake row gets a background, but only the add-friends tip has content drawn on it.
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
    // The background goes first because it also paints the pictures behind the lesson and task
    // bands, which the calls below draw over.
    drawBackground(painter, row, content, lessonRows, row.taskHeight);
    drawContactItem(painter, row, contactBandOf(content, row.lessons.size(), row.taskHeight));
    drawClassItem(painter, row, lessonAreaOf(content, lessonRows));
    drawTaskItem(painter, row, taskBandOf(content, lessonRows, row.taskHeight));
}

// The kept pictures are dropped on either change, so switching keeping on again starts from an
// empty store.
void ChatListViewItem::setRowsKept(bool kept)
{
    m_keepRows = kept;
    m_keptRows.clear();
}

// Whatever changes a row's look has to appear in this key, or an outdated picture is shown. When a
// drawing method starts to depend on something new, add it here as well.
QString ChatListViewItem::keptRowKey(const QPainter *painter, const RowPaint &row) const
{
    // The separator keeps neighbouring values apart: without it a width of 12 with a height of 3
    // would read the same as 1 with 23.
    const QString gap(QChar(0x1f));
    const QStyle::State state =
        row.option->state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_ReadOnly);
    const QSize size = row.option->rect.size();
    QString key;
    key.reserve(256);
    // The first row differs by its top inset, so its position counts only as first or not. The
    // tooltip object's presence counts because addTooltip records nothing without one. The pixel
    // ratio is rounded to thousandths, so 1.25 becomes 1250.
    key += QString::number(int(state)) + gap + QString::number(size.width()) + gap + QString::number(size.height())
        + gap + QChar(row.index.row() == 0 ? '1' : '0') + QChar(m_tooltiper ? '1' : '0')
        + QString::number(qRound(RowPictures::pixelRatioOf(painter) * 1000)) + gap + painter->font().key() + gap
        + QString::number(row.fakeType) + gap + QString::number(int(row.id.type())) + gap
        + QString::number(row.id.id());
    if (row.fakeType != int(FakeSessionType::None)) {
        // The translated texts themselves are in the key, so a change of language leads to a new
        // picture.
        if (row.fakeType == int(FakeSessionType::AddFriendsTip))
            key += gap + tr("ID_AddFriends") + gap + tr("ID_ChatList_InviteFriendsToStudy") + gap
                + tr("ID_ChatList_SearchFriendsOrShareYourQRC");
        return key;
    }
    const bool hovering = m_hoverIndex == row.index;
    const auto addLesson = [&](const SnapshotLessonPtr &lesson, bool courseRow, bool hovered) {
        // Pressed counts only together with hovered, as in drawLesson, so pressing one lesson's
        // button leaves the other lessons' part of the key unchanged.
        key += gap + lessonTextsOf(row, lesson, courseRow).key() + gap + QChar(isEntering(row, lesson) ? '1' : '0')
            + QChar(hovered ? '1' : '0') + QChar(hovered && m_pressed ? '1' : '0');
    };
    if (row.singleLesson) {
        // QPixmap's cache key changes with its contents, so a course picture that arrives later
        // gives the row a new key.
        key += gap + QString::number(CourseEngine::instance()->coursePixmap(row.id.id()).cacheKey());
        addLesson(row.lessons.first(), false, hovering);
    } else {
        const int lessonRows = row.lessons.size();
        if (row.session) {
            const ContactTexts &texts = row.texts;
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
    // These are the conditions under which drawTaskItem draws. If no texts come back nothing is
    // added, yet the room for the band is still covered by the row's height above.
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
    // Without a tooltip object nothing is recorded for the kept picture either.
    if (!m_tooltiper)
        return;
    m_tooltiper->addTooltip(index, area, text);
    if (m_keptTooltips)
        m_keptTooltips->append({area, text});
}

void ChatListViewItem::drawBackground(QPainter *painter, const RowPaint &row, const QRect &rect, int lessonRows,
                                      int taskHeight) const
{
    // Builds the rounded card as a picture and then lays the stretched band pictures over it.
    // Selected and hovered rows share one fill colour and differ only in their band picture.
    const QStyleOptionViewItem &option = *row.option;
    QColor fill = Qt::white;
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        fill = RowHover;
    else if (option.state & QStyle::State_ReadOnly)
        fill = RowReadOnly;
    // The outline reaches half a pixel beyond the rectangle on every side.
    const QSize size = rect.size() + QSize(2, 2);
    const QPixmap background =
        RowPictures::paintedPicture(QLatin1String("kivchat/row/") % QString::number(fill.rgba()), size,
                                    RowPictures::pixelRatioOf(painter), [&rect, &fill](QPainter *on) {
                                        on->setRenderHint(QPainter::Antialiasing);
                                        QPainterPath path;
                                        // The path starts at (1, 1) because the picture is a pixel
                                        // larger on each side, which leaves room for the outer
                                        // half of the outline. The origin below is moved back by
                                        // the same pixel.
                                        path.addRoundedRect(QRectF(1, 1, rect.width(), rect.height()), 5, 5);
                                        on->fillPath(path, fill);
                                        on->strokePath(path, QPen(RowOutline));
                                    });
    const QPoint origin = rect.topLeft() - QPoint(1, 1);
    constexpr int Edge = 7; // the outline and the rounded corners lie within this many pixels of the edge
    // For 300 x 64 of content the picture is 302 x 66: four strips of 7 px are copied from it and
    // the remaining 288 x 52 px are filled. A translucent fill or a very small row takes the whole
    // picture instead.
    if (fill.alpha() == 255 && size.width() > 2 * Edge && size.height() > 2 * Edge) {
        // Only the edges need blending: the inside is the plain colour.
        const qreal dpr = background.devicePixelRatio();
        const auto copy = [&](const QRect &part) {
            // The target is in logical pixels but the source in the pixmap's own pixels. At a
            // ratio of 1.5 a 7 px edge is 10.5 source pixels, hence the floating-point rectangles.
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
                // Scaled to device pixels and rounded up so that the band is fully covered: 271 px
                // at 1.25 are 338.75 and become 339. Setting the ratio afterwards brings the
                // picture back to its logical size when drawn.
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
    // The button is taken from the whole content, the same base that drawSingleLessonItem passes
    // on, so the clickable area matches the painted one.
    if (isSingleLessonRow(clusterIdOf(index), lessons))
        return buttonOf(content).contains(point) ? 0 : -1;
    const int lessonRows = lessons.size();
    const QRect area = lessonAreaOf(content, lessonRows);
    for (int i = 0; i < lessonRows; ++i) {
        // Uses the band and button helpers of drawClassItem; change them together, or clicks land
        // beside the painted button.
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
    // Leaving here matters: the band of height 0 would still hold one row of pixels.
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
    // The cast is valid because only the four mouse event types get this far.
    auto *mouse = static_cast<QMouseEvent *>(event);
    const bool realRow = !isFakeRow(index);
    const ClusterID id = clusterIdOf(index);

    // Touch input, which the window system turns into mouse events, never drags a row out.
    if (realRow && mouse->source() != Qt::MouseEventSynthesizedBySystem) {
        const auto now = std::chrono::steady_clock::now();
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_pressTime = now;
            m_pressPos = mouse->pos();
            // The row is remembered at the press because the pointer may be over another one by
            // the time the drag starts.
            m_pressIndex = index;
        } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)
                   && now - m_pressTime >= std::chrono::milliseconds(DragDelayMs)
                   && (mouse->pos() - m_pressPos).manhattanLength() > DragDistance) {
            // Both the time and the distance must be reached: a move of (3, 2) is 5 and stays a
            // click, (3, 3) is 6 and drags. The call returns only after the drag has ended.
            startDrag(m_pressIndex, option.rect, option.widget);
        }
    }

    if (realRow && id.type() != ClusterType::Private) {
        // Worked out again for each mouse event before any branch reads it; enterLesson also takes
        // the lesson's position from m_hoverLesson.
        m_hoverLesson = lessonButtonAt(index, mouse->pos(), option.rect);
        m_hoverTask = isOnTaskItem(index, mouse->pos(), option.rect);
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            // Reset wherever the button comes up on such a row, even when that is no longer over
            // the enter button.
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
                // Leaving a button or task band is reported as handled once, while a hover was
                // still set; later moves over the rest of the row return false.
                const bool wasHovering = m_hoverIndex.isValid();
                m_hoverIndex = QModelIndex();
                return wasHovering;
            }
            // Follows the button during a move, so a pointer that slides onto the enter button
            // with the left button down shows it pressed.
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
    // With a model of another class the cast gives null and the click has no effect.
    auto *listModel = qobject_cast<ChatListModel *>(model);
    if (!listModel)
        return;
    const SnapshotLessonPtr lesson = listModel->getLesson(index.row(), m_hoverLesson);
    // The classroom may have closed since the row was painted, so the engine is asked again at the
    // click.
    if (!lesson || !CourseEngine::instance()->canEnterClassroom(lesson->classId))
        return;
    // A second click while the classroom starts does nothing.
    const QList<quint64> entering = index.data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>();
    if (entering.contains(lesson->classId))
        return;
    // Set before the signal, so that directly connected slots already run with it in place.
    KivTrack::instance()->setEnterClassForwardPage(QStringLiteral("Nembrix首页"));
    emit enterClassRoom(lesson->schoolId, lesson->classId, clusterIdOf(index).id());
}

void ChatListViewItem::startDrag(const QModelIndex &index, const QRect &rect, const QWidget *widget)
{
    // The index comes from a persistent one, which turns invalid when its row is removed between
    // press and drag.
    if (!widget || !index.isValid())
        return;
    // Read before the drag: the list may change while it runs.
    ClusterID id = clusterIdOf(index);
    const QPoint start = QCursor::pos();
    QPixmap picture = dragPixmap(index, widget);
    qreal scale = 1.0;
    if (!QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling)) {
        // Without Qt's own scaling the picture is enlarged here, and the hot spot below by the
        // same factor. At 1.5 a 300 px picture becomes 450, and a pointer 40 px from its corner
        // holds it at 60.
        scale = KivUtils::winMonitorScale(start);
        picture = picture.scaled(QSize(qRound(picture.width() * scale), qRound(picture.height() * scale)),
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QPoint corner = widget->mapToGlobal(rect.topLeft());

    auto *drag = new QDrag(const_cast<QWidget *>(widget));
    // The mime data is empty: the drag carries nothing to drop, and its outcome is read from the
    // pointer's travel below, not from exec's result. QDrag takes ownership of the object.
    drag->setMimeData(new QMimeData);
    drag->setPixmap(picture);
    const QPointF hotSpot = QPointF(start - corner) * scale;
    drag->setHotSpot(QPoint(qRound(hotSpot.x()), qRound(hotSpot.y())));
    // The pointer stays an arrow over places that take nothing.
    drag->setDragCursor(QPixmap(QStringLiteral(":/chat/images/chat/cursor-arrow.png")), Qt::IgnoreAction);
    KivModal::exec(drag, Qt::MoveAction, Qt::MoveAction);

    const QPoint end = QCursor::pos();
    // Measured from start to end in Manhattan length: (40, 23) is 63 and does nothing, (40, 24) is
    // 64 and opens the window.
    if ((start - end).manhattanLength() < DetachDistance)
        return;
    // The conversation is requested as a course with the same number, whichever of the two types
    // the row had.
    if (id.type() == ClusterType::SingleLessonCourse)
        id.setType(ClusterType::Course);
    emit ImSignalObject::instance()->showSingleChat(id);
}

QPixmap ChatListViewItem::dragPixmap(const QModelIndex &index, const QWidget *widget) const
{
    const qreal dpr = widget->devicePixelRatioF();
    QStyleOptionViewItem option;
    option.initFrom(widget);
    // Replaces the flags initFrom took from the widget, so that drawBackground picks the
    // translucent fill.
    option.state = QStyle::State_ReadOnly;
    // The picture is always one band high: lesson and task bands are not part of it, which is why
    // drawBackground gets zeros for them.
    QRect rect(0, 0, option.rect.width(), BandHeight);
    QPixmap picture(QSize(qRound(rect.width() * dpr), qRound(rect.height() * dpr)));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Applied after the picture has its full width, leaving 10 transparent pixels on both sides as
    // in the list, so the hot spot measured from the row's corner fits.
    rect.adjust(10, 0, -10, 0);
    // No texts have been read into this RowPaint, so the lesson drawing fetches them itself
    // through lessonTextsOf.
    const RowPaint row = rowPaintOf(option, index);
    drawBackground(&painter, row, rect, 0, 0);
    if (row.id.type() != ClusterType::SingleLessonCourse)
        drawContactItem(&painter, row, rect);
    else
        drawSingleLessonItem(&painter, row, rect);
    painter.end();
    return picture;
}
