#include "common/lists/ListPaging.h"

#include "platform/table/TableView.h"

ListPaging::Apply ListPaging::accept(int page, int generation, int rows)
{
    // Only page 1 or the page after the last one shown, of the current list.
    if (generation != m_generation || (page != 1 && page != m_currentPage + 1))
        return Apply::Drop;
    if (page == 1)
        m_currentPage = 0;
    if (rows > 0)
        m_currentPage = page;
    return page == 1 ? Apply::Replace : Apply::Append;
}

void ListPaging::show(TableView* table, Apply apply, int rows)
{
    if (!table || apply == Apply::Drop)
        return;
    if (apply == Apply::Replace)
        table->reloadData();
    else if (rows > 0)
        table->appendRows(0, rows);
}
