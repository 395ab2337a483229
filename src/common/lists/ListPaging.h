#pragma once

class TableView;

// The page bookkeeping of a paged list ("p" from 1): which page to ask for
// next, and what to do with a page when it arrives. A page counts only once
// it has come with rows, so a failed or empty pull-up asks for the same page
// again; pages asked for before a pull-down replaced the list are dropped.
class ListPaging {
public:
    enum class Apply { Drop, Replace, Append };

    int currentPage() const { return m_currentPage; }
    int nextPage() const { return m_currentPage + 1; }

    // A pull-down starts a new list; answers the generation to ask page 1 in.
    int beginReset() { return ++m_generation; }
    int generation() const { return m_generation; }

    // Page `page`, asked for in `generation`, came with `rows` rows.
    Apply accept(int page, int generation, int rows);

    // Shows an accepted page in the table whose data the screen has already
    // replaced or extended: a new list reloads, a page after it appends.
    static void show(TableView* table, Apply apply, int rows);

private:
    int m_currentPage = 0;
    int m_generation = 0;
};
