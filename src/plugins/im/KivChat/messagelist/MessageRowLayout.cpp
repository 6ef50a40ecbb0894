/*
 * Stores row heights and derives a running sum of tops from them on demand. Edits only lower
 * m_stale to the first row they touch; top(), totalHeight() and rowAt() run settle() before they
 * read m_tops, and any new reader must do the same.
 */
#include "MessageRowLayout.h"

#include <algorithm>

void MessageRowLayout::settle() const
{
    // Heights 10, 20, 30 give tops 0, 10, 30, 60. Setting row 1 to 25 makes m_stale 1: tops 0 and
    // 10 stay, and the last two become 35 and 65.
    const size_t n = m_heights.size();
    m_tops.resize(n + 1);
    size_t row = size_t(std::min(m_stale, int(n)));
    if (row == 0)
        m_tops[0] = 0;
    for (; row < n; ++row)
        m_tops[row + 1] = m_tops[row] + m_heights[row];
    // One past the last top, so the next call has nothing to add up until an edit lowers it.
    m_stale = int(n) + 1;
}

int MessageRowLayout::top(int row) const
{
    settle();
    return m_tops[size_t(row)];
}

int MessageRowLayout::totalHeight() const
{
    settle();
    return m_tops.back();
}

int MessageRowLayout::rowAt(int y) const
{
    settle();
    // Tops after the first row are the bottoms of the rows before them.
    const auto bottom = std::upper_bound(m_tops.begin() + 1, m_tops.end(), y);
    // A bottom equal to y does not reach below it: with bottoms 10, 30, 60, y 10 gives row 1 and y
    // 60 gives 3, the count.
    return int(bottom - (m_tops.begin() + 1));
}

void MessageRowLayout::reset(std::vector<int> heights)
{
    m_heights = std::move(heights);
    m_estimates.assign(m_heights.size(), 0);
    m_estimated = 0;
    m_stale = 0;
}

void MessageRowLayout::insert(int row, const std::vector<int> &heights)
{
    m_heights.insert(m_heights.begin() + row, heights.begin(), heights.end());
    m_estimates.insert(m_estimates.begin() + row, heights.size(), 0);
    m_stale = std::min(m_stale, row);
}

void MessageRowLayout::remove(int first, int last)
{
    // Counted before the erase below, while the marks of the removed rows still exist.
    m_estimated -= int(std::count(m_estimates.begin() + first, m_estimates.begin() + last + 1, 1));
    m_estimates.erase(m_estimates.begin() + first, m_estimates.begin() + last + 1);
    m_heights.erase(m_heights.begin() + first, m_heights.begin() + last + 1);
    m_stale = std::min(m_stale, first);
}

void MessageRowLayout::setHeight(int row, int height)
{
    if (m_estimates[size_t(row)]) {
        m_estimates[size_t(row)] = 0;
        --m_estimated;
    }
    if (m_heights[size_t(row)] == height)
        return;
    m_heights[size_t(row)] = height;
    m_stale = std::min(m_stale, row);
}

void MessageRowLayout::markEstimated()
{
    m_estimates.assign(m_heights.size(), 1);
    m_estimated = int(m_heights.size());
}

int MessageRowLayout::nextEstimated(int row) const
{
    if (m_estimated == 0)
        return count();
    const auto from = m_estimates.begin() + std::max(0, row);
    return int(std::find(from, m_estimates.end(), 1) - m_estimates.begin());
}

int MessageRowLayout::previousEstimated(int row) const
{
    if (m_estimated == 0)
        return -1;
    for (int at = std::min(row, count() - 1); at >= 0; --at) {
        if (m_estimates[size_t(at)])
            return at;
    }
    return -1;
}
