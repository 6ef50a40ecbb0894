/*
 * Fills a table with emoji once, in the constructor, and turns a click on a cell into selected()
 * with that cell's picture path. The path lies in the item under EmojiItem::PathRole, where both
 * the click handler and the painting delegate read it. An item stored without that role would be
 * drawn blank and choose nothing.
 */
#include "EmojiWidget.h"

#include "composer/EmojiItem.h"

#include <KivUtils/KivSettings.h>
#include <KivWidgets/EmoteManager.h>

#include <QHeaderView>
#include <QRegularExpression>

EmojiWidget::EmojiWidget(QWidget *parent)
    : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setMouseTracking(true);
    // Hover events on the viewport let the view mark the cell under the mouse, which the delegate
    // needs for its grey background.
    viewport()->setAttribute(Qt::WA_Hover, true);
    setItemDelegate(new EmojiItem(this));
    setColumnCount(Columns);
    for (int column = 0; column < Columns; ++column)
        setColumnWidth(column, ColumnWidth);
    setStyleSheet(QStringLiteral(
        "QTableWidget{background: transparent; border: none; gridline-color: white; padding: 10px;}"));
    // Cells of the last row past its emoji have no item: they choose nothing.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const QTableWidgetItem *cell = item(row, column);
        emit selected(cell ? cell->data(EmojiItem::PathRole).toString() : QString());
    });
    fill();
}

void EmojiWidget::fill()
{
    EmoteManager *emotes = EmoteManager::instance();
    const QStringList paths = emotes->toPaths(QLocale(QLocale::English, QLocale::AnyCountry));
    const QLocale ui = KivSettings::instance()->getUiLocaleLang();
    static const QRegularExpression brackets(QStringLiteral("[\\[\\]]"));
    int row = 0;
    int column = 0;
    for (const QString &path : paths) {
        // A row is added only when an emoji needs it, so a full last row is not followed by an
        // empty one: 18 emoji make two rows, 20 make a third with two items.
        if (column == 0) {
            insertRow(row);
            setRowHeight(row, RowHeight);
        }
        auto *cell = new QTableWidgetItem(QIcon(path), QString());
        // The tooltip shows the code without its square brackets: "[smile]" becomes "smile".
        cell->setToolTip(emotes->getShortByPath(path, ui).remove(brackets));
        cell->setData(EmojiItem::PathRole, path);
        setItem(row, column, cell);
        if (++column == Columns) {
            column = 0;
            ++row;
        }
    }
}
