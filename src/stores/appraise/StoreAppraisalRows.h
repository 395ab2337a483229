#pragma once
#include <vector>

class StoreAppraisal;
class StoreAppraisalCell;
class TableView;

// The appraisal rows of a table (the store detail's latest appraisals and
// the appraisals list): the row kind an appraisal needs, from the table's
// reuse pool or new, and row heights worked out from the records, once per
// row and width.
class StoreAppraisalRows {
public:
    static StoreAppraisalCell* cell(TableView* table, const StoreAppraisal& appraisal);

    int height(TableView* table, int row, const StoreAppraisal& appraisal);
    // The list was replaced.
    void clear() { m_heights.clear(); }

private:
    std::vector<int> m_heights; // 0: not worked out yet
    int m_width = -1;
};
