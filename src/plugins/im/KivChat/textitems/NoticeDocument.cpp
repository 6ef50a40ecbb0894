/*
 * Lays out small rich texts for rows while putting off each row's own QTextDocument. write() runs
 * the writer on a shared document and keeps the size and the link ranges; document() runs the same
 * writer again once painting or hit testing needs a real one. release() drops that document but
 * leaves the writer, size and links, so size() and linkAt() go on answering without it.
 */
#include "NoticeDocument.h"

#include "common/RowStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

using namespace KivChat::RowStyle;

NoticeDocument::NoticeDocument(QObject *owner, Qt::Alignment alignment, QTextOption::WrapMode wrap,
                               const QString &styleSheet, int pixelSize)
    : m_owner(owner)
    , m_alignment(alignment)
    , m_wrap(wrap)
    , m_styleSheet(styleSheet)
    , m_pixelSize(pixelSize)
{
}

void NoticeDocument::configure(QTextDocument *doc) const
{
    // Nobody undoes a row's text: no edit history is kept.
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    // Undoes the width that an earlier writer may have left on the shared document; the text is
    // first laid out without wrapping.
    doc->setTextWidth(-1);
    QTextOption option(m_alignment);
    option.setWrapMode(m_wrap);
    option.setTextDirection(Qt::LeftToRight);
    doc->setDefaultTextOption(option);
    QFont font = doc->defaultFont();
    font.setPixelSize(m_pixelSize);
    doc->setDefaultFont(font);
    // Has to be set before the text goes in: Qt applies the default style sheet only to HTML
    // inserted after it.
    doc->setDefaultStyleSheet(m_styleSheet);
}

QTextDocument *NoticeDocument::measuringDocument()
{
    // One for every notice row, kept by the application; rows are measured on the GUI thread only.
    static QPointer<QTextDocument> shared;
    // The application deletes the document as its child; the QPointer then turns null instead of
    // dangling.
    if (!shared)
        shared = new QTextDocument(QCoreApplication::instance());
    return shared;
}

QTextDocument *NoticeDocument::document() const
{
    if (!m_document) {
        m_document = new QTextDocument(m_owner);
        configure(m_document);
        // The writer's size is dropped here: m_writtenSize already holds the one from write().
        // Without a writer the caller gets an empty, configured document to fill.
        if (m_writer)
            m_writer(m_document);
    }
    return m_document;
}

QSize NoticeDocument::write(Writer writer)
{
    m_writer = std::move(writer);
    QTextDocument *doc = m_document;
    if (doc) {
        doc->clear();
    } else {
        doc = measuringDocument();
        doc->clear();
    }
    configure(doc);
    const QSize measured = m_writer(doc);
    // Size and anchors are taken at once, because the next row's write() clears the shared
    // document.
    const QSizeF laidOut = doc->size();
    m_writtenSize = QSize(int(laidOut.width()), int(laidOut.height()));
    m_links = KivChat::documentLinks(doc);
    return measured;
}

void NoticeDocument::release()
{
    // A document the row wrote itself cannot be written again.
    if (!m_document || !m_writer)
        return;
    // Pointers got from document() end here; a caller has to ask for the document again after a
    // release.
    delete m_document;
    m_document = nullptr;
}

QSize NoticeDocument::writeParagraph(const QString &text, int widthLimit)
{
    const QString html = QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
    return write([html, widthLimit](QTextDocument *doc) {
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        cursor.insertHtml(html);
        cursor.endEditBlock();
        // Rounded up, so that no word wraps for want of a fraction: a natural width of 120.4 gives
        // 121. One of 500.2 is cut to a limit of 336, and the height measured below then counts
        // the wrapped lines.
        const int width = qMin(int(std::ceil(doc->size().width())), widthLimit);
        doc->setTextWidth(width);
        return QSize(width, int(std::ceil(doc->size().height())));
    });
}

void NoticeDocument::findLinks()
{
    m_links = KivChat::documentLinks(document());
}

bool NoticeDocument::linkAt(int position, QString *href) const
{
    for (const LinkInfo &link : m_links) {
        // The end is exclusive: a range from 5 to 9 holds 8 but not 9. The -1 that hitTest() gives
        // for a miss lies in no range.
        if (link.start <= position && position < link.end) {
            if (href)
                *href = link.url;
            return true;
        }
    }
    return false;
}

int NoticeDocument::hitTest(const QPointF &point) const
{
    return document()->documentLayout()->hitTest(point, Qt::ExactHit);
}

QSize NoticeDocument::size() const
{
    if (m_writer)
        return m_writtenSize;
    const QSizeF s = document()->size();
    return QSize(int(s.width()), int(s.height()));
}

void NoticeDocument::draw(QPainter *painter, const QRect &rect, bool clip) const
{
    painter->save();
    painter->translate(rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    if (clip) {
        const QRect local(0, 0, rect.width(), rect.height());
        painter->setClipRect(local);
        context.clip = local;
    }
    document()->documentLayout()->draw(painter, context);
    painter->restore();
}

void NoticeDocument::drawPill(QPainter *painter, const QRect &rect, const QSize &text)
{
    // Negative when the rectangle hugs the text, which makes the pill reach past it: with a growth
    // of 12, a text and a rectangle both 100 wide give dx = -6 and a pill of 112.
    const int dx = (rect.width() - text.width() - Notice::PillGrowth.width()) / 2;
    const int dy = (rect.height() - text.height() - Notice::PillGrowth.height()) / 2;
    painter->save();
    painter->setOpacity(Notice::PillOpacity);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Notice::Pill);
    painter->drawRoundedRect(rect.adjusted(dx, dy, -dx, -dy), Notice::PillRadius, Notice::PillRadius);
    painter->restore();
}

QSize NoticeDocument::lineSize(const QString &text)
{
    QFont font;
    font.setPixelSize(Notice::PixelSize);
    return QFontMetrics(font).size(Qt::TextSingleLine, text);
}

void NoticeDocument::drawLine(QPainter *painter, const QRect &rect, const QString &text, const QColor &colour)
{
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(Notice::PixelSize);
    painter->setFont(font);
    painter->setPen(colour);
    // One line whatever the text holds: a name with line breaks must not leave the row.
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}
