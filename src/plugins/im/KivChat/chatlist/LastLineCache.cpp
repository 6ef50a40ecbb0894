/*
 * Keeps one QTextDocument per key; the caller writes what add returns, and keepShaping has to
 * follow the writing because it visits only the blocks that exist by then.
 */
#include "LastLineCache.h"

#include <KivWidgets/ChatTextEdit.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

LastLineCache &LastLineCache::shared()
{
    // Never deleted, so no document is destroyed during static teardown.
    static auto *lines = new LastLineCache;
    return *lines;
}

void LastLineCache::configure(QTextDocument *doc)
{
    doc->setDocumentMargin(0);
    // Written once per line: nothing to undo.
    doc->setUndoRedoEnabled(false);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    doc->setDefaultTextOption(option);
    QFont font;
    font.setPixelSize(12);
    doc->setDefaultFont(font);
    ChatTextEdit::setupSvgTextObject(doc);
}

void LastLineCache::keepShaping(QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (QTextLayout *layout = block.layout())
            layout->setCacheEnabled(true);
    }
}

const QTextDocument *LastLineCache::find(const QString &key) const
{
    const auto it = m_lines.constFind(key);
    return it == m_lines.cend() ? nullptr : it->get();
}

// Ownership stays with the cache. Reaching 256 lines clears them all, so a pointer from an earlier
// find or add must not be held across this call.
QTextDocument *LastLineCache::add(const QString &key)
{
    // Lines of rows long gone are dropped together: a list shows a few dozen rows at a time.
    if (m_lines.size() >= Capacity)
        m_lines.clear();
    auto doc = std::make_shared<QTextDocument>();
    configure(doc.get());
    m_lines.insert(key, doc);
    return doc.get();
}
