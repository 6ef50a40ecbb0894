/*
 * Builds a small HTML document from a file name, shortened and escaped first, and keeps it with
 * the width, font and name it was made for, so that repeated paints reuse it.
 */
#include "FileNameDocument.h"

#include "common/RowStyle.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <QTextOption>

namespace Style = KivChat::RowStyle::File;

namespace {

QString elidedName(const QString &name, const QRect &rect, const QFontMetrics &metrics)
{
    // Elided before escaping, so that entities are neither measured nor cut in half; the room is
    // two line widths less an allowance.
    QString text = metrics.elidedText(name, Qt::ElideMiddle, rect.width() * 2 - Style::NameAllowance);
    // The ampersand goes first, or those of the later entities would be escaped again: "a <b"
    // becomes "a&nbsp;&lt;b".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

} // namespace

FileNameDocument::FileNameDocument() = default;
FileNameDocument::~FileNameDocument() = default;

QTextDocument &FileNameDocument::layout(const QRect &rect, const QFont &font, const QString &name)
{
    if (m_document && m_width == rect.width() && m_font == font && m_name == name)
        return *m_document;
    m_document = std::make_unique<QTextDocument>();
    m_width = rect.width();
    m_font = font;
    m_name = name;
    m_document->setDocumentMargin(0);
    QTextOption textOption(Qt::AlignLeft);
    // With its spaces made non-breaking, a name may offer no word break, so lines may break at any
    // character.
    textOption.setWrapMode(QTextOption::WrapAnywhere);
    textOption.setTextDirection(Qt::LeftToRight);
    m_document->setDefaultTextOption(textOption);
    m_document->setDefaultFont(font);
    m_document->setHtml(QStringLiteral("<p style='font-size:14px; color:#232323;'>%1</p>")
                            .arg(elidedName(name, rect, QFontMetrics(font))));
    m_document->setTextWidth(rect.width());
    return *m_document;
}

void FileNameDocument::reset()
{
    m_document.reset();
}
