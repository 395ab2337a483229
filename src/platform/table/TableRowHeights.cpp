/*
 * Trims and searches the running row bottoms of a section.
 */
#include "platform/table/TableRowHeights.h"

#include <QtGlobal>
#include <algorithm>

void TableRowHeights::truncate(int rows, int capacity)
{
    m_ends.resize(std::size_t(rows));
    m_ends.reserve(std::size_t(capacity));
}

std::pair<int, int> TableRowHeights::rowsMeeting(int top, int bottom) const
{
    const int rows = count();
    if (rows == 0 || bottom <= 0 || total() <= top)
        return {0, 0};
    const auto begin = m_ends.begin();
    // Ends 40, 80, 120 and a band from 50 to 100: lower_bound gives 2, so end is 3; upper_bound
    // gives 1; the rows are [1, 3).
    const int end = qMin(rows, int(std::lower_bound(begin, m_ends.end(), bottom) - begin) + 1);
    const int first = int(std::upper_bound(begin, m_ends.end(), top) - begin);
    return {qMin(first, end), end};
}
