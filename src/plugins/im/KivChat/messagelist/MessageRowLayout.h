#pragma once

#include <cstddef>
#include <vector>

// Where the message view's rows stand: each row's height and, from them, each row's top. A
// change costs the tops below it, worked out when next asked for; no row is measured again.
// After a change of width every height is an estimate (the one measured at the old width) until
// the row is measured again; rows inserted or set are measured.
class MessageRowLayout
{
public:
    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights[std::size_t(row)]; }
    int top(int row) const;
    int totalHeight() const;
    // The first row that reaches below y; count() when none does.
    int rowAt(int y) const;

    void reset(std::vector<int> heights);
    void insert(int row, const std::vector<int> &heights);
    // Rows first to last, both included.
    void remove(int first, int last);
    void setHeight(int row, int height);

    // Every row's height becomes an estimate.
    void markEstimated();
    int estimatedCount() const { return m_estimated; }
    bool isEstimated(int row) const { return m_estimates[std::size_t(row)] != 0; }
    // The first estimated row from row on going down (count() when none), or going up (-1).
    int nextEstimated(int row) const;
    int previousEstimated(int row) const;

private:
    void settle() const;

    std::vector<int> m_heights;
    std::vector<char> m_estimates; // per row: its height is an estimate
    int m_estimated = 0;
    mutable std::vector<int> m_tops; // one more than the rows: the last is the total height
    mutable int m_stale = 0;         // tops from this row on are out of date
};
