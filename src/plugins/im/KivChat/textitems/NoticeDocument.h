#pragma once

#include "kivchat_export.h"

#include "common/RowStyle.h"
#include "common/MessageLinks.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTextOption>

#include <functional>

class QColor;
class QObject;
class QPainter;
class QRect;
class QTextDocument;

// The rich text of a row that only tells: a notice line (an event or a recalled message) or the
// one paragraph in the bubble of a blocked or unsupported message. A document that its row
// writes and lays out once, the ranges of its anchors, and the faint pill a notice line stands
// on. Painting only draws the laid-out document.
//
// A row either writes document() itself, or hands write() what writes it: the text is then laid
// out on a document shared for measuring, and the row's own document is made (and written the
// same way) only when the row is first painted or hit: most rows of a long list never are.
class KIVCHAT_EXPORT NoticeDocument
{
public:
    // Writes a document and gives the row's size measured on it.
    using Writer = std::function<QSize(QTextDocument *)>;

    // A document owned by owner, by default in the notice rows' 12-pixel font.
    NoticeDocument(QObject *owner, Qt::Alignment alignment, QTextOption::WrapMode wrap, const QString &styleSheet,
                   int pixelSize = KivChat::RowStyle::Notice::PixelSize);
    ~NoticeDocument() = default; // the owner deletes the document
    NoticeDocument(const NoticeDocument &) = delete;
    NoticeDocument &operator=(const NoticeDocument &) = delete;

    // The row's own document, made on first use.
    QTextDocument *document() const;
    bool isMade() const { return m_document != nullptr; }
    // Lets the row's own document go when it was written through write(): it is made again,
    // the same, on the next use.
    void release();
    // Writes the text through writer on the shared document and keeps the writer for the row's
    // own (written again at once when the row has one); returns the writer's size. The anchors
    // are collected.
    QSize write(Writer writer);
    // Writes the text as the document's one paragraph, escaped (it may carry a member's name,
    // which must never become markup), laid out no wider than widthLimit: its natural width when
    // that is less. Returns the laid-out size, each side rounded up.
    QSize writeParagraph(const QString &text, int widthLimit);
    // Collects the anchors again; the row calls it once the document is written.
    void findLinks();
    const QList<LinkInfo> &links() const { return m_links; }
    // The anchor at a document position (the first range holding it); false for none.
    bool linkAt(int position, QString *href = nullptr) const;
    // The document position under a point relative to the document's top-left; -1 off the text.
    int hitTest(const QPointF &point) const;
    // The laid-out size, each side truncated.
    QSize size() const;

    // Draws the document with its top-left at the rectangle's, clipped to it when clip is set.
    void draw(QPainter *painter, const QRect &rect, bool clip) const;
    // The pill under a text of that size centred in rect: 12 pixels wider and 4 higher.
    static void drawPill(QPainter *painter, const QRect &rect, const QSize &text);
    // A notice of one line without markup (mute and pin notices): its size in the notice font,
    // and the line drawn in it, centred in rect.
    static QSize lineSize(const QString &text);
    static void drawLine(QPainter *painter, const QRect &rect, const QString &text, const QColor &colour);

private:
    void configure(QTextDocument *doc) const;
    static QTextDocument *measuringDocument();

    QObject *m_owner = nullptr;
    Qt::Alignment m_alignment;
    QTextOption::WrapMode m_wrap;
    QString m_styleSheet;
    int m_pixelSize;
    mutable QTextDocument *m_document = nullptr;
    Writer m_writer;
    QSize m_writtenSize; // the document's laid-out size when written through write()
    QList<LinkInfo> m_links;
};
