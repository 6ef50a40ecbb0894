#pragma once

#include "kivchat_export.h"

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class AbstractItemViewTooltiper;

// A row of a notice's student list (NoticeStudentListModel): a rounded row with the student's
// round avatar and name, elided at the right; an elided name shows whole as the tooltip of its
// area when the view has a tooltip object. A uid that is no member paints an empty row.
class KIVCHAT_EXPORT NoticeStudentListViewItem : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 64;

    // tooltiper (not owned) may be null: rows then paint the same, without tooltips.
    NoticeStudentListViewItem(AbstractItemViewTooltiper *tooltiper, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The name's pixel size (14).
    void setFontSize(int pixelSize);

private:
    static QPixmap roundAvatar(const QPixmap &avatar, qreal dpr);
    const QStaticText &nameText(const QString &markup, int width) const;

    int m_fontSize = 14;
    AbstractItemViewTooltiper *m_tooltiper;
    mutable QHash<QString, QStaticText> m_names;
};
