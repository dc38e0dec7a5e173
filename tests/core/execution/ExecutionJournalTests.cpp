/*
 * Appends journal records to files in a fixture tree and compares the resulting bytes. A record
 * becomes one line of JSON, and a line that cannot be written is reported by a false return value
 * instead of an exception. The refusals cover links, folders, named pipes and values that JSON
 * cannot hold, and they also check that nothing was written where it should not be.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "core/execution/ExecutionJournal.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/NamedPipeRelease.h"

namespace qm {
namespace {

using testing::contentsOf;
using testing::FixtureTree;

TEST(ExecutionJournal, AppendsOneLinePerRecordAndKeepsEarlierLines) {
    FixtureTree tree;
    ExecutionJournal journal(tree.path("journal.jsonl"));
    // The line break inside the value must come out escaped, or one record would spread over two
    // lines; the slash is escaped as well.
    ASSERT_TRUE(journal.appendRecord({{"event", "started"}, {"note", "a\nb/c"}}));
    const auto first = contentsOf(tree.path("journal.jsonl"));
    EXPECT_EQ(first, "{   \"event\": \"started\",   \"note\": \"a\\nb\\/c\" }\n");

    // A second journal object on the same path has to add to the file, not truncate it.
    ExecutionJournal other(tree.path("journal.jsonl"));
    ASSERT_TRUE(other.appendRecord({{"event", "finished"}}));
    const auto both = contentsOf(tree.path("journal.jsonl"));
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 2);
}

// A last line cut short (the disk filled in the middle of a write) keeps the next one readable.
TEST(ExecutionJournal, StartsALineOfItsOwnAfterALineCutShort) {
    FixtureTree tree;
    // There is no newline at the end, so a plain append would join the new record to this fragment
    // and make both unreadable.
    tree.file("journal.jsonl", "{\"event\": \"fin");
    ExecutionJournal journal(tree.path("journal.jsonl"));
    ASSERT_TRUE(journal.appendRecord({{"event", "started"}}));
    EXPECT_EQ(contentsOf(tree.path("journal.jsonl")), "{\"event\": \"fin\n{   \"event\": \"started\" }\n");
}

TEST(ExecutionJournal, LosesTheLineWithoutThrowing) {
    FixtureTree tree;
    tree.file("real.jsonl", "kept\n");
    tree.symlink("link.jsonl", "real.jsonl");
    const struct {
        std::string name;
        std::string path;
    } cases[] = {
        {"link at the name", tree.path("link.jsonl")},
        {"missing folder", tree.path("missing/journal.jsonl")},
        {"a folder", tree.path("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExecutionJournal journal(c.path);
        EXPECT_FALSE(journal.appendRecord({{"event", "started"}}));
    }
    // The target keeps its content, which shows that the link was not followed.
    EXPECT_EQ(contentsOf(tree.path("real.jsonl")), "kept\n");
}

// A named pipe at the journal's name neither stalls the run in open (no reader) nor takes its
// lines (a reader waiting on it).
TEST(ExecutionJournal, RefusesANamedPipeAtOnce) {
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "with a reader" : "without a reader");
        FixtureTree tree;
        const auto pipe = tree.fifo("journal.jsonl");
        // O_NONBLOCK lets the reading end open before there is a writer. Without a reader, an
        // ordinary open for writing would wait, which is the other case tested here.
        const FileDescriptor reader(withReader ? ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
        ExecutionJournal journal(pipe.string());
        // The result is empty if the append is still blocked after five seconds, which keeps a
        // stall apart from an append that returned false.
        const auto appended = testing::resultUnlessBlockedOn<bool>(
            pipe,
            [&] {
                return journal.appendRecord({{"event", "started"}});
            },
            std::chrono::seconds(5), O_RDONLY);
        ASSERT_TRUE(appended.has_value()) << "the append waited in open";
        EXPECT_FALSE(*appended);
        if (withReader) {
            char byte = 0;
            // A read of zero or less means no byte arrived; the nonblocking descriptor keeps this
            // check itself from waiting.
            EXPECT_LE(::read(reader.get(), &byte, 1), 0) << "a line went into the pipe";
        }
    }
}

TEST(ExecutionJournal, AValueWithoutJsonFormLeavesTheFileUnchanged) {
    FixtureTree tree;
    ExecutionJournal journal(tree.path("journal.jsonl"));
    ItemResult result;
    // A location is kept to act on, so it is never written repaired.
    result.location = "/home/a/caf\xe9";
    // The byte \xe9 opens a longer UTF-8 sequence that never follows, so the path is not valid
    // text for JSON. The file does not even exist afterwards, so the refusal leaves no empty
    // journal behind.
    EXPECT_FALSE(journal.appendResult(result));
    EXPECT_FALSE(testing::present(tree.path("journal.jsonl")));
}

}  // namespace
}  // namespace qm
