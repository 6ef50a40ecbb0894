#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QPixmap>
#include <QString>

class QTextOption;

// A micro-lecture or a whole collection shared into a conversation: the cover with a play mark
// (and the collection tag), the title on at most two lines, the author; a click opens the
// detail page in a window of the host.
class KIVCHAT_EXPORT ChatMessageMicrolectureShareItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMicrolectureShareItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    quint64 collectionId() const { return m_collectionId; }
    quint64 lectureId() const { return m_lectureId; }
    quint64 authorUid() const { return m_authorUid; }
    QString title() const { return m_title; }
    QString authorName() const { return m_authorName; }
    bool isCollection() const { return m_isCollection; }
    bool hasCover() const { return !m_cover.isNull(); }

    // Opens the detail page; the widget is not used.
    void openMicrolecture(QWidget *widget);
    // The "collection" tag, made once per process at the first ratio asked for.
    static QPixmap collectionTagPixmap(qreal devicePixelRatio);

    // ---- Shared with the invitation card ----
    // A cover cached under the message's local extra "uuid"; null when there is none or it
    // does not decode.
    static QPixmap loadCover(const KivEngine::ChatMsg &msg);
    // The cover (or the default artwork), the play mark and, when asked, the collection tag.
    static void drawCover(QPainter *painter, const QRect &cover, const QPixmap &pixmap, bool tag);
    // text on at most two lines of rect, the second ending in an ellipsis, in the painter's font.
    static void drawTwoLines(QPainter *painter, const QRect &rect, const QString &text);

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private:
    // The bubble less its bottom strip, where a click opens the page.
    QRect opensRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    quint64 m_collectionId = 0;
    quint64 m_lectureId = 0;
    quint64 m_authorUid = 0;
    QString m_title;
    QPixmap m_cover;
    QString m_authorName;
    bool m_isCollection = false;
    int m_textBandHeight;
};
