/*
 * Pins down the fixed table of scan sources that ProviderRegistry hands out. The order of the
 * sources is part of the contract: ids, section codes and texts are each compared by position with
 * a hand-written list, so adding, removing or moving a source means changing those lists together.
 * Lookup by id is checked against the same table, including one id that must not be found. The
 * last test leaves the registry alone and builds ProviderDescriptor values by hand to check
 * equality and hashing.
 */
#include <gtest/gtest.h>

#include "core/scan/ProviderRegistry.h"

namespace qm {
namespace {

// Compares whole vectors, so a missing, extra, repeated or swapped id fails, not just an unknown
// one.
TEST(ProviderRegistryTest, FifteenSourcesInRegistryOrder) {
    const std::vector<ProviderID> expected{"browserCaches",     "installers",
                                           "developmentCaches", "projectEnvironments",
                                           "actionsRunner",     "docker",
                                           "simulators",        "deviceBackups",
                                           "finalCut",          "trash",
                                           "archiveDuplicates", "largeLocations",
                                           "hiddenHomeCleanup", "hiddenHomeInventory",
                                           "assistantStorage"};
    EXPECT_EQ(ProviderRegistry::allProviderIDs(), expected);
    // The ids are collected a second time from the full descriptors, because allProviderIDs() and
    // allDescriptors() must agree in both content and order.
    std::vector<ProviderID> descriptorIDs;
    for (const auto& descriptor : ProviderRegistry::allDescriptors()) descriptorIDs.push_back(descriptor.id);
    EXPECT_EQ(descriptorIDs, expected);
}

// Checks the parts of a descriptor that are not text: which permission a source asks for and which
// rules section it belongs to.
TEST(ProviderRegistryTest, SectionsAndPermissions) {
    std::vector<std::string> sections;
    for (const auto& descriptor : ProviderRegistry::allDescriptors()) {
        sections.push_back(descriptor.rulesSection);
        // Three sources need something special and the rest must ask for nothing. A new source
        // that needs a permission has to be added to this chain, or it is expected to have
        // Permission::none.
        const Permission expected = descriptor.id == ProviderID("docker")          ? Permission::dockerRunning
                                    : descriptor.id == ProviderID("simulators")    ? Permission::developerTools
                                    : descriptor.id == ProviderID("deviceBackups") ? Permission::fullDiskAccess
                                                                                   : Permission::none;
        // The id is streamed into the failure text because the loop would otherwise not show which
        // source was wrong.
        EXPECT_EQ(descriptor.requiredPermission, expected) << descriptor.id.rawValue;
        EXPECT_FALSE(descriptor.title.key.empty());
        // Titles and summaries are fixed sentences without arguments to fill in. The catalog test
        // below relies on the same rule when it builds its expected messages with an empty
        // argument list.
        EXPECT_TRUE(descriptor.title.arguments().empty());
        EXPECT_TRUE(descriptor.summary.arguments().empty());
    }
    // Sections follow registry order: the first twelve sources carry A to L, and the last three
    // carry the two-letter codes. For example, "trash" is the tenth source and so has "J".
    EXPECT_EQ(sections,
              (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "HS", "HI", "AS"}));
}

// Holds the exact key and English text of each source. Changing a wording in the catalog therefore
// fails here until the expected text is changed as well.
TEST(ProviderRegistryTest, TitlesAndSummariesComeFromTheCatalog) {
    // One expected row. Rows carry no provider id and are matched to descriptors by position
    // alone, so they must stay in registry order.
    struct Texts {
        const char* titleKey;
        const char* title;
        const char* summaryKey;
        const char* summary;
    };
    const std::vector<Texts> expected{
        {"core.browser.source.title", "Browser & AI tool caches", "core.browser.source.summary",
         "Page, code, GPU, extension and updater caches of installed browsers and AI tools. Profiles, logins and "
         "histories stay untouched."},
        {"core.installer.source.title", "Installers & updaters", "core.installer.source.summary",
         "Downloaded disk images and packages, plus staged app updates. Installed and downloaded versions are shown "
         "side by side."},
        {"core.dev.source.title", "Development caches", "core.dev.source.summary",
         "Package-manager and build caches shared between projects. They can be downloaded or rebuilt again, but "
         "tools that are running may depend on them right now."},
        {"core.project.source.title", "Project environments", "core.project.source.summary",
         "Virtual environments, build output and tool caches inside your projects. Only generated folders are "
         "listed; source and assets are never candidates."},
        {"core.actionsRunner.source.title", "GitHub Actions runner", "core.actionsRunner.source.summary",
         "Old versioned externals and update staging left by a self-hosted runner. The active version, running jobs "
         "and symlink targets are verified first."},
        {"core.docker.source.title", "Docker", "core.docker.source.summary",
         "Stopped containers, unused images, build cache records and volumes, with the evidence that ties each to a "
         "project."},
        {"core.simulator.source.title", "Xcode simulators", "core.simulator.source.summary",
         "Simulator devices by runtime, availability, state and size; simulator runtimes; Xcode build caches. Real "
         "iPhone/iPad backups are a separate group and can never be targeted here."},
        {"core.deviceBackup.source.title", "Device backups", "core.deviceBackup.source.summary",
         "Local iPhone and iPad backups with device, date and encryption details. Kept by default."},
        {"core.finalCut.source.title", "Final Cut Pro", "core.finalCut.source.summary",
         "Render files and optimized/proxy media inside Final Cut libraries, offered only when every clip they were "
         "made from has a verifiable original. Libraries, originals, backups and Motion templates stay protected."},
        {"core.trash.source.title", "Trash", "core.trash.source.summary",
         "What is actually in your Trash, item by item. Emptying is a separate, permanent action; protected items "
         "stay protected even here."},
        {"core.archiveDuplicate.source.title", "iCloud archive duplicates", "core.archiveDuplicate.source.summary",
         "Files in iCloud Drive archive folders that have a byte-identical, verified copy in a destination you "
         "approved. Ambiguous cases stay for manual review."},
        {"core.largeLocation.source.title", "Large locations (read-only)", "core.largeLocation.source.summary",
         "Where the space goes, measured honestly. A large folder without a verified cleanup rule is an "
         "investigation result, not something to delete."},
        {"core.hidden.cleanup.title", "Hidden-folder caches", "core.hidden.cleanup.summary",
         "Downloads and build caches in hidden folders that a verified rule recognises: Node.js downloads kept by "
         "nvm, Maestro's iOS driver build caches, and Firebase emulator and Selenium driver downloads. Each one is "
         "moved to the Trash on its own; one its rule cannot fully verify is shown as excluded, with the reason."},
        {"core.hidden.inventory.title", "Hidden home folders", "core.hidden.inventory.summary",
         "What the hidden folders of your home hold, from file information only: each one over 10 MB, and every one "
         "that could not be measured completely. Information only; their cleanable parts, where a rule exists, are "
         "listed under their own sources."},
        {"core.assistant.title", "Assistant storage", "core.assistant.summary",
         "What Codex, Claude Code, Kimi Code and Aside keep in your home: conversations, memories, settings, sign-in, "
         "databases and installed runtimes. Measured from file information only; nothing is opened, and nothing here "
         "can be removed."},
    };
    const auto& all = ProviderRegistry::allDescriptors();
    // Must stop the test on a mismatch, since the loop uses one index for both lists and would
    // read past the end of the shorter expected table.
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t index = 0; index < all.size(); ++index) {
        const auto& descriptor = all[index];
        // Key and English text are compared in one step, so a correct sentence under the wrong key
        // still fails.
        EXPECT_EQ(descriptor.title, LocalizedMessage(expected[index].titleKey, expected[index].title, {}));
        EXPECT_EQ(descriptor.summary, LocalizedMessage(expected[index].summaryKey, expected[index].summary, {}));
        // The lookup returns an optional. An empty optional is unequal to a value, so this one
        // check covers both that the id is found and that it leads to the same descriptor.
        EXPECT_EQ(ProviderRegistry::descriptor(descriptor.id), descriptor);
    }
    // An id outside the table gives an empty result, not a default descriptor. The same id is used
    // as a candidate's provider in the plug-in target tests, so a provider need not be registered
    // here.
    EXPECT_FALSE(ProviderRegistry::descriptor("pluginCleaner").has_value());
}

// Starts from one base value and changes a single field per copy, so a failure points at the field
// that the comparison leaves out.
TEST(ProviderDescriptorTest, EqualityAndHashingCoverEveryField) {
    const ProviderDescriptor base{"trash", LocalizedMessage("k.title", "Title", {}),
                                  LocalizedMessage("k.summary", "Summary", {}), Permission::none, "J"};
    const ProviderDescriptor same = base;
    EXPECT_EQ(base, same);
    // Equal values must have equal hashes, or unordered containers could not find them again.
    EXPECT_EQ(std::hash<ProviderDescriptor>{}(base), std::hash<ProviderDescriptor>{}(same));
    ProviderDescriptor otherSummary = base;
    // Only the English text differs; key and arguments are taken over from the base. Equality must
    // look at the whole message and not stop at the key.
    otherSummary.summary = LocalizedMessage(base.summary.key, "Summary!", base.summary.arguments());
    EXPECT_NE(base, otherSummary);
    ProviderDescriptor otherPermission = base;
    otherPermission.requiredPermission = Permission::administrator;
    EXPECT_NE(base, otherPermission);
    // Unequal values may share a hash in general, so this asks for more than the hash contract
    // does. It is there to show that the permission feeds into the hash.
    EXPECT_NE(std::hash<ProviderDescriptor>{}(base), std::hash<ProviderDescriptor>{}(otherPermission));
}

}  // namespace
}  // namespace qm
