/*
 * Drives one ProcessListing whose two inputs, the count of tasks made and the process table, are
 * lambdas over local variables. Each step sets both variables, asks for the ids once, and compares
 * the answer, its error and the running total of table reads. The steps share the listing, so
 * their order matters: what a step expects depends on what the steps before it left kept.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "core/system/ProcessListing.h"

namespace qm {
namespace {

using Ids = std::vector<std::int32_t>;

// /proc is listed again exactly when the count of tasks made moved or cannot be read, and a
// failed listing is never kept.
TEST(ProcessListing, ListsAgainOnlyWhenATaskWasMadeSinceTheLastListing) {
    std::optional<std::uint64_t> made = 10;
    ProcAnswer<Ids> table{Ids{1, 7}, 0};
    int listings = 0;
    ProcessListing listing([&] { return made; },
                           [&] {
                               ++listings;
                               return table;
                           });
    const struct Step {
        const char* name;
        std::optional<std::uint64_t> made;
        ProcAnswer<Ids> table;
        ProcAnswer<Ids> expected;
        int listings;
    } steps[] = {
        {"first", 10, {Ids{1, 7}, 0}, {Ids{1, 7}, 0}, 1},
        {"no task made: the last listing, though a process ended", 10, {Ids{1}, 0}, {Ids{1, 7}, 0}, 1},
        {"a task made", 11, {Ids{1, 9}, 0}, {Ids{1, 9}, 0}, 2},
        {"count unreadable", std::nullopt, {Ids{1, 9, 12}, 0}, {Ids{1, 9, 12}, 0}, 3},
        {"count readable again", 11, {Ids{1, 9, 12}, 0}, {Ids{1, 9, 12}, 0}, 4},
        {"a failed listing", 12, ProcAnswer<Ids>::failure(EMFILE), ProcAnswer<Ids>::failure(EMFILE), 5},
        {"is not kept", 12, {Ids{3}, 0}, {Ids{3}, 0}, 6},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The lambdas hold references, so the listing sees these values on its next call. The read
        // total tells a fresh reading from a kept one even where the ids are equal, as in the step
        // where the count is readable again.
        made = step.made;
        table = step.table;
        const auto answer = listing.ids();
        EXPECT_EQ(answer.value, step.expected.value);
        EXPECT_EQ(answer.error, step.expected.error);
        EXPECT_EQ(listings, step.listings);
    }
}

}  // namespace
}  // namespace qm
