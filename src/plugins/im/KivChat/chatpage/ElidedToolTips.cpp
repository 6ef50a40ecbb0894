/*
 * The owner appends its texts first, painting then fills the slots by index, and a tool-tip event
 * is answered from the first elided slot under the pointer.
 */
#include "chatpage/ElidedToolTips.h"

#include <QHelpEvent>
#include <QToolTip>

void ElidedToolTips::update(size_t i, const QRect &rect, const QString &text, bool elided)
{
    if (i >= m_entries.size())
        return;
    m_entries[i] = Entry{rect, text, elided};
}

bool ElidedToolTips::show(const QHelpEvent *event, QWidget *widget) const
{
    for (const Entry &entry : m_entries) {
        if (entry.elided && entry.rect.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), entry.text, widget, entry.rect);
            return true;
        }
    }
    QToolTip::hideText();
    return false;
}
