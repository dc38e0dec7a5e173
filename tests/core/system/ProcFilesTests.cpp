/*
 * Tests the readers that turn text from Linux's /proc into numbers and names. Each reader takes
 * text that is already loaded, so the tests need no running process and work on any platform. A
 * reader returns no value when its text is cut short, malformed or out of range, rather than a
 * partial result.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/system/ProcFiles.h"

namespace qm {
namespace {

// Fields 3 to 52 of a stat line as the kernel writes them; field 9 (flags) and 22 (start time)
// are marked so each case can set them.
std::string statLine(const std::string& head, const std::string& flags = "4194560",
                     const std::string& startTime = "8391") {
    return head + " S 1 4321 4321 34816 4321 " + flags + " 2117 0 0 0 1 0 0 0 20 0 1 0 " + startTime +
           " 8712192 1024 18446744073709551615 1 1 0 0 0 0 65536 3686404 1266761467 0 0 0 17 3 0 0 0 0 0 0 0 0 0 0 "
           "0 0 0\n";
}

TEST(ProcFilesTests, ReadsTheStatFieldsWhateverTheNameHolds) {
    struct Case {
        std::string text;
        std::optional<ProcFiles::Stat> expected;
    };
    // The name runs from the first "(" to the last ")". In "77 (a b) S 1 (c)" that gives "a b) S 1
    // (c", and the remaining fields are counted from there. Splitting at blanks or stopping at the
    // first ")" would shift them. The last row is one above the largest 64-bit value and must be
    // refused, not wrapped to 0.
    const Case cases[] = {
        {statLine("4321 (bash)"), ProcFiles::Stat{4321, "bash", 1, 4194560, 8391}},
        // The name may hold blanks, parentheses and a ") S 1" that looks like the fields.
        {statLine("77 (a b) S 1 (c)"), ProcFiles::Stat{77, "a b) S 1 (c", 1, 4194560, 8391}},
        {statLine("78 ())"), ProcFiles::Stat{78, ")", 1, 4194560, 8391}},
        {statLine("79 ()"), ProcFiles::Stat{79, "", 1, 4194560, 8391}},
        // A kernel thread, and the largest start time.
        {statLine("2 (kthreadd)", "2129984", "18446744073709551615"),
         ProcFiles::Stat{2, "kthreadd", 1, 2129984, 18446744073709551615u}},
        // Cut before the start time, or in the middle of the name.
        {"4321 (bash) S 1 4321 4321 34816 4321 4194560 2117 0 0 0 1 0 0 0 20 0 1 0\n", std::nullopt},
        {"4321 (ba", std::nullopt},
        {"4321", std::nullopt},
        {"", std::nullopt},
        // Numbers that are not.
        {statLine("x (bash)"), std::nullopt},
        {statLine("4321 (bash)", "-1"), std::nullopt},
        {statLine("4321 (bash)", "4194560", "83a"), std::nullopt},
        {statLine("4321 (bash)", "4194560", "18446744073709551616"), std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ProcFiles::readStat(test.text), test.expected) << test.text;
    }
    // Both lines have parent 1, so the parent can't be what tells a kernel thread from an ordinary
    // process.
    EXPECT_TRUE(ProcFiles::readStat(statLine("2 (kthreadd)", "2129984"))->isKernelThread());
    EXPECT_FALSE(ProcFiles::readStat(statLine("4321 (bash)"))->isKernelThread());
}

TEST(ProcFilesTests, ReadsTheEffectiveUserOfTheStatusText) {
    // The effective user is the second number after "Uid:", so "1000 0 0 0" gives 0. The label
    // counts only at the start of a line: a process named "Uid: 7 7" must not be mistaken for it,
    // and 33 is read from the real line.
    const struct {
        std::string text;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {"Name:\tbash\nUmask:\t0022\nUid:\t1000\t0\t0\t0\nGid:\t1000\t1000\t1000\t1000\n", 0u},
        {"Uid:\t501\t501\t501\t501", 501u},
        {"Name:\tUid: 7 7\nUid:\t0\t33\t0\t0\n", 33u},
        {"Uid:\t1000\n", std::nullopt},
        {"Uid:\t1000\tx\t0\t0\n", std::nullopt},
        {"Name:\tbash\nGid:\t0\t0\t0\t0\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ProcFiles::readEffectiveUID(test.text), test.expected) << test.text;
    }
}

TEST(ProcFilesTests, ReadsTheTasksMadeSinceBootFromTheProcessesLine) {
    // The line is found by its whole first word wherever it stands, so "procs_running" does not
    // match. It must hold exactly one number, and a final newline is not required.
    const struct {
        std::string text;
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {"cpu  1 2 3\nintr 9 9\nctxt 77\nbtime 1700000000\nprocesses 123456\nprocs_running 2\n", 123456u},
        {"processes 18446744073709551615", 18446744073709551615u},
        {"procs_running 2\nprocesses 5\n", 5u},
        {"processes\n", std::nullopt},
        {"processes 12 13\n", std::nullopt},
        {"processes x\n", std::nullopt},
        {"ctxt 77\n", std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ProcFiles::readTasksMade(test.text), test.expected) << test.text;
    }
}

TEST(ProcFilesTests, NamesOfProcessesAndDescriptorsAreTheirNumbers) {
    EXPECT_EQ(ProcFiles::readEntryNumber("4321"), 4321);
    EXPECT_EQ(ProcFiles::readEntryNumber("0"), 0);
    // The entries "self" and "thread-self" stand beside the numbered ones in /proc and have to be
    // skipped. The whole name must be a number, so "12a" is not read as 12, and 99999999999 is
    // refused because it doesn't fit in 32 bits.
    for (const char* name : {"self", "thread-self", "12a", "", "-1x", "99999999999"}) {
        EXPECT_EQ(ProcFiles::readEntryNumber(name), std::nullopt) << name;
    }
}

}  // namespace
}  // namespace qm
