#pragma once

#include "kivchat_export.h"

#include <QRect>
#include <QString>

#include <vector>

class QHelpEvent;
class QWidget;

// The texts a widget painted elided, by where it painted them: a tool-tip event over one shows
// its full text; a text painted whole shows none.
class KIVCHAT_EXPORT ElidedToolTips
{
public:
    struct Entry
    {
        QRect rect;
        QString text;
        bool elided = false;
    };

    void clear() { m_entries.clear(); }
    void append(const QString &text) { m_entries.push_back(Entry{QRect(), text, false}); }
    // What painting entry i found; entries past the end are ignored.
    void update(size_t i, const QRect &rect, const QString &text, bool elided);
    const std::vector<Entry> &entries() const { return m_entries; }

    // Shows the first elided text under the event's position, bound to its rectangle: true.
    // Otherwise hides any tool tip: false (the widget's own handling goes on).
    bool show(const QHelpEvent *event, QWidget *widget) const;

private:
    std::vector<Entry> m_entries;
};
