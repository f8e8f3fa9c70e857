// The lookups in the master tables alone, on tables built in memory.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "game/state/MasterTables.h"

namespace {

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

// Each flow gets just its id, which is what the lookup is tested on. A repeated id would keep the
// first entry, as emplace does not replace.
MasterTables tablesWithFlows(const std::vector<int>& ids) {
    MasterTables tables;
    for (int id : ids) {
        Flow flow;
        flow.setId(id);
        tables.flows.emplace(id, flow);
    }
    return tables;
}

} // namespace

TEST(MasterTablesTest, AnUnknownFlowIdReadsAsTheNearestKnownOne) {
    struct Case {
        std::vector<int> flows;
        int id, nearest;
    };
    // A tie goes to the lower id: 5 lies as far from 0 as from 10 and gives 0, while 6 gives 10.
    // From -1 the distance to kMax is 2147483648, one more than an int can hold, so the distances
    // need a wider type. An empty table returns the id unchanged.
    const Case cases[] = {
        {{0, 1, 2}, 1, 1},        {{0, 1, 2}, 99, 2},      {{0, 1, 2}, -5, 0},   {{0, 10}, 5, 0}, {{0, 10}, 6, 10},
        {{kMin, kMax}, -1, kMin}, {{kMin, kMax}, 0, kMax}, {{kMax}, kMin, kMax}, {{}, 42, 42},
    };
    for (const Case& test : cases)
        EXPECT_EQ(tablesWithFlows(test.flows).nearestFlowId(test.id), test.nearest) << "id " << test.id;
}

TEST(MasterTablesTest, TheBubbleExperienceSpansEveryPrototype) {
    MasterTables tables;
    EXPECT_EQ(tables.bubbleExpRange().low, 0);
    EXPECT_EQ(tables.bubbleExpRange().high, 0);
    tables.items[1].emplace_back().setExp(3);
    tables.items[4].emplace_back().setExp(-2);
    tables.items[4].emplace_back().setExp(7);
    // Indexing creates group 9 without prototypes, and an empty group must leave the range at -2
    // to 7.
    tables.items[9];
    EXPECT_EQ(tables.bubbleExpRange().low, -2);
    EXPECT_EQ(tables.bubbleExpRange().high, 7);
}
