#pragma once

#include <QHash>
#include <QString>

#include <memory>

class QTextDocument;

// The conversation rows' last-message lines, laid out and kept by what they show: a list
// repaints the same lines over and over, and laying one out (shaping its text and emoji) is the
// dearest part of painting a row. A line is found again by a key naming everything it shows, so
// the lines are shared by every delegate of the process (a list opened again, a second list);
// every line goes once too many are kept. GUI thread only.
class LastLineCache
{
public:
    // The lines of the process.
    static LastLineCache &shared();

    LastLineCache() = default;
    ~LastLineCache() = default;
    LastLineCache(const LastLineCache &) = delete;
    LastLineCache &operator=(const LastLineCache &) = delete;

    // A line's document as the delegate writes and lays it out: one line, 12-pixel font, emoji
    // drawn by the editor's SVG object.
    static void configure(QTextDocument *doc);
    // A written line keeps its shaped text after it is laid out (text layouts let theirs go and
    // shape again at every draw).
    static void keepShaping(QTextDocument *doc);

    // The line kept under key, or null.
    const QTextDocument *find(const QString &key) const;
    // A new empty line kept under key, for the caller to write.
    QTextDocument *add(const QString &key);

private:
    static constexpr int Capacity = 256;
    QHash<QString, std::shared_ptr<QTextDocument>> m_lines;
};
