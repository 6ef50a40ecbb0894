#include "NoticeDocument.h"

#include "common/RowStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

using namespace KivChat::RowStyle;

NoticeDocument::NoticeDocument(QObject *owner, Qt::Alignment alignment, QTextOption::WrapMode wrap,
                               const QString &styleSheet, int pixelSize)
    : m_document(new QTextDocument(owner))
{
    m_document->setDocumentMargin(0);
    QTextOption option(alignment);
    option.setWrapMode(wrap);
    option.setTextDirection(Qt::LeftToRight);
    m_document->setDefaultTextOption(option);
    QFont font = m_document->defaultFont();
    font.setPixelSize(pixelSize);
    m_document->setDefaultFont(font);
    m_document->setDefaultStyleSheet(styleSheet);
}

QSize NoticeDocument::writeParagraph(const QString &text, int widthLimit)
{
    m_document->clear();
    m_document->setTextWidth(-1);
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    cursor.insertHtml(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
    cursor.endEditBlock();
    const int width = qMin(int(std::ceil(m_document->size().width())), widthLimit);
    m_document->setTextWidth(width);
    return QSize(width, int(std::ceil(m_document->size().height())));
}

void NoticeDocument::findLinks()
{
    m_links.clear();
    searchLink(m_document->rootFrame());
}

void NoticeDocument::searchLink(QTextFrame *frame)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame())
            searchLink(child);
        else
            searchLink(it.currentBlock());
    }
}

void NoticeDocument::searchLink(const QTextBlock &block)
{
    if (!block.isValid())
        return;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || !fragment.charFormat().isAnchor())
            continue;
        m_links.append(LinkInfo{fragment.position(), fragment.position() + fragment.length(),
                                fragment.charFormat().anchorHref()});
    }
}

bool NoticeDocument::linkAt(int position, QString *href) const
{
    for (const LinkInfo &link : m_links) {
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
    return m_document->documentLayout()->hitTest(point, Qt::ExactHit);
}

QSize NoticeDocument::size() const
{
    const QSizeF s = m_document->size();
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
    m_document->documentLayout()->draw(painter, context);
    painter->restore();
}

void NoticeDocument::drawPill(QPainter *painter, const QRect &rect, const QSize &text)
{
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
