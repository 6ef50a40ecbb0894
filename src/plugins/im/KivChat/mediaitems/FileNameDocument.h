#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include <memory>

class QTextDocument;

// The name of a file-like card laid out in its text rectangle: on one or two lines, elided in
// the middle, shown literally. Laid out again only when the width, the font or the name change.
class FileNameDocument
{
public:
    FileNameDocument();
    ~FileNameDocument();

    QTextDocument &layout(const QRect &rect, const QFont &font, const QString &name);
    // Forget the layout (the name may have changed, or the row lets it go).
    void reset();
    bool isMade() const { return m_document != nullptr; }

private:
    std::unique_ptr<QTextDocument> m_document;
    int m_width = -1;
    QFont m_font;
    QString m_name;
};
