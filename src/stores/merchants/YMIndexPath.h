#pragma once

// A row of the drop-down filter menu: its column (0 category, 1 district,
// 2 sort order), the row of the column's first list and the row of its
// second list, -1 where there is none. `rank` is a third level that is
// always -1.
struct YMIndexPath {
    int column = 0;
    int row = -1;
    int item = -1;
    int rank = -1;

    static YMIndexPath indexPathWithColumn(int column, int row, int item, int rank)
    {
        return YMIndexPath{column, row, item, rank};
    }
    friend bool operator==(const YMIndexPath& a, const YMIndexPath& b)
    {
        return a.column == b.column && a.row == b.row && a.item == b.item && a.rank == b.rank;
    }
    friend bool operator!=(const YMIndexPath& a, const YMIndexPath& b) { return !(a == b); }
};
