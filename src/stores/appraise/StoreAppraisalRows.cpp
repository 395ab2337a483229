/*
 * Picks a reply cell or a plain appraisal cell by whether the record has a reply, taking one from
 * the table's reuse pool under the matching identifier, and caches row heights by row index,
 * dropping them all when the table's width changes.
 */
#include "stores/appraise/StoreAppraisalRows.h"

#include "platform/table/TableView.h"
#include "platform/ui/Window.h"
#include "stores/appraise/StoreAppraisal.h"
#include "stores/appraise/StoreDetailAppraiseCell.h"
#include "stores/appraise/StoreDetailReplyCell.h"

namespace {
const QString kAppraiseCell = QStringLiteral("StoreDetailAppraiseCell");
const QString kReplyCell = QStringLiteral("StoreDetailReplyCell");

int rowWidth(TableView* table)
{
    // Before the table has a width, rows use the window width.
    return table && table->width() > 0 ? table->width() : Window::kWidth;
}
} // namespace

StoreAppraisalCell* StoreAppraisalRows::cell(TableView* table, const StoreAppraisal& appraisal)
{
    const bool reply = appraisal.hasReply();
    const QString& identifier = reply ? kReplyCell : kAppraiseCell;
    // The cast holds because each identifier is given here only to cells of its own kind.
    auto* cell = static_cast<StoreAppraisalCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        if (reply)
            cell = new StoreDetailReplyCell;
        else
            cell = new StoreDetailAppraiseCell;
        cell->setReuseIdentifier(identifier);
    }
    // Laid out at the row's width before it is filled, so the first layout is the right one.
    cell->resize(rowWidth(table), cell->height());
    cell->setData(appraisal);
    return cell;
}

int StoreAppraisalRows::height(TableView* table, int row, const StoreAppraisal& appraisal)
{
    const int width = rowWidth(table);
    // A new width rewraps every text, so every cached height is stale.
    if (width != m_width) {
        m_heights.clear();
        m_width = width;
    }
    // Negative rows get 0 and cache nothing.
    if (row < 0)
        return 0;
    if (size_t(row) >= m_heights.size())
        m_heights.resize(size_t(row) + 1, 0);
    int& height = m_heights[size_t(row)];
    // 0 marks unknown; with no reply a row is at least 58 + 8 + 10 + 4 = 80, so the two never mix.
    if (height == 0)
        height = StoreAppraisalCell::heightFor(appraisal, width);
    return height;
}
