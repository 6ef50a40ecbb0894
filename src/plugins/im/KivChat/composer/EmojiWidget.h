#pragma once

#include "kivchat_export.h"

#include <QTableWidget>

// The emoji page of the picker: the host's emoji set in rows of nine, a tooltip with each one's
// short code in the user interface's language.
class KIVCHAT_EXPORT EmojiWidget : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int Columns = 9;
    static constexpr int ColumnWidth = 46;
    static constexpr int RowHeight = 44;

    explicit EmojiWidget(QWidget *parent = nullptr);

signals:
    // The clicked cell's picture path; empty for a cell without an emoji.
    void selected(const QString &path);

private:
    void fill();
};
