#pragma once

#include "common/RowStyle.h"
#include "textitems/MessageLinks.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTextOption>

class QColor;
class QObject;
class QPainter;
class QRect;
class QTextBlock;
class QTextDocument;
class QTextFrame;

// The rich text of a row that only tells: a notice line (an event or a recalled message) or the
// one paragraph in the bubble of a blocked or unsupported message. A document that its row
// writes and lays out once, the ranges of its anchors, and the faint pill a notice line stands
// on. Painting only draws the laid-out document.
class NoticeDocument
{
public:
    // A document owned by owner, by default in the notice rows' 12-pixel font.
    NoticeDocument(QObject *owner, Qt::Alignment alignment, QTextOption::WrapMode wrap, const QString &styleSheet,
                   int pixelSize = KivChat::RowStyle::Notice::PixelSize);

    QTextDocument *document() const { return m_document; }
    // Writes the text as the document's one paragraph, escaped (it may carry a member's name,
    // which must never become markup), and lays it out no wider than widthLimit: its natural
    // width when that is less. Returns the laid-out size, each side rounded up.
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
    void searchLink(QTextFrame *frame);
    void searchLink(const QTextBlock &block);

    QTextDocument *m_document = nullptr;
    QList<LinkInfo> m_links;
};
