/*
 * Tests how SettingsStore loads, changes and saves settings.json, and how the data folder is
 * chosen. Opening creates the folder and gives defaults plus a problem if the file cannot be read;
 * while that problem stands, update changes memory alone, until reload or
 * setAsideUnreadableSettings clears it. Without a problem, update writes to disk and keeps the old
 * settings if that fails. The last group covers defaultDirectoryCarryingOverLegacy, which names
 * the folder to pass to the store and may first copy an earlier one into place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "core/fs/FileSystemError.h"
#include "core/model/JsonError.h"
#include "core/settings/SavedFileError.h"
#include "core/settings/SettingsStore.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/ScopedEnvironment.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::contentsOf;
using testing::FixtureTree;
using testing::ScopedEnvironment;
using testing::UnprivilegedChild;
namespace fs = std::filesystem;
using Argument = LocalizedMessage::Argument;

// Whole seconds, so times survive being written and read back and can be compared directly. It
// also serves as the store's clock and so appears in the names of files set aside.
const Timestamp kApproved = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + 9h + 15min + 2s;

// A settings file that reads: every field set, so that a round trip shows each one.
AppSettings everyFieldSet(const std::string& home) {
    // Starts from the defaults and then departs from them. autoScanOnLaunch in particular becomes
    // false where the default is true, which lets tests tell a file that was read from one that
    // was ignored.
    auto settings = AppSettings::defaults(home);
    settings.scope.deepScan = true;
    settings.scope.excludedPaths = {"~/Music"};
    settings.autoScanOnLaunch = false;
    settings.defaultMethod = DeletionMethod{DeletionMethod::PermanentDelete{}};
    settings.protectionRuleOverrides = {{"MP-001", false}, {"user:ABC", true}};
    ScanSummary summary;
    summary.startedAt = kApproved;
    summary.finishedAt = kApproved + 90s;
    summary.candidateCount = 12;
    summary.failures = {ProviderFailure{ProviderID{"docker"}, "Docker is not running"}};
    settings.lastScan = summary;
    settings.helperApprovedAt = kApproved;
    settings.pluginChoices = PluginChoices{PluginChoiceMode::manual, {DAWFamily::logicPro}, true, {DAWFamily::reaper}};
    return settings;
}

// Builds the expected message for a damaged file. The detail goes in twice: its English text
// inside the sentence, and the message itself as an argument that can be translated on its own.
LocalizedMessage damaged(const std::string& file, LocalizedMessage detail) {
    return LocalizedMessage("files.problem.damaged",
                            file + " is damaged or not a file Tide Well wrote (" + detail.english + ").",
                            {Argument::text(file), Argument::message(detail)});
}

// The detail for a key that is not there, meant to be passed to damaged().
LocalizedMessage missingKey(const std::string& key) {
    return LocalizedMessage("files.problem.missingKey", "missing \"" + key + "\"", {Argument::text(key)});
}

// Gives each test a home folder of its own, with the data folder in its usual place below it. The
// path helpers only build names; open() is what creates the data folder, and each call reads the
// file anew.
class SettingsStoreTest : public ::testing::Test {
protected:
    std::string home() const { return tree.path("home").string(); }
    std::string dataFolder() const { return tree.path("home/Library/Application Support/Quillmoor").string(); }
    std::string settingsFile() const { return dataFolder() + "/settings.json"; }
    SettingsStore open() const {
        return SettingsStore(dataFolder(), home(), [] { return kApproved; });
    }

    FixtureTree tree;
};

TEST_F(SettingsStoreTest, ANewUserStartsFromDefaultsInANewFolder) {
    // Must exist before the store opens: the defaults look for it in the home folder and make it
    // the one project root expected below.
    tree.folder("home/Projects");
    auto store = open();
    // Opening creates the folder but not the file, so a user who changes nothing leaves no
    // settings behind.
    EXPECT_TRUE(fs::is_directory(dataFolder()));
    EXPECT_FALSE(fs::exists(settingsFile()));
    const auto [settings, problem] = store.snapshot();
    EXPECT_EQ(problem, std::nullopt);
    EXPECT_EQ(store.problemAtOpen(), std::nullopt);
    EXPECT_EQ(settings, AppSettings::defaults(home()));
    EXPECT_TRUE(settings.autoScanOnLaunch);
    EXPECT_EQ(settings.defaultMethod, DeletionMethod{DeletionMethod::MoveToTrash{}});
    EXPECT_TRUE(settings.protectionRuleOverrides.empty());
    EXPECT_FALSE(settings.lastScan || settings.helperApprovedAt || settings.pluginChoices);
    EXPECT_EQ(settings.scope.projectRoots, std::vector<std::string>{home() + "/Projects"});
    EXPECT_EQ(store.reportsDirectory(), dataFolder() + "/Reports");
    EXPECT_EQ(store.journalURL(), dataFolder() + "/execution-journal.jsonl");
    EXPECT_EQ(store.fileURL(), settingsFile());
}

TEST_F(SettingsStoreTest, UpdatesAreWrittenAndReadBackWhole) {
    {
        // The inner block ends this store's life before the file is read again, so what the second
        // store shows can have come from the disk alone.
        auto store = open();
        store.update([&](AppSettings& settings) { settings = everyFieldSet(home()); });
        EXPECT_EQ(store.settings(), everyFieldSet(home()));
    }
    const auto written = contentsOf(settingsFile());
    // A few signs of the file's form: times as UTC text, slashes written as "\/", "~" kept and not
    // expanded, and keys in alphabetical order.
    EXPECT_NE(written.find("\"helperApprovedAt\": \"2025-03-04T09:15:02Z\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"~\\/Music\""), std::string::npos) << written;
    EXPECT_LT(written.find("\"autoScanOnLaunch\""), written.find("\"defaultMethod\""));
    const auto reopened = open();
    EXPECT_EQ(reopened.problemAtOpen(), std::nullopt);
    EXPECT_EQ(reopened.settings(), everyFieldSet(home()));
}

TEST_F(SettingsStoreTest, OptionalKeysMayBeMissing) {
    // Goes through the real encoder and then takes keys out, so the test keeps up with the format
    // and needs no hand-written file.
    auto json = json::Value::parse(json::Encoder::shared().text(everyFieldSet(home())));
    json.erase("lastScan");
    json.erase("helperApprovedAt");
    json.erase("pluginChoices");
    tree.file("home/Library/Application Support/Quillmoor/settings.json", json.dump());
    const auto store = open();
    EXPECT_EQ(store.problemAtOpen(), std::nullopt);
    EXPECT_FALSE(store.settings().lastScan || store.settings().helperApprovedAt || store.settings().pluginChoices);
    // The default is true, so false proves that the rest of the file was read and not replaced by
    // the defaults.
    EXPECT_FALSE(store.settings().autoScanOnLaunch);
}

// One way to damage a complete file, with the detail the problem must then name. The record is
// taken by value, so each case damages its own copy.
struct DamagedCase {
    const char* description;
    // Turns the JSON of a complete settings record into the file's contents.
    std::function<std::string(json::Value)> contents;
    LocalizedMessage detail;
};

// Whatever is wrong, the outcome has the same shape: the problem names the file and the detail,
// and all settings are the defaults, even those the file held correctly.
TEST_F(SettingsStoreTest, ADamagedFileGivesItsProblemAndTheDefaults) {
    const std::vector<DamagedCase> cases{
        {"no scope",
         [](json::Value json) {
             json.erase("scope");
             return json.dump();
         },
         missingKey("scope")},
        {"a nested key missing",
         [](json::Value json) {
             // The key lies inside lastScan, but the message names just the key and not the way to
             // it.
             json["lastScan"].erase("candidateCount");
             return json.dump();
         },
         missingKey("candidateCount")},
        {"a value of another type",
         [](json::Value json) {
             json["autoScanOnLaunch"] = "yes";
             return json.dump();
         },
         LocalizedMessage::verbatim("Expected to decode Bool but found a string instead.")},
        {"a null value",
         [](json::Value json) {
             // A null is not the same as a missing key: it has a message of its own.
             json["autoScanOnLaunch"] = nullptr;
             return json.dump();
         },
         LocalizedMessage::verbatim("Expected a value but found null instead.")},
        {"an unknown host family in the plug-in choices",
         [](json::Value json) {
             // The type is right and the value is a string, but no family has this name, so one
             // unknown entry makes the whole file count as damaged.
             json["pluginChoices"]["families"] = {"garageBand"};
             return json.dump();
         },
         LocalizedMessage::verbatim("Cannot initialize from invalid String value garageBand")},
        {"not JSON", [](json::Value) { return std::string("{\"scope\":"); },
         LocalizedMessage::verbatim("The given data was not valid JSON.")},
    };
    const auto complete = json::Value::parse(json::Encoder::shared().text(everyFieldSet(home())));
    for (const auto& entry : cases) {
        // Replaces the file of the case before; the store opened next sees this case alone.
        tree.file("home/Library/Application Support/Quillmoor/settings.json", entry.contents(complete));
        const auto store = open();
        EXPECT_EQ(store.problemAtOpen(), damaged("settings.json", entry.detail)) << entry.description;
        EXPECT_EQ(store.problem(), store.problemAtOpen()) << entry.description;
        // The complete record has autoScanOnLaunch false and the defaults have true, so a
        // half-accepted file would fail here.
        EXPECT_EQ(store.settings(), AppSettings::defaults(home())) << entry.description;
    }
}

// With a file that could not be read, update neither throws nor saves. The user can go on working
// with the change, and the damaged file stays there to be repaired or set aside.
TEST_F(SettingsStoreTest, AChangeWhileAProblemStandsStaysInMemory) {
    tree.file("home/Library/Application Support/Quillmoor/settings.json", "{ damaged");
    auto store = open();
    store.update([](AppSettings& settings) { settings.autoScanOnLaunch = false; });
    EXPECT_FALSE(store.snapshot().settings.autoScanOnLaunch);
    EXPECT_TRUE(store.snapshot().problem.has_value());
    EXPECT_EQ(contentsOf(settingsFile()), "{ damaged");
}

TEST_F(SettingsStoreTest, ReloadReadsAgainAndKeepsSettingsWhenThereIsNothingToRead) {
    auto store = open();
    store.update([](AppSettings& settings) { settings.autoScanOnLaunch = false; });

    // Valid JSON, but an array and not a record. Reload reports the problem and keeps the settings
    // in memory; it does not fall back to the defaults as opening does.
    tree.file("home/Library/Application Support/Quillmoor/settings.json", "[]");
    store.reload();
    EXPECT_TRUE(store.problem().has_value());
    EXPECT_FALSE(store.settings().autoScanOnLaunch);

    // A missing file clears the problem, and the settings still stay: false is the value set at
    // the start, where the default would be true.
    fs::remove(settingsFile());
    store.reload();
    EXPECT_EQ(store.problem(), std::nullopt);
    EXPECT_FALSE(store.settings().autoScanOnLaunch);
    // Two reloads later this still tells what opening found, which was nothing.
    EXPECT_EQ(store.problemAtOpen(), std::nullopt);

    tree.file("home/Library/Application Support/Quillmoor/settings.json",
              json::Encoder::shared().text(everyFieldSet(home())));
    store.reload();
    EXPECT_EQ(store.snapshot().settings, everyFieldSet(home()));
}

TEST_F(SettingsStoreTest, ALinkToAMissingFileIsUnreadableNotMissing) {
    // The link stands but its target does not. Were this taken for a missing file, the store would
    // act as on a first start and the next update would write there.
    tree.symlink("home/Library/Application Support/Quillmoor/settings.json", tree.path("gone.json"));
    const auto store = open();
    EXPECT_EQ(store.problemAtOpen(),
              LocalizedMessage("files.problem.unreadable",
                               "settings.json could not be read (Too many levels of symbolic links).",
                               {Argument::text("settings.json"), Argument::text("Too many levels of symbolic links")}));
}

TEST_F(SettingsStoreTest, AFileTheUserMayNotReadIsUnreadable) {
    tree.file("home/Library/Application Support/Quillmoor/settings.json", "{}");
    // Readable by its owner alone. The child process is meant to run as another user, for whom
    // this file is closed.
    tree.chmod("home/Library/Application Support/Quillmoor/settings.json", 0600);
    // Both paths are made in the parent, so that the child needs nothing but the two strings to
    // open its store.
    const auto folder = dataFolder();
    const auto homeFolder = home();
    const auto outcome = UnprivilegedChild().run([&] {
        const SettingsStore store(folder, homeFolder);
        return store.problemAtOpen().value_or("no problem").english;
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // Where the child cannot give up its rights, it may well be able to read the file, so the
    // message is checked only when it really did.
    if (UnprivilegedChild::dropsPrivileges()) {
        EXPECT_EQ(outcome.value, "settings.json could not be read (Permission denied).");
    }
}

TEST_F(SettingsStoreTest, AFileWhereTheFolderShouldBeCannotBeOpened) {
    tree.file("home/Library/Application Support/Quillmoor", "a file");
    // Choosing the folder gives the usual name although a plain file stands there. The error comes
    // when the store opens and needs a folder.
    EXPECT_EQ(SettingsStore::defaultDirectoryCarryingOverLegacy(home()), dataFolder());
    EXPECT_THROW(open(), FileSystemError);
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheSettingsInMemory) {
    auto store = open();
    // fs::remove deletes a folder only when it is empty, which holds here because opening wrote
    // nothing into it.
    fs::remove(dataFolder());
    tree.file("home/Library/Application Support/Quillmoor", "the folder was replaced");
    EXPECT_THROW(store.update([](AppSettings& settings) { settings.autoScanOnLaunch = false; }), FileSystemError);
    // The write comes before the change is kept: after the exception the old value, true, still
    // stands. That differs from a change made while a problem stands, which does stay in memory.
    EXPECT_TRUE(store.settings().autoScanOnLaunch);
}

// No file exists at all in this test, and that counts as readable too: what matters is that no
// problem stands.
TEST_F(SettingsStoreTest, SettingAsideAReadableFileIsRefused) {
    auto store = open();
    try {
        store.setAsideUnreadableSettings();
        FAIL() << "expected SavedFileError";
    } catch (const SavedFileError& error) {
        EXPECT_EQ(error, SavedFileError::readable("settings.json"));
        EXPECT_EQ(error.message(), LocalizedMessage("files.error.readableNotSetAside",
                                                    "settings.json can be read, so it was not set aside.",
                                                    {Argument::text("settings.json")}));
        EXPECT_EQ(error.description(), "settings.json can be read, so it was not set aside.");
    }
}

// Starting over takes what is in memory, not the defaults: the change made while the file was
// damaged is what reaches the new file.
TEST_F(SettingsStoreTest, StartingOverSetsTheFileAsideAndWritesTheCurrentSettings) {
    // The dated name uses local time; with UTC fixed, the clock's 09:15:02 appears as 091502.
    const ScopedEnvironment zone("TZ", "UTC");
    tree.file("home/Library/Application Support/Quillmoor/settings.json", "{ damaged");
    auto store = open();
    store.update([](AppSettings& settings) { settings.autoScanOnLaunch = false; });
    const auto moved = store.setAsideUnreadableSettings();
    EXPECT_TRUE(std::regex_match(
        moved, std::regex(std::regex_replace(dataFolder(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                          "/settings-unreadable-20250304-091502-[0-9A-F]{8}\\.json")))
        << moved;
    EXPECT_EQ(contentsOf(moved), "{ damaged");
    EXPECT_EQ(store.problem(), std::nullopt);
    // Setting the file aside clears the present problem, but the one found at opening stays on
    // record.
    EXPECT_TRUE(store.problemAtOpen().has_value());
    const auto reopened = open();
    EXPECT_EQ(reopened.problemAtOpen(), std::nullopt);
    EXPECT_FALSE(reopened.settings().autoScanOnLaunch);
}

TEST_F(SettingsStoreTest, StartingOverAfterTheFileWentAwayFailsAndKeepsTheProblem) {
    tree.file("home/Library/Application Support/Quillmoor/settings.json", "{ damaged");
    auto store = open();
    // The file vanishes between opening and setting aside, so there is nothing to move. The
    // problem must stay and no new file may appear, or the user would believe the old contents had
    // been kept.
    fs::remove(settingsFile());
    EXPECT_THROW(store.setAsideUnreadableSettings(), FileSystemError);
    EXPECT_TRUE(store.problem().has_value());
    EXPECT_FALSE(fs::exists(settingsFile()));
}

TEST(AppSettings, OverridesSwitchOnlyTheRulesTheyName) {
    ProtectionRule first;
    first.id = "MP-001";
    ProtectionRule second;
    second.id = "MP-002";
    second.isEnabled = false;
    ProtectionRule third;
    third.id = "MP-003";
    const ProtectionProfile profile{"Music Production", {first, second, third}};
    AppSettings settings;
    // One override for each direction, and one for a rule the profile does not have: MP-001 goes
    // from on to off, MP-002 from off to on, and MP-999 adds nothing, so three rules remain.
    // MP-003 has no override and comes through unchanged.
    settings.protectionRuleOverrides = {{"MP-001", false}, {"MP-002", true}, {"MP-999", false}};

    const auto applied = settings.applyingOverrides(profile);
    ASSERT_EQ(applied.rules.size(), 3u);
    EXPECT_EQ(applied.name, "Music Production");
    EXPECT_FALSE(applied.rules[0].isEnabled);
    EXPECT_TRUE(applied.rules[1].isEnabled);
    EXPECT_EQ(applied.rules[2], third);
}

// --- the data folder and its carry-over ------------------------------------------------------

class DataFolderTest : public ::testing::Test {
protected:
    std::string home() const { return tree.path("home").string(); }
    fs::path support() const { return tree.path("home/Library/Application Support"); }
    std::string current() const { return (support() / "Quillmoor").string(); }
    std::string earlier() const { return (support() / "Brimfolio").string(); }
    // Lists everything beside the data folders, so a temporary copy left behind would show up as
    // an extra name. Sorted, because a directory is read in no fixed order.
    std::vector<std::string> supportEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(support())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FixtureTree tree;
};

TEST_F(DataFolderTest, ANewUserGetsTheNewFolderName) {
    EXPECT_EQ(SettingsStore::defaultDirectoryCarryingOverLegacy(home()), current());
    // The call merely names the folder; creating it is left to the store.
    EXPECT_FALSE(fs::exists(current()));
}

TEST_F(DataFolderTest, TheEarlierFolderIsCopiedIntoPlaceAndKept) {
    const auto base = "home/Library/Application Support/Brimfolio/";
    tree.file(std::string(base) + "settings.json", "{\"a\":1}");
    tree.file(std::string(base) + "Reports/2025.json", "report");
    // A mode that differs from the usual one for new files, so that a copy which ignored
    // permissions would be noticed.
    tree.chmod(std::string(base) + "Reports/2025.json", 0600);
    tree.file("outside.txt", "outside");
    // Points outside the folder, to show that the link itself is copied and not what it leads to.
    tree.symlink(std::string(base) + "link", tree.path("outside.txt"));

    EXPECT_EQ(SettingsStore::defaultDirectoryCarryingOverLegacy(home()), current());
    // Exactly these two: the copy is in place, the earlier folder is still there and no staging
    // folder is left.
    EXPECT_EQ(supportEntries(), (std::vector<std::string>{"Brimfolio", "Quillmoor"}));
    // The same checks run on both folders, the first to see that the original was not altered, the
    // second to see that the copy is complete.
    for (const auto& root : {earlier(), current()}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(contentsOf(root + "/settings.json"), "{\"a\":1}");
        EXPECT_EQ(contentsOf(root + "/Reports/2025.json"), "report");
        EXPECT_EQ(fs::status(root + "/Reports/2025.json").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(fs::is_symlink(root + "/link"));
        EXPECT_EQ(fs::read_symlink(root + "/link"), tree.path("outside.txt"));
    }
    // Modification times are carried over as well, so the copied files do not look newly written.
    EXPECT_EQ(fs::last_write_time(current() + "/settings.json"), fs::last_write_time(earlier() + "/settings.json"));
}

TEST_F(DataFolderTest, AnExistingItemAtTheNewNameIsUsedAsItIs) {
    tree.file("home/Library/Application Support/Brimfolio/settings.json", "old");
    // The link leads nowhere, and following it would say that nothing is there. It still counts as
    // an item at the new name, so the earlier folder is not copied over it.
    tree.symlink("home/Library/Application Support/Quillmoor", tree.path("nowhere"));
    EXPECT_EQ(SettingsStore::defaultDirectoryCarryingOverLegacy(home()), current());
    EXPECT_EQ(supportEntries(), (std::vector<std::string>{"Brimfolio", "Quillmoor"}));
}

TEST_F(DataFolderTest, AnEarlierItemThatIsNoFolderIsNotCarriedOver) {
    tree.file("elsewhere/settings.json", "old");
    // The link leads to a real folder with settings in it, but the item at the earlier name is
    // itself no folder, so it is not followed.
    tree.symlink("home/Library/Application Support/Brimfolio", tree.path("elsewhere"));
    EXPECT_EQ(SettingsStore::defaultDirectoryCarryingOverLegacy(home()), current());
    EXPECT_FALSE(fs::exists(current()));

    // Removes the link and not the folder it points to, which frees the name for the second case,
    // a plain file.
    fs::remove(earlier());
    tree.file("home/Library/Application Support/Brimfolio", "a file");
    EXPECT_EQ(SettingsStore::defaultDirectoryCarryingOverLegacy(home()), current());
    EXPECT_EQ(supportEntries(), std::vector<std::string>{"Brimfolio"});
}

TEST_F(DataFolderTest, AFailedCopyLeavesNoStagingFolderAndKeepsUsingTheEarlierFolder) {
    tree.file("home/Library/Application Support/Brimfolio/settings.json", "old");
    tree.folder("home/Library/Application Support/Brimfolio/deep/er");
    tree.file("home/Library/Application Support/Brimfolio/deep/er/file", "x");
    // A named pipe cannot be copied like a file, so it makes the copy fail. The nested folders
    // above give the clean-up a tree to remove, not just single files.
    tree.fifo("home/Library/Application Support/Brimfolio/zz-pipe");
    // When the copy fails, the earlier folder is returned, so the user keeps their settings and
    // does not start from an empty folder.
    EXPECT_EQ(SettingsStore::defaultDirectoryCarryingOverLegacy(home()), earlier());
    EXPECT_EQ(supportEntries(), std::vector<std::string>{"Brimfolio"});
    EXPECT_EQ(contentsOf(earlier() + "/settings.json"), "old");
}

}  // namespace
}  // namespace qm
