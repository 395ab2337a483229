/*
 * Feeds ListPaging a run of page replies in one generation and checks, after each one, how the
 * rows apply and which page it asks for next. It then begins a reset and checks that replies
 * carrying the old generation are dropped.
 */
#include "common/lists/ListPaging.h"

#include <gtest/gtest.h>

TEST(ListPagingTest, PagesCountOnlyWhenTheyComeAndBelongToTheList)
{
    using A = ListPaging::Apply;
    ListPaging paging;
    const int first = paging.generation();
    struct Step {
        const char* name;
        int page;
        int generation;
        int rows;
        A apply;
        int nextPage;
    };
    // The steps build on each other. The empty page 3 leaves nextPage at 3, so page 5 is out of
    // order while a later page 3 still appends.
    const std::vector<Step> steps = {
        {"page 1 replaces", 1, first, 10, A::Replace, 2},
        {"page 2 appends", 2, first, 10, A::Append, 3},
        {"an empty page does not count", 3, first, 0, A::Append, 3},
        {"a page out of order is dropped", 5, first, 10, A::Drop, 3},
        {"page 3 again appends", 3, first, 4, A::Append, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(paging.accept(s.page, s.generation, s.rows), s.apply);
        EXPECT_EQ(paging.nextPage(), s.nextPage);
    }
    // A pull-down: what was asked before it goes nowhere.
    const int second = paging.beginReset();
    EXPECT_EQ(paging.accept(4, first, 10), A::Drop);
    EXPECT_EQ(paging.accept(1, first, 10), A::Drop);
    EXPECT_EQ(paging.accept(1, second, 0), A::Replace);
    EXPECT_EQ(paging.nextPage(), 1) << "an empty first page leaves nothing counted";
}
