/*
 * Keeps the full text apart from the shortened copy that QLabel paints, and works the copy out
 * again when the text is set or the label is resized. Both paths go through updateShown, which
 * asks elided for the lines that fit. sizeHint measures the full text, so a label that is already
 * shortened can still ask for the room it needs.
 */
#include "KivElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>

KivElidedLabel::KivElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void KivElidedLabel::setText(const QString &text)
{
    m_fullText = text;
    updateShown();
}

QSize KivElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = qMax(minimumWidth(), qMin(maximumWidth(), metrics.horizontalAdvance(m_fullText)));
    if (!wordWrap())
        return QSize(width, metrics.height());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_fullText);
    return QSize(width, qBound(minimumHeight(), bounds.height(), maximumHeight()));
}

void KivElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateShown();
}

void KivElidedLabel::updateShown()
{
    const int width = contentsRect().width() > 0 ? contentsRect().width() : sizeHint().width();
    const int height = contentsRect().height() > 0 ? contentsRect().height() : maximumHeight();
    QLabel::setText(elided(width, height));
    updateGeometry();
}

QString KivElidedLabel::elided(int width, int height) const
{
    const QFontMetrics metrics(font());
    if (!wordWrap() || m_fullText.isEmpty())
        return metrics.elidedText(m_fullText, Qt::ElideRight, width);
    // Whole lines only, and at least one: a height of 50 with a line spacing of 16 gives 3.
    const int lineCount = qMax(1, height / qMax(1, metrics.lineSpacing()));
    QTextLayout layout(m_fullText, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // This line takes the whole remainder, not just its wrapped part, so the ellipsis appears
        // only when the remainder is too wide.
        if (lines.size() + 1 == lineCount) {
            // The rest of the text on the last line that shows.
            lines << metrics.elidedText(m_fullText.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << m_fullText.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}
