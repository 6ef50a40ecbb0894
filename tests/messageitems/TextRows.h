#pragma once

#include "MessageItemsFixture.h"

#include <KivChat/textitems/ChatMessageTextItem.h>

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QEvent>
#include <QList>
#include <QPair>
#include <QWidget>

#include <memory>
#include <vector>

// Text rows in a model that answers their requests as the message list does: it owns the rows,
// clears the selection or the selecting state of every text row, remembers the pressed row and
// lists the rows that hold a selection. The rows stand one under the other at a fixed width.
namespace TextRows {

class TextRowsModel : public QAbstractListModel
{
public:
    ~TextRowsModel() override;

    // Takes the row over.
    void append(ChatMessageItem *item);
    ChatMessageItem *item(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    QList<QPair<int, int>> requests; // (row, role) of every setData
    // The roles asked of one row, in order.
    QList<int> rolesOf(int row) const;

private:
    std::vector<ChatMessageItem *> m_items;
    QModelIndex m_pressed;
};

// The conversation of the message items fixture with rows of text.
class TextList
{
public:
    // Resets the engines, adds the class and opens an empty model with its checker.
    void start();
    void stop();

    TextRowsModel *model() const { return m_model.get(); }
    // The widget the rows are painted for; drags start on it.
    QWidget *view() const { return m_view.get(); }

    // A row of the class's message from talker with the text, painted once (rows learn their
    // index as they are painted).
    ChatMessageTextItem *add(quint64 talker, const QString &text);
    ChatMessageTextItem *add(const KivEngine::ChatMsgPtr &msg);
    ChatMessageTextItem *row(int row) const;
    QModelIndex index(int row) const { return m_model->index(row); }
    // The row's place: the rows stand one under the other, each at its size hint.
    QStyleOptionViewItem option(int row) const;
    QRect bubble(int row) const;
    // A point in the row's first text line, in front of character n of its text (first line,
    // no quote): where a press puts the cursor before that character.
    QPoint beforeChar(int row, int n) const;
    // The row painted at its size hint.
    MessageItemsFixture::Painted paint(int row) const;

    // Pointer events, through the row's event entry; each returns whether the row took it.
    bool press(int row, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
    bool release(int row, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
    bool doubleClick(int row, const QPoint &pos);
    bool drag(int row, const QPoint &pos); // a move with the left button held
    bool hover(int row, const QPoint &pos);
    // Press and release at one point.
    void click(int row, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);

    // The selected text of every row, "" for a row without a selection.
    QStringList selections() const;

private:
    bool send(QEvent::Type type, int row, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons);

    std::unique_ptr<TextRowsModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QWidget> m_view;
    MessageItemsFixture::Rows m_class;
};

// The document's content as readers see it: text as is (line breaks as "\n"), an emoji as
// "<code>", an image object as "{kind}".
QString readable(const QTextDocumentFragment &fragment);

} // namespace TextRows
