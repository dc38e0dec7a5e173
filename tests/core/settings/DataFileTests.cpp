/*
 * Tests the two steps beneath the saved files: readDataFile, which gives bytes, a problem or
 * neither, and setAsideUnreadableFile, which moves a file to a dated name in the same folder. The
 * time is passed in, so the new names can be foretold except for their eight hexadecimal digits.
 * The last test puts SettingsStore and ExclusionStore on top and shows that a file they cannot
 * read is left as it is.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "core/fs/FileSystemError.h"
#include "core/settings/DataFileLoading.h"
#include "core/settings/ExclusionStore.h"
#include "core/settings/ExclusionStoreError.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/UnreadableFileSetAside.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/NamedPipeRelease.h"
#include "support/ScopedEnvironment.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::contentsOf;
using testing::FixtureTree;
using testing::ScopedEnvironment;
namespace fs = std::filesystem;

// 2025-03-04 09:15:02.750 UTC.
const Timestamp kMorning = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + 9h + 15min + 2s + 750ms;

// The name carries local time, so the test fixes the zone before the move; without that the
// expected hour would depend on the machine.
TEST(SetAsideUnreadableFile, MovesTheFileToADatedNameInItsFolder) {
    // Korean time as a POSIX rule, which needs no time-zone database (a new machine has none).
    const ScopedEnvironment zone("TZ", "KST-9");
    FixtureTree tree;
    tree.file("data/settings.json", "{ damaged");
    const auto moved = setAsideUnreadableFile(tree.path("data/settings.json"), kMorning);
    // POSIX counts hours west of Greenwich as positive, so KST-9 lies nine hours ahead of UTC:
    // 09:15:02.750 becomes 18:15:02, and the 750 ms are dropped.
    EXPECT_TRUE(std::regex_match(
        moved, std::regex(tree.path("data").string() + "/settings-unreadable-20250304-181502-[0-9A-F]{8}\\.json")))
        << moved;
    EXPECT_EQ(contentsOf(moved), "{ damaged");
    // The file was moved, not copied, which leaves its old name free for a new one.
    EXPECT_FALSE(fs::exists(tree.path("data/settings.json")));
}

// Both calls get the same instant, so the date and time in the two names are equal and the
// hexadecimal digits alone keep the second file from replacing the first.
TEST(SetAsideUnreadableFile, TwoFilesInOneSecondGetDifferentNames) {
    FixtureTree tree;
    tree.file("data/exclusions.json", "first");
    const auto first = setAsideUnreadableFile(tree.path("data/exclusions.json"), kMorning);
    tree.file("data/exclusions.json", "second");
    const auto second = setAsideUnreadableFile(tree.path("data/exclusions.json"), kMorning);
    EXPECT_NE(first, second);
    EXPECT_EQ(contentsOf(first), "first");
    EXPECT_EQ(contentsOf(second), "second");
}

TEST(SetAsideUnreadableFile, AFileWithoutExtensionGetsNone) {
    FixtureTree tree;
    tree.file("data/journal", "x");
    const auto moved = setAsideUnreadableFile(tree.path("data/journal"), kMorning);
    // No zone is set in this test, so the pattern asks for digits in the date and time but not for
    // certain ones. Nothing may follow the last eight digits, not even a dot.
    EXPECT_TRUE(std::regex_match(fs::path(moved).filename().string(),
                                 std::regex("journal-unreadable-\\d{8}-\\d{6}-[0-9A-F]{8}")))
        << moved;
}

TEST(SetAsideUnreadableFile, AMissingFileCannotBeMoved) {
    FixtureTree tree;
    // The folder exists, so the missing file is the one thing that can make the move fail.
    tree.folder("data");
    try {
        setAsideUnreadableFile(tree.path("data/settings.json"), kMorning);
        FAIL() << "expected FileSystemError";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error, FileSystemError::notFound(tree.path("data/settings.json")));
    }
}

TEST(ReadDataFile, TellsMissingFromUnreadable) {
    FixtureTree tree;
    tree.symlink("dangling.json", tree.path("nowhere.json"));
    tree.folder("folder.json");
    tree.fifo("pipe.json");
    // A missing file gives neither bytes nor a problem. That is how a caller tells a first start
    // from a file it must not write over.
    EXPECT_FALSE(readDataFile(tree.path("missing.json")).bytes || readDataFile(tree.path("missing.json")).problem);
    const auto problemOf = [&](const char* name) {
        return readDataFile(tree.path(name)).problem.value_or("none").english;
    };
    // The link's target does not exist, yet the answer is not "missing". The text is that of
    // ELOOP, which open gives for a link it was told not to follow.
    EXPECT_EQ(problemOf("dangling.json"), "dangling.json could not be read (Too many levels of symbolic links).");
    EXPECT_EQ(problemOf("folder.json"), "folder.json could not be read (Is a directory).");
    // Opening a named pipe for reading normally waits for a writer, and none comes here. The
    // helper returns no value in that case, so a reader that waits shows up as a failed comparison
    // and not as a test that never ends.
    const auto pipeProblem =
        testing::resultUnlessBlockedOn<std::string>(tree.path("pipe.json"), [&] { return problemOf("pipe.json"); });
    EXPECT_EQ(pipeProblem.value_or("blocked on the named pipe"), "pipe.json could not be read (Invalid argument).");
    tree.file("good.json", "[]");
    EXPECT_EQ(readDataFile(tree.path("good.json")).bytes, "[]");
}

// A huge file is not read whole: each store has the usual problem, keeps the file as it is, and
// writes nothing over it.
TEST(ReadDataFile, AFileOverTheBoundIsUnreadableAndKeptByBothStores) {
    FixtureTree tree;
    const auto overTheBound = [&](const char* name, const char* head) {
        tree.file(std::string("data/") + name, head);
        // Growing the file fills it with zero bytes up to one byte past the bound, the smallest
        // size that is too large. The head stays readable, so the checks at the end can recognise
        // it.
        fs::resize_file(tree.path("data") / name, largestDataFileBytes + 1);
        return (tree.path("data") / name).string();
    };
    const auto settingsFile = overTheBound("settings.json", "{}");
    const auto listFile = overTheBound("exclusions.json", "[]");
    EXPECT_EQ(readDataFile(settingsFile).problem.value_or("none").english,
              "settings.json could not be read (File too large).");

    SettingsStore settings(tree.path("data").string(), "/Users/ana");
    EXPECT_EQ(settings.problemAtOpen().value_or("none").english, "settings.json could not be read (File too large).");
    // The two stores answer a change differently while a problem stands: settings take it in
    // memory without an error, and the exclusion list refuses it with an exception.
    settings.update([](AppSettings& changed) { changed.autoScanOnLaunch = false; });
    ExclusionStore exclusions(tree.path("data").string(), "/Users/ana");
    EXPECT_EQ(exclusions.problemAtOpen().value_or("none").english,
              "exclusions.json could not be read (File too large).");
    EXPECT_THROW(exclusions.add("/Users/ana/Music", std::nullopt), ExclusionStoreError);
    // The same size and the same first two characters show that neither call above wrote to its
    // file.
    for (const auto& [file, head] : {std::pair{settingsFile, "{}"}, std::pair{listFile, "[]"}}) {
        EXPECT_EQ(fs::file_size(file), largestDataFileBytes + 1) << file;
        EXPECT_EQ(contentsOf(file).substr(0, 2), head) << file;
    }
}

}  // namespace
}  // namespace qm
