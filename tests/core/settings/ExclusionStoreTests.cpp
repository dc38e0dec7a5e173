/*
 * Tests the Always keep list, which ExclusionStore holds in memory and writes to exclusions.json.
 * Tests change the list through add and remove and then open a second store on the same folder to
 * see what really reached the disk. A file that cannot be read leaves the list empty with a
 * problem, and while that stands changes are refused, until reload finds a good file or the bad
 * one is set aside. A failed write throws and leaves the list in memory as it was.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/fs/FileSystemError.h"
#include "core/settings/ExclusionStore.h"
#include "core/settings/ExclusionStoreError.h"
#include "core/settings/SavedFileError.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::contentsOf;
using testing::FixtureTree;
namespace fs = std::filesystem;

// The 400 ms are there to be lost: saved times have whole seconds, so expected values below
// subtract them again.
const Timestamp kAdded = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + 9h + 15min + 2s + 400ms;

// Gives each test its own data folder and a store with a fixed clock. The home folder is a made-up
// path that need not exist, since the store uses it to expand "~". Every open() reads the file
// anew, so a second call stands for a restart of the program.
class ExclusionStoreTest : public ::testing::Test {
protected:
    std::string dataFolder() const { return tree.path("data").string(); }
    std::string listFile() const { return dataFolder() + "/exclusions.json"; }
    ExclusionStore open() const {
        return ExclusionStore(dataFolder(), "/Users/ana", [] { return kAdded; });
    }

    FixtureTree tree;
};

TEST_F(ExclusionStoreTest, AMissingFileIsAnEmptyListWithoutProblem) {
    const auto store = open();
    EXPECT_TRUE(store.exclusions().empty());
    EXPECT_EQ(store.problemAtOpen(), std::nullopt);
    EXPECT_EQ(store.fileURL(), listFile());
    // Opening alone writes nothing; the file appears with the first change.
    EXPECT_FALSE(fs::exists(listFile()));
}

// The trailing slash and the "/./" are both dropped, so the two spellings become /Users/ana/Music
// and count as one entry. The second call returns the first entry with its id, time and note;
// "another note" is not taken over.
TEST_F(ExclusionStoreTest, AddingAPathTwiceGivesOneNormalisedEntry) {
    auto store = open();
    const auto first = store.add("/Users/ana/Music/", std::string("songs"));
    EXPECT_EQ(first.path, "/Users/ana/Music");
    EXPECT_EQ(first.note, "songs");
    EXPECT_EQ(first.createdAt, kAdded - 400ms);
    const auto again = store.add("/Users/ana/./Music", std::string("another note"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(store.exclusions(), std::vector<Exclusion>{first});
    EXPECT_EQ(open().exclusions(), std::vector<Exclusion>{first});
}

TEST_F(ExclusionStoreTest, TheHomeFolderIsExpandedWhenAPathIsAdded) {
    auto store = open();
    // Two steps in one: "~" becomes the home folder and the double slash becomes a single one.
    EXPECT_EQ(store.add("~/Music//Logic", std::nullopt).path, "/Users/ana/Music/Logic");
    EXPECT_EQ(store.add("~", std::nullopt).path, "/Users/ana");
}

TEST_F(ExclusionStoreTest, APathThatWouldProtectNothingIsRefused) {
    auto store = open();
    // Relative paths, an empty one, "~bob" and anything with ".." are refused, even ~/a/../b,
    // which would still lie in the home folder. The last path holds a NUL: 11 characters up to the
    // slash, the NUL and an x make 13. The length must be given, because without it the string
    // would end at the NUL and be an acceptable path.
    const std::vector<std::string> refused{"Music",      "",         "./Music",  "/Users/ana/../bob",
                                           "~bob/Music", "~/../bob", "~/a/../b", std::string("/Users/ana/\0x", 13)};
    for (const auto& path : refused) {
        try {
            store.add(path, std::nullopt);
            ADD_FAILURE() << "accepted " << path;
        } catch (const ExclusionStoreError& error) {
            // The error carries the path as it was typed, not a normalised form, so the user sees
            // their own input again.
            EXPECT_EQ(error, ExclusionStoreError::invalidPath(path));
            EXPECT_EQ(error.message().key, "files.alwaysKeep.invalidPath");
            EXPECT_EQ(error.description(), path +
                                               " was not added to the Always keep list: give a full path that begins "
                                               "with \"/\" or \"~/\" and has no \"..\" in it.");
        }
    }
    EXPECT_TRUE(store.exclusions().empty());
    // Eight refusals in a row must not even create the file.
    EXPECT_FALSE(fs::exists(listFile()));
}

// A folder named in other bytes than UTF-8 cannot be kept by name: not as it is (the list is
// UTF-8 JSON), nor as a folder chooser hands it over, with U+FFFD naming nothing, which would
// leave the folder unprotected. A name that really holds U+FFFD is kept.
TEST_F(ExclusionStoreTest, AFolderNamedInOtherBytesIsRefusedWithoutBeingRenamed) {
    const std::string folder = tree.folder("home/bad\xff").string();
    const std::string real = tree.folder("home/real\uFFFD").string();
    auto store = open();
    // The bad byte itself, the replacement character where no such folder exists, and the
    // replacement character as a real name. The second and third look alike, so the store has to
    // check the disk to tell them apart.
    const struct {
        std::string given;
        bool kept;
    } cases[] = {{folder, false}, {tree.path("home").string() + "/bad\uFFFD", false}, {real, true}};
    for (const auto& [given, kept] : cases) {
        SCOPED_TRACE(given);
        try {
            EXPECT_EQ(store.add(given, std::nullopt).path, given);
            EXPECT_TRUE(kept);
        } catch (const ExclusionStoreError& error) {
            EXPECT_FALSE(kept);
            EXPECT_EQ(error, ExclusionStoreError::notNamedExactly(given));
            // One text fits both refused cases, because the byte that is not UTF-8 is shown as
            // U+FFFD as well.
            EXPECT_EQ(error.description(), tree.path("home").string() +
                                               "/bad\uFFFD was not added to the Always keep list: a name in it is not "
                                               "valid UTF-8, so it cannot be kept by name.");
        }
    }
    EXPECT_EQ(open().exclusions().size(), 1u);
}

TEST_F(ExclusionStoreTest, AnEntryWithoutNoteIsWrittenWithoutTheKey) {
    auto store = open();
    const auto entry = store.add("/Users/ana/Movies", std::nullopt);
    const auto written = contentsOf(listFile());
    // Fixes the file's exact form: keys in alphabetical order, two spaces of indent, slashes
    // written as "\/", no newline at the end and no "note" key at all, not a null one. The time
    // shows 02Z, without the 400 ms.
    EXPECT_EQ(written,
              "[\n"
              "  {\n"
              "    \"createdAt\": \"2025-03-04T09:15:02Z\",\n"
              "    \"id\": \"" +
                  entry.id.text() +
                  "\",\n"
                  "    \"path\": \"\\/Users\\/ana\\/Movies\"\n"
                  "  }\n"
                  "]");
    EXPECT_EQ(open().exclusions().at(0).note, std::nullopt);
}

TEST_F(ExclusionStoreTest, RemovingRewritesTheListEvenWhenNothingMatches) {
    auto store = open();
    const auto music = store.add("/Users/ana/Music", std::nullopt);
    const auto movies = store.add("/Users/ana/Movies", std::nullopt);
    const auto before = contentsOf(listFile());

    // The file is deleted behind the store's back. Removing an unknown id returns false, yet the
    // list in memory is written again and the file comes back with the same contents.
    fs::remove(listFile());
    EXPECT_FALSE(store.remove(Uuid::random()));
    EXPECT_EQ(contentsOf(listFile()), before);

    EXPECT_TRUE(store.remove(music.id));
    EXPECT_EQ(store.exclusions(), std::vector<Exclusion>{movies});
    EXPECT_TRUE(store.remove(movies.id));
    EXPECT_TRUE(store.exclusions().empty());
    // Removing the last entry leaves a file with an empty array; the file itself is not deleted.
    EXPECT_EQ(contentsOf(listFile()), "[]");
    EXPECT_TRUE(open().exclusions().empty());
}

TEST_F(ExclusionStoreTest, ADamagedListRefusesEveryChangeAndStaysUntouched) {
    // Valid JSON with a good id and time, but without "path", so it is the missing key that makes
    // the list damaged.
    tree.file("data/exclusions.json",
              R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","createdAt":"2025-03-04T09:15:02Z"}])");
    auto store = open();
    const LocalizedMessage expectedProblem(
        "files.problem.damaged", "exclusions.json is damaged or not a file Tide Well wrote (missing \"path\").",
        {LocalizedMessage::Argument::text("exclusions.json"),
         LocalizedMessage::Argument::message(LocalizedMessage("files.problem.missingKey", "missing \"path\"",
                                                              {LocalizedMessage::Argument::text("path")}))});
    EXPECT_EQ(store.problemAtOpen(), expectedProblem);
    EXPECT_TRUE(store.exclusions().empty());

    // The refusal wraps the problem found at opening, both as text in the English sentence and as
    // a nested message argument, so it can be shown in another language.
    const auto refused = ExclusionStoreError::unreadable(expectedProblem);
    EXPECT_EQ(refused.description(),
              "The Always keep list could not be read, so it was not changed: " + expectedProblem.english);
    EXPECT_EQ(refused.message().key, "files.alwaysKeep.unreadableNotChanged");
    EXPECT_EQ(refused.message().arguments(), std::vector{LocalizedMessage::Argument::message(expectedProblem)});
    try {
        store.add("/Users/ana/Music", std::nullopt);
        ADD_FAILURE() << "expected ExclusionStoreError";
    } catch (const ExclusionStoreError& error) {
        EXPECT_EQ(error, refused);
    }
    EXPECT_THROW(store.remove(Uuid::random()), ExclusionStoreError);
    EXPECT_THROW(store.add("relative", std::nullopt), ExclusionStoreError);  // the problem is named first
    // Comparing the first eight characters is enough to show that no empty or new list was written
    // over the file.
    EXPECT_EQ(contentsOf(listFile()).substr(0, 8), R"([{"id":")");
}

TEST_F(ExclusionStoreTest, ReloadFollowsTheFile) {
    tree.file("data/exclusions.json", "not json");
    auto store = open();
    ASSERT_TRUE(store.problem().has_value());

    // Built with whole seconds, since a fraction would be lost in the file and the comparison
    // after reload would fail.
    const Exclusion entry{Uuid::random(), "/Users/ana/Music", std::string("n"), kAdded - 400ms};
    tree.file("data/exclusions.json", json::Encoder::shared().text(std::vector{entry}));
    store.reload();
    EXPECT_EQ(store.snapshot().exclusions, std::vector{entry});
    EXPECT_EQ(store.snapshot().problem, std::nullopt);
    // problemAtOpen keeps what the constructor found, while problem and snapshot follow the latest
    // reload.
    EXPECT_TRUE(store.problemAtOpen().has_value());

    // Valid JSON of the wrong kind. The entry read a moment ago goes from memory too, so the store
    // never shows a list that the file no longer holds.
    tree.file("data/exclusions.json", "{}");
    store.reload();
    EXPECT_TRUE(store.exclusions().empty());
    EXPECT_EQ(store.problem().value_or("").english,
              "exclusions.json is damaged or not a file Tide Well wrote (Expected to decode an array but found a "
              "dictionary instead.).");
}

TEST_F(ExclusionStoreTest, StartingANewListSetsTheFileAsideAndWritesOnlyAtTheNextAddition) {
    // This store opened without a file, which is no problem, so there is nothing to set aside and
    // the call is refused.
    auto readable = open();
    EXPECT_THROW(readable.setAsideUnreadableList(), SavedFileError);

    tree.file("data/exclusions.json", "[ damaged");
    auto store = open();
    const auto moved = store.setAsideUnreadableList();
    EXPECT_EQ(contentsOf(moved), "[ damaged");
    EXPECT_TRUE(fs::path(moved).filename().string().starts_with("exclusions-unreadable-"));
    EXPECT_TRUE(store.snapshot().exclusions.empty());
    EXPECT_EQ(store.snapshot().problem, std::nullopt);
    // Setting the file aside clears the problem but writes no empty list; the next add creates the
    // file.
    EXPECT_FALSE(fs::exists(listFile()));
    store.add("/Users/ana/Music", std::nullopt);
    EXPECT_EQ(open().exclusions().size(), 1u);
}

TEST_F(ExclusionStoreTest, AFailedWriteLeavesTheListAsItWas) {
    auto store = open();
    const auto kept = store.add("/Users/ana/Music", std::nullopt);
    // A plain file now stands where the folder was, so nothing can be written below it, whatever
    // rights the test runs with.
    fs::remove_all(dataFolder());
    tree.file("data", "the folder was replaced");
    EXPECT_THROW(store.add("/Users/ana/Movies", std::nullopt), FileSystemError);
    EXPECT_THROW(store.remove(kept.id), FileSystemError);
    // Neither failed call left a trace: the new path is not in the list, and the entry to be
    // removed still is.
    EXPECT_EQ(store.exclusions(), std::vector{kept});
}

}  // namespace
}  // namespace qm
