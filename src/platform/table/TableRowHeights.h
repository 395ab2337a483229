#pragma once
#include <cstddef>
#include <utility>
#include <vector>

// The heights of a section's rows as running totals, measured from the top
// of the section's first row. Appending only pushes; positions are found by
// binary search, so a list of any length costs one int a row.
class TableRowHeights {
public:
    int count() const { return int(m_ends.size()); }
    int total() const { return m_ends.empty() ? 0 : m_ends.back(); }
    int top(int row) const { return row > 0 ? m_ends[std::size_t(row - 1)] : 0; }
    int height(int row) const { return m_ends[std::size_t(row)] - top(row); }

    // Keeps the first `rows` rows, with room for `capacity` in all.
    void truncate(int rows, int capacity);
    void append(int height) { m_ends.push_back(total() + height); }

    // The rows [first, end) that meet the band from `top` to `bottom`,
    // measured like top(); empty when none does.
    std::pair<int, int> rowsMeeting(int top, int bottom) const;

private:
    // m_ends[i]: bottom of row i.
    std::vector<int> m_ends;
};
