/*
 * Checks which paths discoverUnits lists for a rule kind below a home folder, and how
 * unreadableMessage words an exception. The fixture tests build a small tree in a temporary home,
 * ask for one kind and compare the whole result, so order and omissions count as much as the hits.
 * A rule folder that exists but cannot be listed is expected in a second list, beside the paths,
 * with its message.
 */
#include <gtest/gtest.h>

#include "core/fs/FileSystemError.h"
#include "core/rules/UnitDiscovery.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using CleanupRules::discoverUnits;

class UnitDiscoveryTest : public ::testing::Test {
protected:
    // Joins plain text, so an expected path carries the same spelling of the home that
    // discoverUnits was given.
    std::string at(const std::string& relative) const { return home + "/" + relative; }

    testing::FixtureTree tree;
    // Has to stay declared after tree, because its initialiser creates the folder in that tree.
    std::string home = tree.folder("home").string();
};

TEST_F(UnitDiscoveryTest, AbsentRuleFolderGivesNothingAndRecordsNothing) {
    for (const auto kind : {CleanupRuleKind::nodeDownload, CleanupRuleKind::maestroDriverCache,
                            CleanupRuleKind::firebaseEmulatorDownload, CleanupRuleKind::seleniumDownload}) {
        // Comparing with an empty Discovery covers both lists: a folder that is absent must not be
        // reported as unreadable.
        EXPECT_EQ(discoverUnits(kind, home), CleanupRules::Discovery{}) << ruleID(kind);
    }
}

TEST_F(UnitDiscoveryTest, NodeDownloadsAreFoldersUnderBinAndSrcSorted) {
    tree.folder("home/.nvm/.cache/src/node-v20.11.1");
    tree.folder("home/.nvm/.cache/bin/node-v20.11.1-darwin-x64");
    tree.folder("home/.nvm/.cache/bin/node-v18.0.0-darwin-arm64");
    // The name fits but this is a regular file, and only folders count for this kind.
    tree.file("home/.nvm/.cache/bin/node-v19.0.0-darwin-arm64", 1);
    // Under bin a name needs its platform ending; the same name without one is a unit only under
    // src.
    tree.folder("home/.nvm/.cache/bin/node-v20.11.1");
    // A link with a fitting name is left out, even though it leads to a real unit.
    tree.symlink("home/.nvm/.cache/src/node-v21.0.0", "node-v20.11.1");
    const auto found = discoverUnits(CleanupRuleKind::nodeDownload, home);
    // The folders were created in another order, so this also proves the sorting: bin before src,
    // and v18.0.0 before v20.11.1.
    EXPECT_EQ(found.paths, (std::vector<std::string>{at(".nvm/.cache/bin/node-v18.0.0-darwin-arm64"),
                                                     at(".nvm/.cache/bin/node-v20.11.1-darwin-x64"),
                                                     at(".nvm/.cache/src/node-v20.11.1")}));
    EXPECT_TRUE(found.unreadable.empty());
}

TEST_F(UnitDiscoveryTest, FirebaseDownloadsAreEntriesOfEveryType) {
    tree.file("home/.cache/firebase/emulators/ui-v1.11.7.zip", 3);
    tree.folder("home/.cache/firebase/emulators/ui-v1.11.7");
    tree.file("home/.cache/firebase/emulators/cloud-firestore-emulator-v1.19.7.jar", 3);
    tree.file("home/.cache/firebase/emulators/notes.txt", 3);
    // The jar, the unpacked folder and the zip all count, while notes.txt fits no download name.
    // The folder sorts before the zip because its name is a prefix of the zip's.
    EXPECT_EQ(discoverUnits(CleanupRuleKind::firebaseEmulatorDownload, home).paths,
              (std::vector<std::string>{at(".cache/firebase/emulators/cloud-firestore-emulator-v1.19.7.jar"),
                                        at(".cache/firebase/emulators/ui-v1.11.7"),
                                        at(".cache/firebase/emulators/ui-v1.11.7.zip")}));
}

TEST_F(UnitDiscoveryTest, MaestroAndSeleniumFollowTheirToolsLayouts) {
    tree.folder("home/.maestro/maestro-iphonesimulator-driver-build/Build/ModuleCache.noindex");
    tree.folder("home/.maestro/maestro-iphonesimulator-driver-build/Build/Logs");
    // Neither the parent folder nor the cache name fits the rule here; Logs above fails by its own
    // name alone.
    tree.folder("home/.maestro/other/Build/Index.noindex");
    tree.folder("home/.cache/selenium/chromedriver/mac-arm64/120.0.6099.109");
    tree.folder("home/.cache/selenium/manager/0.4.15");
    tree.folder("home/.cache/selenium/chromedriver/linux64/120.0");
    EXPECT_EQ(
        discoverUnits(CleanupRuleKind::maestroDriverCache, home).paths,
        (std::vector<std::string>{at(".maestro/maestro-iphonesimulator-driver-build/Build/ModuleCache.noindex")}));
    EXPECT_EQ(discoverUnits(CleanupRuleKind::seleniumDownload, home).paths,
              (std::vector<std::string>{at(".cache/selenium/chromedriver/mac-arm64/120.0.6099.109"),
                                        at(".cache/selenium/manager/0.4.15")}));
}

TEST_F(UnitDiscoveryTest, UnreadableRuleFolderIsRecordedWithItsReason) {
    tree.folder("home/.cache/selenium/manager/0.4.15");
    // Mode 0700 admits the owner alone, so the denial expected below depends on the lambda running
    // as another user than the one who built the tree.
    tree.chmod("home/.cache/selenium", 0700);
    const auto outcome = testing::UnprivilegedChild().run([this] {
        const auto found = discoverUnits(CleanupRuleKind::seleniumDownload, home);
        // The findings are flattened into one text that the child can hand back: the number of
        // paths, then "|path=message" for each unreadable folder.
        std::string text = std::to_string(found.paths.size());
        for (const auto& [path, message] : found.unreadable) text += "|" + path + "=" + message.english;
        return text;
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "0|" + at(".cache/selenium") + "=It could not be read (access denied).");
}

TEST(UnreadableMessage, WordsFileSystemErrorsByTheirMessageAndOthersByTheirDescription) {
    EXPECT_EQ(CleanupRules::unreadableMessage(FileSystemError::accessDenied("/x")).english,
              "It could not be read (access denied).");
    const auto notADirectory = FileSystemError::notADirectory("/x");
    const auto message = CleanupRules::unreadableMessage(notADirectory);
    EXPECT_EQ(message.key, "core.hidden.coverage.unreadable");
    EXPECT_EQ(message.english, "It could not be read (" + notADirectory.message().english + ").");
    // A file system error keeps its own message as a nested argument, whereas other exceptions, as
    // below, pass their what() as plain text.
    EXPECT_EQ(message.arguments(), (std::vector{LocalizedMessage::Argument::message(notADirectory.message())}));
    const auto other = CleanupRules::unreadableMessage(std::runtime_error("broken"));
    EXPECT_EQ(other.english, "It could not be read (broken).");
    EXPECT_EQ(other.arguments(), (std::vector{LocalizedMessage::Argument::text("broken")}));
}

}  // namespace
}  // namespace qm
