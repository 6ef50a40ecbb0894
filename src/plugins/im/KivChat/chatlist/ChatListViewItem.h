#pragma once

#include "kivchat_export.h"

#include "chatlist/KeptRows.h"
#include "chatlist/LastLineCache.h"
#include "chatlist/LessonBandTexts.h"

#include <KivChatEngine/ExamInfo.h>
#include <KivChatEngine/HomeworkInfo.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>
#include <KivCourseEngine/SnapshotLesson.h>

#include <QPersistentModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>

#include <chrono>

class AbstractItemViewTooltiper;
class QFontMetrics;

// The delegate of the conversation list: sizes and paints every row from the list model's
// roles (the contact band, a course's lesson bands and its task band, a single-lesson row, the
// add-friends row), registers tooltips for the texts it had to shorten, turns clicks on a
// lesson's enter button into enterClassRoom, and lets a conversation be dragged out of the list
// into a window of its own.
class KIVCHAT_EXPORT ChatListViewItem : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The tooltip object is the list's; it is not owned and may be null.
    explicit ChatListViewItem(AbstractItemViewTooltiper *tooltiper, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The short time of the list ("hh:mm" today, "yesterday", the weekday within the week, the
    // date before); withClock adds the time of day, as the message list's time rows show it.
    // Empty for 0.
    static QString formatTime(qint64 secs, bool withClock);

    // Hit tests over a row's option rectangle: the lesson whose enter button holds the point
    // (-1: none), and whether the point is on the task band.
    static int lessonButtonAt(const QModelIndex &index, const QPoint &point, const QRect &optionRect);
    static bool isOnTaskItem(const QModelIndex &index, const QPoint &point, const QRect &optionRect);
    // Whether conversation rows are kept as pictures between paints (on by default); off, every
    // paint draws each row afresh, with the same pixels.
    void setRowsKept(bool kept);
    // The height of a course conversation's homework and exam band: 64 once the tasks are
    // synchronised and the course has either, else 0.
    static int taskRowHeight(const KivEngine::ClusterID &id);

signals:
    void enterClassRoom(qulonglong schoolId, qulonglong classId, qulonglong courseId);
    // Declared for the list widget; a click on the task band reaches the widget instead.
    void enterHomework(HomeworkInfoPtr hwInfo);
    void enterExam(ExamInfoPtr hwInfo);

private:
    struct LessonLook;
    struct RowPaint;
    struct ContactTexts;

    static RowPaint rowPaintOf(const QStyleOptionViewItem &option, const QModelIndex &index);

    // The parts of a row, each over its own rectangle.
    void drawBackground(QPainter *painter, const RowPaint &row, const QRect &rect, int lessonRows,
                        int taskHeight) const;
    void drawRow(QPainter *painter, const RowPaint &row, const QRect &content) const;
    // The key of a row's kept picture: everything its pixels come from.
    QString keptRowKey(const QPainter *painter, const RowPaint &row) const;
    ContactTexts contactTextsOf(const QPainter *painter, const RowPaint &row, const QRect &rect) const;
    void drawContactItem(QPainter *painter, const RowPaint &row, const QRect &rect) const;
    void drawContactItem(QPainter *painter, const RowPaint &row, const QRect &rect, const ContactTexts &texts) const;
    void drawName(QPainter *painter, const RowPaint &row, const QRect &text, const ContactTexts &texts) const;
    // The width of the time drawn.
    int drawTime(QPainter *painter, const ContactTexts &texts, const QRect &text) const;
    void drawLastMessageLine(QPainter *painter, const RowPaint &row, QRect line, const ContactTexts &texts) const;
    void drawBadge(QPainter *painter, const RowPaint &row, const QPoint &corner) const;
    void drawClassItem(QPainter *painter, const RowPaint &row, const QRect &rect) const;
    void drawSingleLessonItem(QPainter *painter, const RowPaint &row, const QRect &rect) const;
    void drawLesson(QPainter *painter, const RowPaint &row, const KivEngine::SnapshotLessonPtr &lesson,
                    const LessonLook &look, const QRect &band, const QRect &clip, const QRect &buttonBase,
                    bool hovered) const;
    void drawLesson(QPainter *painter, const RowPaint &row, const KivEngine::SnapshotLessonPtr &lesson,
                    const LessonLook &look, const QRect &band, const QRect &clip, const QRect &buttonBase, bool hovered,
                    const KivChat::LessonBandTexts &texts) const;
    // What a lesson's band shows: read once per paint of its row.
    static KivChat::LessonBandTexts lessonTextsOf(const RowPaint &row, const KivEngine::SnapshotLessonPtr &lesson,
                                                  bool courseRow);
    // Whether the classroom of the lesson is being entered from this row.
    static bool isEntering(const RowPaint &row, const KivEngine::SnapshotLessonPtr &lesson);
    void drawTaskItem(QPainter *painter, const RowPaint &row, const QRect &rect) const;
    void drawAddFriendItem(QPainter *painter, const QRect &rect) const;

    // The last-message line, appended at m_cursor within width pixels.
    void msgToString(const KivEngine::SessionPtr &session, const QFontMetrics &fm, int width) const;
    // What a row's last-message line shows, as the key of its laid-out line; empty for a line
    // that is not kept (a draft's).
    QString lineKey(const RowPaint &row, const QFont &font, int width, const QString &prefix) const;
    void draftToString(const KivEngine::SessionPtr &session, const QFontMetrics &fm, int width) const;
    void toSingleLine(QString &text) const;

    // Registers a tooltip with the list's tooltip object, and with the picture being kept.
    void addTooltip(const QModelIndex &index, const QRect &area, const QString &text) const;

    void enterLesson(QAbstractItemModel *model, const QModelIndex &index);
    void startDrag(const QModelIndex &index, const QRect &rect, const QWidget *widget);
    QPixmap dragPixmap(const QModelIndex &index, const QWidget *widget) const;

    mutable QTextDocument m_document;
    mutable QTextCursor m_cursor;
    mutable KeptRows m_keptRows;
    bool m_keepRows = true;
    // The tooltips of the row being drawn into a kept picture, else null.
    mutable QVector<KeptRows::Tooltip> *m_keptTooltips = nullptr;
    QModelIndex m_hoverIndex;
    int m_hoverLesson = -1;
    bool m_pressed = false;
    bool m_hoverTask = false;
    AbstractItemViewTooltiper *m_tooltiper = nullptr;
    QPoint m_pressPos;
    // Persistent: the list may change between the press and the move that drags the row out.
    QPersistentModelIndex m_pressIndex;
    std::chrono::steady_clock::time_point m_pressTime;
};
