#pragma once
#include "platform/table/IndexPath.h"

class QWidget;
class TableView;

// What a table asks its screen for. Row widgets are asked for only when their
// row comes near the screen, and again after a reusable row left it; they
// are handed over to the table, which owns them from then on. Returning the
// same widget again on a reload keeps it, any other old widget is deleted
// (reusable rows go back to the table's pool instead).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView*) { return 1; }
    virtual int numberOfRows(TableView* table, int section) = 0;
    virtual QWidget* cellForRow(TableView* table, const IndexPath& indexPath) = 0;
    // A negative answer means the table's rowHeight(). Answer from the record,
    // never from a row widget: the table asks for rows that have none.
    virtual int heightForRow(TableView*, const IndexPath&) { return -1; }

    virtual QWidget* viewForHeaderInSection(TableView*, int) { return nullptr; }
    // A negative answer means the view's size hint height (0 without a view).
    virtual int heightForHeaderInSection(TableView*, int) { return -1; }
    virtual QWidget* viewForFooterInSection(TableView*, int) { return nullptr; }
    virtual int heightForFooterInSection(TableView*, int) { return -1; }
};
