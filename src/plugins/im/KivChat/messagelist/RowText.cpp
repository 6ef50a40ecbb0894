/*
 * Makes a row's text document on demand and carries the selection across its release. While the
 * document exists m_cursor holds the selection; otherwise the two kept positions do, and the
 * selection methods read whichever applies. Code that moves m_cursor must call document() first,
 * which also restores a kept selection.
 */
#include "RowText.h"

#include <QAbstractTextDocumentLayout>
#include <QDrag>
#include <QPointF>
#include <QTextDocument>
#include <QWidget>

RowText::RowText(QObject *owner, Writer writer)
    : m_owner(owner)
    , m_writer(std::move(writer))
{
}

// The owner deletes a document still made.
RowText::~RowText() = default;

QTextDocument *RowText::document() const
{
    if (!m_document) {
        m_document = new QTextDocument(m_owner);
        m_writer(m_document);
        m_cursor = QTextCursor(m_document);
        if (m_keptAnchor != m_keptPosition) {
            // The count includes the final paragraph separator, so "abc" counts 4 and its last
            // cursor position is 3. Kept positions are bounded in case the new text is shorter.
            const int last = m_document->characterCount() - 1;
            m_cursor.setPosition(qBound(0, m_keptAnchor, last));
            m_cursor.setPosition(qBound(0, m_keptPosition, last), QTextCursor::KeepAnchor);
        }
        m_keptAnchor = m_keptPosition = 0;
    }
    return m_document;
}

void RowText::keepSelection() const
{
    if (!m_document)
        return;
    m_keptAnchor = m_cursor.anchor();
    m_keptPosition = m_cursor.position();
}

void RowText::release()
{
    if (!m_document)
        return;
    keepSelection();
    // Detached before the delete, so the cursor does not refer to a document that is going; its
    // positions were saved just above.
    m_cursor = QTextCursor();
    delete m_document;
    m_document = nullptr;
}

void RowText::reset()
{
    release();
    // Must follow release(), which has just saved the old selection.
    m_keptAnchor = m_keptPosition = 0;
}

void RowText::findLinks(const QTextDocument *written)
{
    m_links = KivChat::documentLinks(written);
}

const LinkInfo *RowText::linkAt(int position) const
{
    for (const LinkInfo &link : m_links) {
        // The end is exclusive: a link from 5 to 8 holds 5, 6 and 7.
        if (link.start <= position && position < link.end)
            return &link;
    }
    return nullptr;
}

int RowText::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    return document()->documentLayout()->hitTest(point, accuracy);
}

bool RowText::hasSelection() const
{
    return m_document ? m_cursor.hasSelection() : m_keptAnchor != m_keptPosition;
}

bool RowText::clearSelection()
{
    if (!hasSelection())
        return false;
    if (m_document)
        m_cursor.clearSelection();
    m_keptAnchor = m_keptPosition = 0;
    return true;
}

void RowText::selectAll()
{
    document();
    m_cursor.setPosition(0);
    m_cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
}

bool RowText::withinSelection(int position) const
{
    if (!hasSelection())
        return false;
    // Both ends count as inside, here and on the live cursor.
    if (!m_document)
        return qMin(m_keptAnchor, m_keptPosition) <= position && position <= qMax(m_keptAnchor, m_keptPosition);
    return m_cursor.selectionStart() <= position && position <= m_cursor.selectionEnd();
}

QTextDocumentFragment RowText::selection() const
{
    if (!hasSelection())
        return QTextDocumentFragment();
    document();
    return m_cursor.selection();
}

const QTextCursor &RowText::cursor() const
{
    document();
    return m_cursor;
}

RowText::Move RowText::dragTo(int pressFuzzy, int pressExact, int pointer, const QModelIndex &row,
                              const QModelIndex &pressed)
{
    // An exact position below 0 means the press missed the text itself, so it does not start a
    // drag.
    if (!m_selecting && hasSelection() && withinSelection(pressFuzzy) && pressExact >= 0)
        return Move::Drag;
    if (hasSelection() && !m_selecting)
        return Move::Kept;
    // A selection that began in another row runs from this row's start (dragged down) or its
    // end (dragged up).
    int anchor = pressFuzzy;
    if (pressed != row)
        anchor = row.row() >= pressed.row() ? 0 : document()->characterCount() - 1;
    // Makes later moves skip both tests above and extend this selection.
    m_selecting = true;
    document();
    m_cursor.setPosition(qMax(0, anchor));
    // A pointer position of -1 is taken as the start of the text.
    m_cursor.setPosition(qMax(0, pointer), QTextCursor::KeepAnchor);
    return Move::Selected;
}

void RowText::drag(QWidget *source, QMimeData *copy)
{
    if (!source) {
        // Without a source no drag takes ownership of the copy, so it is deleted here.
        delete copy;
        return;
    }
    auto *drag = new QDrag(source);
    drag->setMimeData(copy);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
