/*
 * Checks an inspector that keeps one reading of the process table for a limited time against a
 * plain inspector over the same rows. The rows come from one function that builds them afresh in
 * the same order at each call, so positions and pids can be compared between separate copies. Age
 * is tested with a clock the test moves by hand and a source that counts its reads, so no test
 * sleeps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/system/RecentProcessInspector.h"
#include "core/system/StaticProcessInspector.h"

namespace qm {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A fixed table that counts how often it was read.
class CountedTable final : public ProcessInspecting {
public:
    explicit CountedTable(std::vector<RunningProcess> processes) : processes_(std::move(processes)) {}
    std::vector<RunningProcess> runningProcesses() const override {
        ++reads;
        return processes_;
    }
    FileUse fileUse(std::string_view folder, const std::vector<RunningProcess>& processes) const override {
        // Names the first process it is given, so the answer shows which list reached the source.
        return processes.empty() ? FileUse::unused() : FileUse::used(std::string(folder), processes.front().pid);
    }
    // Mutable because the counted read is a const method.
    mutable int reads = 0;

private:
    std::vector<RunningProcess> processes_;
};

// The pids are not ascending, so a result sorted by pid or path instead of left in table order
// fails the comparisons.
std::vector<RunningProcess> table() {
    return {
        {9, 1, 501, "tool", "/home/u/cache/bin/tool"}, {3, 1, 501, "twin", "/home/u/cache-x/tool"},
        {5, 1, 501, "root", "/home/u/cache"},          {7, 1, 501, "odd", "/home/u/cache/../cache/bin/odd"},
        {4, 1, 501, "bash", "/usr/bin/bash"},          {6, 1, 0, "kthread", std::nullopt},
        {8, 1, 501, "relative", "bin/relative"},       {2, 1, 501, "deep", "/home/u/cache/a/b/c"},
    };
}

std::vector<std::int32_t> pids(const std::vector<RunningProcess>& processes) {
    std::vector<std::int32_t> result;
    for (const auto& process : processes) result.push_back(process.pid);
    return result;
}

// The sorted paths give exactly what a pass over every process gives, in the table's order.
TEST(RecentProcessInspector, FindsTheProcessesInsideAFolderAsAPassOverTheTableDoes) {
    const StaticProcessInspector everyProcess(table());
    const RecentProcessInspector recent(std::make_shared<StaticProcessInspector>(table()));
    // "/home/u/cach" is a text prefix of several paths but a parent folder of none.
    for (const std::string folder :
         {"/home/u/cache", "/home/u/cache/", "/home/u/cache/bin", "/home/u/cache-x", "/home/u/cach",
          "/home/u/cache/bin/tool", "/", "/home/u/../u/cache", "relative", "", "/nowhere", "/home/u/cache/a/b"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(pids(recent.processesExecutableWithin(folder)), pids(everyProcess.processesExecutableWithin(folder)));
        std::vector<RunningProcess> indexed;
        // The index gives positions in the table, not processes; they fit this new copy because
        // its order is the same.
        for (const std::size_t place : recent.executables().within(folder)) indexed.push_back(table()[place]);
        EXPECT_EQ(pids(indexed), pids(everyProcess.processesExecutableWithin(folder)));
    }
    // The comparisons above would also pass if both sides found nothing; this fixes the answer.
    // Pid 5 is the folder itself, 3 only shares the beginning of its name, and 7 is left out for
    // the ".." in its path.
    EXPECT_EQ(pids(recent.processesExecutableWithin("/home/u/cache")), (std::vector<std::int32_t>{9, 5, 2}));
}

TEST(RecentProcessInspector, ReadsTheTableAgainOnlyOnceTheReadingIsOlderThanItsLimit) {
    auto source = std::make_shared<CountedTable>(table());
    // Captured by reference below, so adding to it ages the reading.
    auto now = Clock::time_point{};
    const RecentProcessInspector recent(source, milliseconds(1000), [&now] { return now; });
    EXPECT_EQ(recent.runningProcesses().size(), table().size());
    now += milliseconds(999);
    recent.snapshot();
    recent.processesExecutableWithin("/home/u");
    recent.executables();
    EXPECT_EQ(source->reads, 1);
    // The age is now 999 + 1 = 1000 ms, exactly the limit, and that already causes a second read.
    now += milliseconds(1);
    recent.runningProcesses();
    EXPECT_EQ(source->reads, 2);
    // File use is the source's own answer, for the processes given.
    EXPECT_EQ(recent.fileUse("/home/u", {table().front()}), FileUse::used("/home/u", 9));
}

TEST(RecentProcessInspector, IsPutOverAnInspectorOnlyOnce) {
    const auto source = std::make_shared<CountedTable>(table());
    const auto once = RecentProcessInspector::over(source);
    EXPECT_NE(once, source);
    // A second layer could take a reading already near its limit and keep it for another full one.
    EXPECT_EQ(RecentProcessInspector::over(once), once);
    EXPECT_EQ(RecentProcessInspector::over(nullptr), nullptr);
}

}  // namespace
}  // namespace qm
