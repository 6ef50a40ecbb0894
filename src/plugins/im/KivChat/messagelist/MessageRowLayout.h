#pragma once

#include <cstddef>
#include <vector>

// Where the message view's rows stand: each row's height and, from them, each row's top. A
// change costs the tops below it, worked out when next asked for; no row is measured again.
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

private:
    void settle() const;

    std::vector<int> m_heights;
    mutable std::vector<int> m_tops; // one more than the rows: the last is the total height
    mutable int m_stale = 0;         // tops from this row on are out of date
};
