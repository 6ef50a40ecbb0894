#pragma once

// What the files of the conversation row delegate share: the bands' metrics and colours, where
// each band lies in a row, and the delegate's own records of a row being painted. The delegate
// is written in three files along its sections: sizes, painting and input (ChatListViewItem.cpp),
// the contact band and its last-message line (ChatListViewItemContact.cpp), the course,
// single-lesson and task bands and the add-friends row (ChatListViewItemBands.cpp).

#include "chatlist/ChatListModel.h"
#include "chatlist/ChatListViewItem.h"
#include "chatlist/LessonBandTexts.h"
#include "common/RowStyle.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>
#include <KivCourseEngine/SnapshotLesson.h>

#include <QColor>
#include <QModelIndex>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>
#include <QVector>

namespace ChatListViewItemParts {

using KivChat::RowStyle::hex;

constexpr int BandHeight = 64; // contact, lesson and task bands
constexpr int ButtonWidth = 76;
constexpr QColor NameText = hex(0x000000);
using KivChat::RowStyle::GreyText;

// A lesson's band among a course row's lessons.
inline QRect lessonBandOf(const QRect &area, int lesson, int lessonRows)
{
    return area.adjusted(10, BandHeight * lesson, -10, -8 - BandHeight * (lessonRows - lesson - 1));
}

// The enter button: the right-most 76 px of its base, over the base's full height.
inline QRect buttonOf(const QRect &base)
{
    return base.adjusted(base.width() - ButtonWidth, 0, 0, 0);
}

} // namespace ChatListViewItemParts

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

// A row's state, read once from the model's roles (and the records they name) before any part
// of the row is painted.
struct ChatListViewItem::RowPaint
{
    QModelIndex index;
    const QStyleOptionViewItem *option = nullptr;
    KivEngine::ClusterID id;
    int fakeType = int(KivEngine::FakeSessionType::None);
    KivEngine::SnapshotLessons lessons;
    bool singleLesson = false;
    int taskHeight = 0;
    // The contact band, for a row that shows one.
    KivEngine::SessionPtr session;
    bool muted = false;  // the conversation does not disturb
    bool pinned = false; // kept at the top of the list
    uint unread = 0;
    bool mentioned = false;
    bool draft = false;
    ContactTexts texts; // read once the row's state is known
    bool hasTexts = false;
    QVector<KivChat::LessonBandTexts> lessonTexts; // of row.lessons, in order, once read
};
