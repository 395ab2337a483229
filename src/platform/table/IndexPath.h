#pragma once
#include <QtGlobal>

// A row's place in a sectioned list.
struct IndexPath {
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath& a, const IndexPath& b)
    {
        return a.section == b.section && a.row == b.row;
    }
    friend bool operator!=(const IndexPath& a, const IndexPath& b) { return !(a == b); }
};
