#pragma once

#include "kivchat_export.h"

#include "common/MessageLinks.h"
#include "common/SelectionCopy.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageItem.h"

#include <QAbstractItemModel>
#include <QList>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <functional>

class QObject;
class QPointF;
class QTextDocument;
class QWidget;

// The rich text of a row whose text can be selected (a text message, an assistant's message):
// the row's document, made by the row's writer when the row is first painted or hit and let go
// when the row gives up its heavy part (made again, the same, when next needed); the selection,
// kept over that as positions; the links of the text; and the steps that selecting with the
// mouse and copying take in every such row. GUI thread only.
class KIVCHAT_EXPORT RowText
{
public:
    // Configures, writes and lays out a new document.
    using Writer = std::function<void(QTextDocument *)>;

    // The document is a child of owner.
    RowText(QObject *owner, Writer writer);
    ~RowText();
    RowText(const RowText &) = delete;
    RowText &operator=(const RowText &) = delete;

    // The row's document, made on first use.
    QTextDocument *document() const;
    bool isMade() const { return m_document != nullptr; }
    // Lets the document go; the selection stays, to be set again on the next one.
    void release();
    // The text changed: the document is written afresh when next needed; the selection goes.
    void reset();

    // The links of a document written as the row's own is (at the analysis, on a shared one).
    void findLinks(const QTextDocument *written);
    const QList<LinkInfo> &links() const { return m_links; }
    // The first link holding a document position, or null.
    const LinkInfo *linkAt(int position) const;
    // The document position under a point relative to the document's top-left (-1 off the text
    // for an exact hit).
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const;

    bool hasSelection() const;
    // True when there was a selection to clear.
    bool clearSelection();
    void selectAll();
    bool withinSelection(int position) const;
    QTextDocumentFragment selection() const;
    // The selection on the document, for painting it (the document is made).
    const QTextCursor &cursor() const;

    // Selecting by a drag across rows: set while a drag selects, ended by the model.
    bool isSelecting() const { return m_selecting; }
    void setSelecting(bool selecting) { m_selecting = selecting; }

    // A move with the left button held over the row, the press having been at the document
    // positions pressFuzzy and pressExact (of this row, or of another, pressed, row). Drag: the
    // press was on a selection that is not being made: the caller drags it out. Kept: a selection
    // made earlier stays. Selected: the selection now runs from the press, or from this row's
    // start (pressed above it) or end (pressed below), to the pointer's position.
    enum class Move {
        Drag,
        Kept,
        Selected
    };
    Move dragTo(int pressFuzzy, int pressExact, int pointer, const QModelIndex &row, const QModelIndex &pressed);

    // The copy of every row of the list that holds a selection and is a Row, in row order, each
    // part named by its row's sender; index is any row of the model. A new object.
    template<typename Row>
    static QMimeData *copySelectedRows(QAbstractItemModel *model, const QModelIndex &index);
    // Drags the copy out of source (a new drag that runs until dropped).
    static void drag(QWidget *source, QMimeData *copy);

private:
    void keepSelection() const;

    QObject *m_owner;
    Writer m_writer;
    mutable QTextDocument *m_document = nullptr;
    mutable QTextCursor m_cursor;
    // The selection while there is no document: anchor and position (equal: none).
    mutable int m_keptAnchor = 0;
    mutable int m_keptPosition = 0;
    bool m_selecting = false;
    QList<LinkInfo> m_links;
};

template<typename Row>
QMimeData *RowText::copySelectedRows(QAbstractItemModel *model, const QModelIndex &index)
{
    if (!model)
        return new QMimeData;
    const QModelIndexList rows = model->data(index, ChatItemModelRole::SelectedTextRowsRole).value<QModelIndexList>();
    if (rows.isEmpty())
        return new QMimeData;
    QList<KivChat::SelectionPart> parts;
    for (int i = 0; i < rows.size(); ++i) {
        if (auto *row = qobject_cast<Row *>(rows.at(i).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>()))
            parts.append({row->getSenderName(), row->selection(), i == 0});
    }
    return KivChat::selectionMimeData(parts, rows.size() > 1);
}
