// The conversation row delegate's course, single-lesson and task bands and the add-friends row.
#include "ChatListViewItem.h"

#include "chatlist/ChatListViewItemParts.h"

#include "chatlist/ChatListModel.h"
#include "common/RowPictures.h"
#include "chatlist/TaskBandTexts.h"
#include "chatlist/LessonBandTexts.h"
#include "chatlist/TextShapes.h"
#include "common/OncePerPeriod.h"

#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivCourseEngine/CourseUtilities.h>

#include <QPainter>
#include <QPainterPath>

using namespace KivEngine;
using namespace KivChat;
using namespace ChatListViewItemParts;

namespace {

constexpr QColor DarkText = hex(0x232323);
constexpr QColor Green = hex(0x009265);
constexpr QColor GreenHover = hex(0x0C8962);
constexpr QColor GreenPressed = hex(0x00835A);
constexpr QColor GreenEntering = hex(0x98CBBB);
constexpr int CourseLessonTextOffset = 49;
constexpr int SingleLessonTextOffset = 50;

} // namespace

// ---- Course and single-lesson rows ----

void ChatListViewItem::drawClassItem(QPainter *painter, const RowPaint &row, const QRect &rect) const
{
    // drawRow calls this for ordinary conversations too; they leave here.
    if (row.id.type() != ClusterType::Course)
        return;
    static const LessonLook look{true, CourseLessonTextOffset, 9, 13, NameText, 22, 34, 25, 33};
    const int lessonRows = row.lessons.size();
    for (int i = 0; i < lessonRows; ++i) {
        // lessonButtonAt derives its bands through the same helper, so index i means the same
        // lesson in painting, hovering and clicking.
        const QRect band = lessonBandOf(rect, i, lessonRows);
        // Both the row and the lesson must match, because m_hoverLesson alone says nothing about
        // which row the pointer is on.
        const bool hovered = m_hoverIndex == row.index && m_hoverLesson == i;
        drawLesson(painter, row, row.lessons.at(i), look, band, band.adjusted(0, 1, 0, 0), band, hovered);
    }
}

void ChatListViewItem::drawSingleLessonItem(QPainter *painter, const RowPaint &row, const QRect &rect) const
{
    // dragPixmap chooses this method by the cluster type alone, so the list can be empty here.
    if (row.lessons.isEmpty())
        return;
    static const LessonLook look{false, SingleLessonTextOffset, 0, 15, DarkText, 26, 38, 26, 38};
    // The text band is inset by 12 px at top and bottom, which leaves 40 of 64 px, while the
    // button is based on the full rectangle, as in the hit test.
    drawLesson(painter, row, row.lessons.first(), look, rect.adjusted(10, 12, -10, -12), rect.adjusted(0, 1, -1, -1),
               rect, m_hoverIndex == row.index);
}

void ChatListViewItem::drawLesson(QPainter *painter, const RowPaint &row, const SnapshotLessonPtr &lesson,
                                  const LessonLook &look, const QRect &band, const QRect &clip, const QRect &buttonBase,
                                  bool hovered) const
{
    // Looks the texts up and passes them on; the overload with texts does the drawing.
    drawLesson(painter, row, lesson, look, band, clip, buttonBase, hovered, lessonTextsOf(row, lesson, look.courseRow));
}

LessonBandTexts ChatListViewItem::lessonTextsOf(const RowPaint &row, const SnapshotLessonPtr &lesson, bool courseRow)
{
    // Prefers the texts paint has already read, found by the lesson's position. The stored ones
    // were made for one kind of row, so they are used only if courseRow agrees with it. A RowPaint
    // without stored texts, such as the one for a drag picture, falls through to a fresh read.
    const int at = row.lessons.indexOf(lesson);
    if (at >= 0 && at < row.lessonTexts.size() && courseRow == !row.singleLesson)
        return row.lessonTexts.at(at);
    return lessonBandTexts(lesson, courseRow);
}

void ChatListViewItem::drawLesson(QPainter *painter, const RowPaint &row, const SnapshotLessonPtr &lesson,
                                  const LessonLook &look, const QRect &band, const QRect &clip, const QRect &buttonBase,
                                  bool hovered, const LessonBandTexts &texts) const
{
    const QModelIndex &index = row.index;
    const ClusterID &id = row.id;
    // Paired with the restore at the end: the clip, fonts and pens set below must not reach the
    // next band.
    painter->save();
    // The band's rounded corners touch only the enter button, which is clipped to them below.
    painter->setClipRect(clip);

    // Picture and the mark of a device of the user's that is in the classroom.
    QRect picture;
    QRect device;
    if (look.courseRow) {
        // The right edge is moved relative to the band's width, so the icon is 42 - 12 = 30 px
        // wide in a band of any width. The text offset of 49 leaves 7 px after it.
        picture = band.adjusted(12, 13, 42 - band.width(), -13);
        RowPictures::renderSvg(painter, QStringLiteral(":/chat/images/chat/course_icon.svg"), picture);
        // Lies over the icon's lower right corner and reaches 3 px beyond its right edge.
        device = QRect(picture.right() - 12, picture.bottom() - 15, 16, 16);
    } else {
        // In the 40 px band of a single-lesson row this gives a square of 36 x 36 px.
        picture = band.adjusted(0, 2, 36 - band.width(), -2);
        painter->drawPixmap(picture,
                            RowPictures::shapedPicture(CourseEngine::instance()->coursePixmap(id.id()),
                                                       RowPictures::Shape::RoundedSquare, picture.size(),
                                                       RowPictures::pixelRatioOf(painter)));
        device = QRect(picture.right() - 15, picture.bottom() - 12, 16, 14);
    }
    // An empty icon path means that there is no device to mark.
    if (!texts.deviceIcon.isEmpty())
        RowPictures::renderSvg(painter, texts.deviceIcon, device);

    // Name, teacher and length.
    const QRect textArea = band.adjusted(look.textOffset, 0, 0, 0);
    const QString &name = texts.name;
    // The 80 px at the right are kept free for the enter button or the start time.
    const QRect nameRect = textArea.adjusted(0, look.nameInset, -80, -look.nameInset);
    painter->setFont(TextShapes::pixelFont(painter->font(), look.nameSize));
    painter->setPen(look.nameColour);
    // The result is compared with the full name to find out whether it was shortened; only then
    // does the row need a tooltip.
    const QString shown = TextShapes::limited(painter->font(), name, nameRect.width());
    // The name rectangle also holds the teacher's line, so the tooltip area is cut to one line: 46
    // px with a font height of 18 are changed by 18 - 46 and become 18.
    if (shown != name)
        addTooltip(index, nameRect.adjusted(0, 0, 0, painter->fontMetrics().height() - nameRect.height()), name);
    TextShapes::draw(painter, nameRect, Qt::AlignLeft | Qt::AlignTop, shown);

    const bool canEnter = texts.canEnter;
    painter->setFont(TextShapes::pixelFont(painter->font(), 12));
    painter->setPen(GreyText);
    // Teacher and suffix share the lower line, and the suffix has priority. With 150 px of room
    // and a suffix of 60, the teacher's name is limited to 90 before the two are joined.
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
        // The log gets the number of characters shown, not the name itself.
        KIV_INFO_ONCE_PER(KivChat::RepeatedLogPeriodSecs, lessonText)
            << "draw class" << lessonText << " name" << QStringLiteral("(%1 characters)").arg(shown.size())
            << " canEnter" << canEnter;
    }

    // The enter button, or the start time and what is left until it. A text too wide for its room
    // is drawn smaller, down to its least size, then shortened, with a tooltip of the whole.
    const QRect button = buttonOf(buttonBase);
    const auto drawFitted = [&](const QString &text, const QRect &area, Qt::Alignment alignment, int size,
                                int leastSize, int room) {
        // Goes down one size at a time and stops at the first that fits. From 18 with a least size
        // of 11, at most seven steps are taken; with equal sizes the loop does not run and a wide
        // text is shortened at once.
        while (size > leastSize && TextShapes::advance(TextShapes::pixelFont(painter->font(), size), text) > room)
            --size;
        painter->setFont(TextShapes::pixelFont(painter->font(), size));
        QString drawn = text;
        if (TextShapes::advance(painter->font(), text) > room) {
            drawn = TextShapes::elided(painter->font(), text, room).simplified();
            // The tooltip lies on the button even when the text was given a wider area.
            addTooltip(index, button, text);
        }
        TextShapes::draw(painter, area, alignment, drawn);
    };
    constexpr int TickSize = 11;
    if (canEnter) {
        QColor colour = Green;
        // The order decides: a lesson being entered keeps its pale colour even while it is hovered
        // or pressed.
        if (isEntering(row, lesson))
            colour = GreenEntering;
        else if (hovered && m_pressed)
            colour = GreenPressed;
        else if (hovered)
            colour = GreenHover;
        // The rounded clip replaces the rectangular one, so it gets a save and restore of its own;
        // the labels below are drawn with the rectangle again.
        painter->save();
        QPainterPath rounded;
        // The rounding follows the clip rectangle, not the button, so only button corners that
        // meet the band's corners are cut.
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
        // drawFitted leaves the painter at whatever size it ended with, so the small font has to
        // be set again before the countdown is measured.
        painter->setFont(TextShapes::pixelFont(painter->font(), TickSize));
        const QRect tickArea = button.adjusted(0, look.tickOffset, 0, 0);
        if (texts.listedSoon) {
            const QString &tick = texts.tick;
            // A countdown that fits is centred under the start time. Otherwise it is aligned to
            // the right and grows to the left: a button 70 px wide then gives it 90 px before it
            // is shortened.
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
    // Asked from the model at each call rather than stored in the RowPaint. The lesson must not be
    // null.
    const QList<quint64> entering = row.index.data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>();
    return entering.contains(lesson->classId);
}

// ---- Task band and add-friends row ----

int ChatListViewItem::taskRowHeight(const ClusterID &id)
{
    // Until the tasks are synchronised no room is reserved. sizeHint, painting and the hit test
    // all take the height from here, so they agree as long as the row is laid out again after this
    // answer changes.
    if (id.type() != ClusterType::Course || !TaskSyncManager::instance()->isSynced())
        return 0;
    // One band serves both: a course with an exam and homework still gets a single 64 px.
    const bool hasTask =
        ExamManager::instance()->findExam(id.id()) || HomeworkManager::instance()->findHomework(id.id());
    return hasTask ? BandHeight : 0;
}

void ChatListViewItem::drawTaskItem(QPainter *painter, const RowPaint &row, const QRect &rect) const
{
    const ClusterID &id = row.id;
    // drawRow calls this even for rows without a task band, whose rectangle is then only a pixel
    // high, so the conditions of taskRowHeight are tested again.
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

    // No texts may come back although a task exists; the icon then stands alone in the band.
    const std::optional<TaskBandTexts> found = taskBandTexts(homework, exam);
    if (!found) {
        // The state was saved above, so this early exit has to restore it too.
        painter->restore();
        return;
    }
    const TaskBandTexts &texts = *found;

    const QFont small = TextShapes::pixelFont(painter->font(), 12);
    // Title and subtitle give way to the wider of the two texts at the right. With 240 px of area,
    // a badge of 50 and counts of 70, both are limited to 170. The badge is measured at 12 px but
    // drawn at 11.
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
        // Placed by the width of the subtitle as drawn, after any shortening, with a gap of 10 px.
        TextShapes::draw(painter, area.adjusted(TextShapes::advance(small, subtitle) + 10, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignBottom, texts.extra);
    }
    // A badge on its own is centred vertically. With counts it moves to the top and they take the
    // bottom, still in the small grey font set for the subtitle, which is why they are drawn
    // before the font changes.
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
    // Both lines at the left end before the link: an area of 276 px with a link of 48 leaves 276 -
    // 48 - 8 = 220.
    const int room = area.width() - TextShapes::advance(small, link) - gap;

    painter->setFont(TextShapes::pixelFont(painter->font(), 15));
    painter->setPen(DarkText);
    TextShapes::draw(painter, area, Qt::AlignLeft | Qt::AlignTop,
                     TextShapes::elided(painter->font(), tr("ID_ChatList_InviteFriendsToStudy"), room));
    painter->setFont(small);
    painter->setPen(GreyText);
    TextShapes::draw(painter, area, Qt::AlignLeft | Qt::AlignBottom,
                     TextShapes::elided(small, tr("ID_ChatList_SearchFriendsOrShareYourQRC"), room));
    // The painter still has the 12 px font with which the link was measured; another font set
    // before this point would make the reserved room wrong.
    painter->setPen(Green);
    TextShapes::draw(painter, area, Qt::AlignRight | Qt::AlignVCenter, link);
    painter->restore();
}
